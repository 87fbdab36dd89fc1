#ifndef KIT_TESTS_UMOCKDEV_UMOCKDEV_SYSFS_H
#define KIT_TESTS_UMOCKDEV_UMOCKDEV_SYSFS_H

#include <map>
#include <string>
#include <vector>

#include <umockdev.h>

// Adds a device to the testbed's sysfs with its attributes and udev properties; returns its
// system path. Throws when umockdev refuses it.
std::string addSysfsDevice(UMockdevTestbed* bed, const char* subsystem, const std::string& name,
                           const std::string& parent, const std::map<std::string, std::string>& attributes,
                           const std::map<std::string, std::string>& properties);

// A UVC camera's USB device at `port` (e.g. "1-2") with its attributes, and its video control
// interface bound to `driver`; returns their system paths, the device first.
std::vector<std::string> addUsbCameraDevice(UMockdevTestbed* bed, const std::string& port,
                                            const std::map<std::string, std::string>& usbAttributes,
                                            const std::string& driver);

// The "video4linux" node videoN under `parent` (a system path), with DEVNAME=/dev/videoN.
// uvcvideo numbers a camera's capture node 0 and its metadata node 1 (`index`).
std::string addVideoNode(UMockdevTestbed* bed, int nodeNumber, const std::string& parent, const std::string& card,
                         int index);

// The testbed's root folder; children started from this process find it through UMOCKDEV_DIR.
std::string testbedRootDir(UMockdevTestbed* bed);

#endif
