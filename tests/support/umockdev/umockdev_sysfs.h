#ifndef KIT_TESTS_UMOCKDEV_UMOCKDEV_SYSFS_H
#define KIT_TESTS_UMOCKDEV_UMOCKDEV_SYSFS_H

#include <map>
#include <string>

#include <umockdev.h>

// Adds a device to the testbed's sysfs with its attributes and udev properties; returns its
// system path. Throws when umockdev refuses it.
std::string addSysfsDevice(UMockdevTestbed* bed, const char* subsystem, const std::string& name,
                           const std::string& parent, const std::map<std::string, std::string>& attributes,
                           const std::map<std::string, std::string>& properties);

#endif
