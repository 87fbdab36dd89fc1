// The two scans of the "video4linux" devices: the device set's, which keeps the cameras whose
// chip is recognised, and the older one, which lists every node that answers.
#include "Linux_V4L2_Enum/V4L2_Device_Enum.h"

#include <fcntl.h>

#include <cstdlib>
#include <vector>

#include "Extension_Unit_Class/Extension_Unit_Factory.h"
#include "Linux_V4L2_Enum/Device_Record.h"

USB_Video_Enum::USB_Video_Enum(List_Container<Extension_Unit_Base_Protocol*>* exunit_list)
{
    XU_Platform& platform = XU_Current_Platform();
    std::vector<XU_Video_Node> nodes;
    if (!platform.Enumerate_Video_Nodes(nodes))
        return;
    uint32_t count = 0;
    for (const XU_Video_Node& node : nodes) {
        const int32_t fd = platform.Open(node.devnode.c_str(), O_RDWR | O_NONBLOCK);
        if (fd < 0)
            continue;
        v4l2_capability capability;
        // Only the camera's own driver is asked for the chip: detection writes vendor
        // requests, which another driver's device must never receive.
        if (!Query_Capability(fd, capability) || !Is_Camera_Driver(capability)) {
            platform.Close(fd);
            continue;
        }
        Extension_Unit_Base_Protocol* protocol = Get_Extension_Unit(fd);
        if (protocol == nullptr) {
            platform.Close(fd);
            continue;
        }
        ++count;
        exunit_list->push_back(protocol);
        Camera_Descriptors.push_back(fd);
        C_Dev_Mes.V4l2_dev_message.push_back(Build_Device_Record(node, capability));
    }
    C_Dev_Mes.S_V4L2_Device_List_Index.num_devices = count;
}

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
        list->list_devices = static_cast<_v4l2_dev_sys_data_t*>(std::calloc(nodes.size(), sizeof(_v4l2_dev_sys_data_t)));
        if (list->list_devices == nullptr) {
            std::free(list);
            return nullptr;
        }
    }
    for (const XU_Video_Node& node : nodes) {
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
