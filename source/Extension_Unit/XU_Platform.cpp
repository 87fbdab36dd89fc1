/*
 * Gives the library its operating-system layer: a process-wide System_Platform forwards open,
 * close, ioctl and the sleeps to POSIX and lists video4linux nodes through libudev.
 * XU_Current_Platform hands out an installed XU_Platform when one is set and the system one
 * otherwise, so every caller goes through it rather than holding a platform. Enumeration adds one
 * XU_Video_Node per device that has a device node, with its USB parent's attributes when such a
 * parent exists.
 */
#include "Extension_Unit/XU_Platform.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <libudev.h>

namespace {

// Reads the attributes the library uses from a camera's USB parent device.
void Read_Usb_Attributes(udev_device* usb, XU_Video_Node& node)
{
    // An attribute missing from sysfs is left out of usb_attributes, so readers must look keys up
    // instead of assuming all eight are there.
    static const char* const kAttributes[] = {"idVendor", "idProduct", "bcdDevice", "busnum", "devnum",
                                              "manufacturer", "product", "serial"};
    // Set before any attribute is read, so it is true even when none of the eight could be read.
    node.has_usb_parent = true;
    for (const char* name : kAttributes) {
        const char* value = udev_device_get_sysattr_value(usb, name);
        if (value != nullptr)
            node.usb_attributes[name] = value;
    }
}

class System_Platform : public XU_Platform {
public:
    int Open(const char* path, int flags) override { return ::open(path, flags); }
    int Close(int fd) override { return ::close(fd); }
    int Ioctl(int fd, unsigned long request, void* arg) override { return ::ioctl(fd, request, arg); }
    void Usleep(uint32_t microseconds) override { ::usleep(microseconds); }
    void Sleep(uint32_t seconds) override { ::sleep(seconds); }

    // Returns false only when the udev context or enumeration cannot be created; a device that
    // fails is skipped, so true can come with nothing added. Nodes are appended, and the vector is
    // not cleared first.
    bool Enumerate_Video_Nodes(std::vector<XU_Video_Node>& nodes) override
    {
        udev* context = udev_new();
        if (context == nullptr)
            return false;
        udev_enumerate* enumerate = udev_enumerate_new(context);
        if (enumerate == nullptr) {
            udev_unref(context);
            return false;
        }
        udev_enumerate_add_match_subsystem(enumerate, "video4linux");
        udev_enumerate_scan_devices(enumerate);
        udev_list_entry* entry = nullptr;
        udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate))
        {
            udev_device* device = udev_device_new_from_syspath(context, udev_list_entry_get_name(entry));
            if (device == nullptr)
                continue;
            XU_Video_Node node;
            const char* devnode = udev_device_get_devnode(device);
            if (devnode != nullptr)
                node.devnode = devnode;
            // The parent belongs to the device and goes with it.
            udev_device* usb = udev_device_get_parent_with_subsystem_devtype(device, "usb", "usb_device");
            if (usb != nullptr)
                Read_Usb_Attributes(usb, node);
            // Comes after every read from the device and its USB parent, since the parent's
            // attributes are reached through the device.
            udev_device_unref(device);
            if (!node.devnode.empty())
                nodes.push_back(std::move(node));
        }
        udev_enumerate_unref(enumerate);
        udev_unref(context);
        return true;
    }
};

System_Platform& System()
{
    // Built on the first call and kept until the process ends.
    static System_Platform platform;
    return platform;
}

XU_Platform* g_installed = nullptr;

}  // namespace

XU_Platform& XU_Current_Platform()
{
    // Checked on every call, so installing or removing a platform takes effect for the next call.
    return g_installed != nullptr ? *g_installed : System();
}

// Passing nullptr returns to the system platform. The pointer is only stored, so the platform must
// stay alive while it is installed.
void XU_Install_Platform(XU_Platform* platform)
{
    g_installed = platform;
}
