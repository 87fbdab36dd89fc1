/*
 * Lists every video node whose driver answers a capability query, whatever the driver, in a
 * calloc'd v4l2_device_list_t that the caller releases with free. It returns nullptr when
 * enumeration or either allocation fails.
 */
#include <fcntl.h>

#include <cstdlib>
#include <vector>

#include "Linux_V4L2_Enum/Device_Record.h"

v4l2_device_list_t* Usb_Video_Dev_Enum()
{
    XU_Platform& platform = XU_Current_Platform();
    std::vector<XU_Video_Node> nodes;
    if (!platform.Enumerate_Video_Nodes(nodes))
        return nullptr;
    auto* list = static_cast<v4l2_device_list_t*>(std::calloc(1, sizeof(v4l2_device_list_t)));
    if (list == nullptr)
        return nullptr;
    if (!nodes.empty()) {
        // Sized for every node, but num_devices counts only answering nodes, so entries past it
        // stay zero; with no nodes list_devices stays null and the count is 0.
        list->list_devices = static_cast<_v4l2_dev_sys_data_t*>(std::calloc(nodes.size(), sizeof(_v4l2_dev_sys_data_t)));
        if (list->list_devices == nullptr) {
            std::free(list);
            return nullptr;
        }
    }
    for (const XU_Video_Node& node : nodes) {
        // Each descriptor is opened only for the query and closed right after it.
        const int32_t fd = platform.Open(node.devnode.c_str(), O_RDWR | O_NONBLOCK);
        if (fd < 0)
            continue;
        v4l2_capability capability;
        const bool answered = Query_Capability(fd, capability);
        platform.Close(fd);
        if (answered)
            list->list_devices[list->num_devices++] = Build_Device_Record(node, capability);
    }
    return list;
}
