#include "umockdev_camera.h"

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <stdexcept>

#include <linux/uvcvideo.h>
#include <linux/videodev2.h>

#include <umockdev.h>

#include "umockdev_environment.h"
#include "v4l2_capture_model.h"
#include "v4l2_identity.h"

std::map<std::string, std::string> UmockdevCameraSetup::defaultUsbAttributes()
{
    return {{"idVendor", "1bcf"},     {"idProduct", "2c99"}, {"bcdDevice", "0102"},
            {"busnum", "1"},          {"devnum", "4"},       {"manufacturer", "Korvell"},
            {"product", "Stereo Camera"}, {"serial", "KV0001"}, {"devpath", "1"}};
}

struct UmockdevCamera::Testbed {
    UMockdevTestbed* bed = umockdev_testbed_new();
    ~Testbed() { g_object_unref(bed); }
};

struct UmockdevCamera::Node {
    UmockdevCameraSetup setup;
    std::string devnode;
    std::unique_ptr<V4l2CaptureModel> capture;
    UMockdevIoctlBase* handler = nullptr;
    std::mutex* models = nullptr;
};

namespace {

// Builds a NULL-terminated name/value list for umockdev.
std::vector<gchar*> pairList(const std::map<std::string, std::string>& values)
{
    std::vector<gchar*> list;
    for (const auto& [name, value] : values) {
        list.push_back(const_cast<gchar*>(name.c_str()));
        list.push_back(const_cast<gchar*>(value.c_str()));
    }
    list.push_back(nullptr);
    return list;
}

std::string addDevice(UMockdevTestbed* bed, const char* subsystem, const std::string& name, const std::string& parent,
                      const std::map<std::string, std::string>& attributes,
                      const std::map<std::string, std::string>& properties)
{
    std::vector<gchar*> attributeList = pairList(attributes);
    std::vector<gchar*> propertyList = pairList(properties);
    gchar* syspath = umockdev_testbed_add_devicev(bed, subsystem, name.c_str(), parent.empty() ? nullptr : parent.c_str(),
                                                  attributeList.data(), propertyList.data());
    if (syspath == nullptr)
        throw std::runtime_error("umockdev refused the device " + name);
    std::string path = syspath;
    g_free(syspath);
    return path;
}

// The extension-unit query: the data buffer lives in the client and is fetched by address.
int answerUnitQuery(UmockdevCamera::Node& node, UMockdevIoctlData* arg)
{
    if (arg->data_len < static_cast<gint>(sizeof(uvc_xu_control_query)))
        return EFAULT;
    auto* query = reinterpret_cast<uvc_xu_control_query*>(arg->data);
    if (node.setup.chip == nullptr)
        return ENOENT;
    UMockdevIoctlData* buffer = nullptr;
    if (query->data != nullptr && query->size != 0)
        buffer = umockdev_ioctl_data_resolve(arg, offsetof(uvc_xu_control_query, data), query->size, nullptr);
    uint8_t* data = buffer != nullptr ? buffer->data : nullptr;
    const int error = node.setup.chip->query(query->unit, query->selector, query->query, query->size, data);
    if (buffer != nullptr)
        g_object_unref(buffer);
    return error;
}

int answer(UmockdevCamera::Node& node, gulong request, UMockdevIoctlData* arg)
{
    if (request == VIDIOC_QUERYCAP) {
        *reinterpret_cast<v4l2_capability*>(arg->data) = uvcCapability(node.setup.card, "uvcvideo", node.setup.busInfo);
        return 0;
    }
    if (request == UVCIOC_CTRL_QUERY)
        return answerUnitQuery(node, arg);
    return node.capture->handle(request, arg->data);
}

// Runs on umockdev's ioctl thread; every request is completed, answered or refused. The
// ioctl's argument arrives as the client's pointer: the struct it points at is fetched by its
// size (encoded in the request number), and written back when the request completes.
gboolean onIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer user)
{
    auto& node = *static_cast<UmockdevCamera::Node*>(user);
    const gulong request = umockdev_ioctl_client_get_request(client);
    UMockdevIoctlData* pointer = umockdev_ioctl_client_get_arg(client);
    UMockdevIoctlData* argument = nullptr;
    if (pointer != nullptr && _IOC_SIZE(request) != 0)
        argument = umockdev_ioctl_data_resolve(pointer, 0, _IOC_SIZE(request), nullptr);
    int error = EFAULT;
    if (argument != nullptr) {
        std::lock_guard<std::mutex> hold(*node.models);
        error = answer(node, request, argument);
    }
    umockdev_ioctl_client_complete(client, error == 0 ? 0 : -1, error);
    if (argument != nullptr)
        g_object_unref(argument);
    return TRUE;
}

}  // namespace

UmockdevCamera::UmockdevCamera(std::vector<UmockdevCameraSetup> cameras) : testbed(std::make_unique<Testbed>())
{
    const std::string root = rootDir();
    // On the real path the library sleeps for real: trace entries carry microseconds since the
    // machine was set up.
    const auto start = std::chrono::steady_clock::now();
    auto elapsedUs = [start] {
        return static_cast<uint64_t>(
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());
    };
    for (UmockdevCameraSetup& setup : cameras) {
        auto node = std::make_unique<Node>();
        node->setup = std::move(setup);
        node->models = &models;
        if (node->setup.chip != nullptr)
            node->setup.chip->setTimeSource(elapsedUs);
        const std::string number = std::to_string(node->setup.nodeNumber);
        node->devnode = "/dev/video" + number;
        const std::string port = "1-" + std::to_string(node->setup.nodeNumber + 1);
        if (node->setup.busInfo.empty())
            node->setup.busInfo = "usb-0000:00:14.0-" + std::to_string(node->setup.nodeNumber + 1);
        const std::string usb = addDevice(testbed->bed, "usb", port, "", node->setup.usbAttributes,
                                          {{"DEVTYPE", "usb_device"}});
        const std::string interface = addDevice(testbed->bed, "usb", port + ":1.0", usb,
                                                {{"bInterfaceClass", "0e"}, {"bInterfaceSubClass", "01"}},
                                                {{"DEVTYPE", "usb_interface"}, {"DRIVER", "uvcvideo"}});
        addDevice(testbed->bed, "video4linux", "video" + number, interface,
                  {{"name", node->setup.card}, {"index", "0"}, {"dev", "81:" + number}},
                  {{"DEVNAME", node->devnode}, {"MAJOR", "81"}, {"MINOR", number}});
        // The node is a regular file: the capture model sizes it for the buffers, and the
        // client maps it at the offsets QUERYBUF hands out.
        const std::string nodeFile = root + node->devnode;
        if (FILE* created = fopen(nodeFile.c_str(), "w"))
            fclose(created);
        else
            throw std::runtime_error("cannot create the device node " + nodeFile);
        node->capture = std::make_unique<V4l2CaptureModel>(nodeFile, node->setup.frames, node->setup.width,
                                                           node->setup.height, node->setup.fps);
        node->handler = umockdev_ioctl_base_new();
        g_signal_connect(node->handler, "handle-ioctl", G_CALLBACK(onIoctl), node.get());
        GError* error = nullptr;
        if (!umockdev_testbed_attach_ioctl(testbed->bed, node->devnode.c_str(), node->handler, &error)) {
            const std::string message = error != nullptr ? error->message : "unknown error";
            g_clear_error(&error);
            throw std::runtime_error("umockdev cannot take the ioctls of " + node->devnode + ": " + message);
        }
        nodes.push_back(std::move(node));
    }
}

UmockdevCamera::~UmockdevCamera()
{
    for (const auto& node : nodes) {
        umockdev_testbed_detach_ioctl(testbed->bed, node->devnode.c_str(), nullptr);
        g_object_unref(node->handler);
    }
}

std::string UmockdevCamera::rootDir() const
{
    gchar* root = umockdev_testbed_get_root_dir(testbed->bed);
    std::string path = root != nullptr ? root : "";
    g_free(root);
    return path;
}

bool UmockdevCamera::preloaded()
{
    return umockdevPreloaded();
}

uint64_t UmockdevCamera::framesDelivered(int camera)
{
    std::lock_guard<std::mutex> hold(models);
    return nodes.at(static_cast<size_t>(camera))->capture->framesDelivered();
}
