#ifndef XU_CAMERA_XU_PLATFORM_H
#define XU_CAMERA_XU_PLATFORM_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// One "video4linux" device as the enumeration lists it, with the attributes of its USB
// parent device when it has one (idVendor, idProduct, bcdDevice, busnum, devnum,
// manufacturer, product, serial; an attribute the device lacks is absent from the map).
struct XU_Video_Node {
    std::string devnode;
    bool has_usb_parent = false;
    std::map<std::string, std::string> usb_attributes;
};

// Everything the extension-unit library asks of the operating system. The default forwards
// to libc and libudev; tests install a model of the camera and a virtual clock.
class XU_Platform {
public:
    virtual ~XU_Platform() = default;
    // As open(2), close(2), ioctl(2): -1 with errno set on failure.
    virtual int Open(const char* path, int flags) = 0;
    virtual int Close(int fd) = 0;
    virtual int Ioctl(int fd, unsigned long request, void* arg) = 0;
    virtual void Usleep(uint32_t microseconds) = 0;
    virtual void Sleep(uint32_t seconds) = 0;
    // The "video4linux" devices in the order the system lists them; false when the
    // enumeration service cannot be started.
    virtual bool Enumerate_Video_Nodes(std::vector<XU_Video_Node>& nodes) = 0;
};

// The platform in use: the installed one, else the system's.
XU_Platform& XU_Current_Platform();
// Installs a platform (not owned); null restores the system's.
void XU_Install_Platform(XU_Platform* platform);

#endif
