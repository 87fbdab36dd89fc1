/*
 * Connects umockdev's ioctl interception to the models. createNodeFile makes a regular file to
 * serve as the device node, and attachIoctlHandler connects a handle-ioctl callback for that node.
 * Inside that callback, completeIoctl fetches the argument struct from the client and completes
 * the request with the answer's errno. answerUnitQuery also fetches the UVC query's separate data
 * buffer for the chip model.
 */
#include "umockdev_ioctl.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <stdexcept>

#include "umockdev_sysfs.h"

std::string createNodeFile(UMockdevTestbed* bed, const std::string& devnode)
{
    const std::string nodeFile = testbedRootDir(bed) + devnode;
    FILE* created = fopen(nodeFile.c_str(), "w");
    if (created == nullptr)
        throw std::runtime_error("cannot create the device node " + nodeFile);
    fclose(created);
    return nodeFile;
}

UMockdevIoctlBase* attachIoctlHandler(UMockdevTestbed* bed, const std::string& devnode, GCallback onIoctl,
                                      gpointer user, GClosureNotify release)
{
    UMockdevIoctlBase* handler = umockdev_ioctl_base_new();
    g_signal_connect_data(handler, "handle-ioctl", onIoctl, user, release, GConnectFlags(0));
    GError* error = nullptr;
    if (!umockdev_testbed_attach_ioctl(bed, devnode.c_str(), handler, &error)) {
        const std::string message = error != nullptr ? error->message : "unknown error";
        g_clear_error(&error);
        // The handler is dropped before throwing, so the caller gets nothing back to release.
        g_object_unref(handler);
        throw std::runtime_error("umockdev cannot take the ioctls of " + devnode + ": " + message);
    }
    return handler;
}

void completeIoctl(UMockdevIoctlClient* client, const IoctlAnswer& answer)
{
    const gulong request = umockdev_ioctl_client_get_request(client);
    UMockdevIoctlData* pointer = umockdev_ioctl_client_get_arg(client);
    UMockdevIoctlData* argument = nullptr;
    // _IOC_SIZE reads the argument size encoded in the request number, e.g.
    // sizeof(v4l2_capability) for VIDIOC_QUERYCAP; a null pointer or zero size leaves argument
    // null, and the request fails with EFAULT without reaching answer.
    if (pointer != nullptr && _IOC_SIZE(request) != 0)
        argument = umockdev_ioctl_data_resolve(pointer, 0, _IOC_SIZE(request), nullptr);
    const int error = argument != nullptr ? answer(request, argument) : EFAULT;
    // A failure completes with -1 and its errno, success with 0; the resolved argument is released
    // only after completion, when it is written back to the client.
    umockdev_ioctl_client_complete(client, error == 0 ? 0 : -1, error);
    if (argument != nullptr)
        g_object_unref(argument);
}

int answerUnitQuery(ChipModel& chip, UMockdevIoctlData* argument, const AnsweredQuery& answered)
{
    // A struct shorter than uvc_xu_control_query cannot be read as one, so it is refused before
    // any field is touched.
    if (argument->data_len < static_cast<gint>(sizeof(uvc_xu_control_query)))
        return EFAULT;
    uvc_xu_control_query query = *reinterpret_cast<const uvc_xu_control_query*>(argument->data);
    UMockdevIoctlData* buffer = nullptr;
    // query.data is an address in the client's memory; resolving it at the data field's offset
    // makes umockdev fetch query.size bytes from the client, and the local copy is pointed at
    // those fetched bytes for the chip model.
    if (query.data != nullptr && query.size != 0)
        buffer = umockdev_ioctl_data_resolve(argument, offsetof(uvc_xu_control_query, data), query.size, nullptr);
    query.data = buffer != nullptr ? buffer->data : nullptr;
    const int error = chip.query(query.unit, query.selector, query.query, query.size, query.data);
    // answered runs only on success and before the buffer is released, so it sees the bytes the
    // chip model wrote.
    if (error == 0 && answered)
        answered(query);
    if (buffer != nullptr)
        g_object_unref(buffer);
    return error;
}
