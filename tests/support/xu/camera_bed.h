#ifndef KIT_TESTS_XU_CAMERA_BED_H
#define KIT_TESTS_XU_CAMERA_BED_H

#include <deque>
#include <map>
#include <string>

#include "chip_model.h"
#include "usb_bus_platform.h"
#include "virtual_clock.h"

// The attributes of a camera's USB device as sysfs shows them.
std::map<std::string, std::string> cameraUsbAttributes(int busnum, int devnum, const std::string& serial);

// A machine with several video nodes, installed as the library's platform for the life of
// the bed: cameras with their chip models, and the nodes a real machine lists beside them.
class CameraBed {
public:
    CameraBed() = default;
    CameraBed(const CameraBed&) = delete;
    CameraBed& operator=(const CameraBed&) = delete;

    // A camera node on uvcvideo with the given chip and USB location.
    ChipModel& addCamera(const std::string& devnode, const ChipProfile& profile, const std::string& busInfo,
                         std::map<std::string, std::string> usbAttributes);
    // The same camera reachable at a second node that is not on the bus yet (where it comes
    // back after a restart on another port).
    void addLaterNode(const std::string& devnode, ChipModel& chip, const std::string& busInfo,
                      std::map<std::string, std::string> usbAttributes);
    // The metadata node uvcvideo creates beside each camera node: same driver, but its
    // extension-unit queries are not supported (ENOTTY).
    ChipModel& addMetadataNode(const std::string& devnode, const std::string& busInfo);
    // A node of another driver; its model records any query that would reach it.
    ChipModel& addForeignNode(const std::string& devnode, const std::string& driver);

    VirtualClock clock;
    UsbBusPlatform platform{clock};
    ScopedPlatform installed{platform};

private:
    ChipModel& keep(const ChipProfile& profile);
    std::deque<ChipModel> chips;  // stable addresses: nodes point at them
};

#endif
