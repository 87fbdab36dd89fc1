#include "umockdev_sysfs.h"

#include <stdexcept>
#include <vector>

namespace {
// A NULL-terminated name/value list as umockdev takes it.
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
}  // namespace

std::string addSysfsDevice(UMockdevTestbed* bed, const char* subsystem, const std::string& name,
                           const std::string& parent, const std::map<std::string, std::string>& attributes,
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
