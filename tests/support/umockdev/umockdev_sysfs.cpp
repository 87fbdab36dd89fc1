/*
 * Builds the mock sysfs tree inside a umockdev testbed. addSysfsDevice turns attribute and
 * property maps into the name/value lists umockdev takes and adds one device. addUsbCameraDevice
 * and addVideoNode use it to stack a USB device, its video control interface and a video4linux
 * node, each later call taking an earlier returned system path as its parent. testbedRootDir
 * reports where the testbed lives on disk.
 */
#include "umockdev_sysfs.h"

#include <stdexcept>

namespace {
// A NULL-terminated name/value list as umockdev takes it.
std::vector<gchar*> pairList(const std::map<std::string, std::string>& values)
{
    // The pointers point into the map's own strings, so the list must not outlive `values`;
    // addSysfsDevice keeps both maps alive across the umockdev call.
    std::vector<gchar*> list;
    for (const auto& [name, value] : values) {
        list.push_back(const_cast<gchar*>(name.c_str()));
        list.push_back(const_cast<gchar*>(value.c_str()));
    }
    list.push_back(nullptr);
    return list;
}
}  // namespace

std::string addSysfsDevice(UMockdevTestbed* bed, const char* subsystem, const std::string& name,
                           const std::string& parent, const std::map<std::string, std::string>& attributes,
                           const std::map<std::string, std::string>& properties)
{
    std::vector<gchar*> attributeList = pairList(attributes);
    std::vector<gchar*> propertyList = pairList(properties);
    // An empty parent puts the device at the top of the tree; otherwise parent is a system path
    // returned by an earlier call.
    gchar* syspath = umockdev_testbed_add_devicev(bed, subsystem, name.c_str(), parent.empty() ? nullptr : parent.c_str(),
                                                  attributeList.data(), propertyList.data());
    if (syspath == nullptr)
        throw std::runtime_error("umockdev refused the device " + name);
    // The path is copied into a std::string before g_free releases umockdev's string.
    std::string path = syspath;
    g_free(syspath);
    return path;
}

std::vector<std::string> addUsbCameraDevice(UMockdevTestbed* bed, const std::string& port,
                                            const std::map<std::string, std::string>& usbAttributes,
                                            const std::string& driver)
{
    // The interface is named after the port plus ":1.0", e.g. "1-2:1.0" under the device "1-2",
    // and it is a child of that device's path.
    const std::string usb = addSysfsDevice(bed, "usb", port, "", usbAttributes, {{"DEVTYPE", "usb_device"}});
    // Interface class 0e (video), subclass 01 (video control): where uvcvideo binds.
    const std::string interface = addSysfsDevice(bed, "usb", port + ":1.0", usb,
                                                 {{"bInterfaceClass", "0e"}, {"bInterfaceSubClass", "01"}},
                                                 {{"DEVTYPE", "usb_interface"}, {"DRIVER", driver}});
    return {usb, interface};
}

std::string addVideoNode(UMockdevTestbed* bed, int nodeNumber, const std::string& parent, const std::string& card,
                         int index)
{
    const std::string number = std::to_string(nodeNumber);
    // Major 81 is the video4linux character major; node 3 gets dev "81:3", DEVNAME /dev/video3 and
    // MINOR 3.
    return addSysfsDevice(bed, "video4linux", "video" + number, parent,
                          {{"name", card}, {"index", std::to_string(index)}, {"dev", "81:" + number}},
                          {{"DEVNAME", "/dev/video" + number}, {"MAJOR", "81"}, {"MINOR", number}});
}

std::string testbedRootDir(UMockdevTestbed* bed)
{
    gchar* root = umockdev_testbed_get_root_dir(bed);
    // A null root from umockdev becomes an empty string.
    std::string path = root != nullptr ? root : "";
    g_free(root);
    return path;
}
