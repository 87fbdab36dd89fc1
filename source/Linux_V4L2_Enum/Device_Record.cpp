/*
 * Builds the _v4l2_dev_sys_data_t record for a video node from the V4L2 capability its driver
 * reports and, when the node has a USB parent, from that parent's attributes. Text fields are
 * copied truncated and zero-terminated, missing numeric attributes become 0, and a built record
 * has valid set to 1. Query_Capability and Is_Camera_Driver let scans skip nodes that do not
 * answer or that belong to another driver.
 */
#include "Linux_V4L2_Enum/Device_Record.h"

#include <cstdlib>
#include <cstring>

#include <sys/ioctl.h>

namespace {

// Copies at most N - 1 characters and keeps the field zero-terminated.
template <size_t N>
void Copy_Text(char (&field)[N], const char* text, size_t length)
{
    // With an 8-byte field and 12 characters of text, 7 characters are copied and byte 7 gets the
    // terminator.
    const size_t kept = length < N - 1 ? length : N - 1;
    std::memcpy(field, text, kept);
    field[kept] = '\0';
}

template <size_t N, size_t M>
void Copy_Text(char (&field)[N], const __u8 (&text)[M])
{
    // The driver's texts are zero-terminated within their field; strnlen guards one that is not.
    Copy_Text(field, reinterpret_cast<const char*>(text), strnlen(reinterpret_cast<const char*>(text), M));
}

template <size_t N>
void Copy_Text(char (&field)[N], const std::string& text)
{
    Copy_Text(field, text.c_str(), text.size());
}

// Returns a pointer into the node's map, valid only while the node lives.
const std::string* Attribute(const XU_Video_Node& node, const char* name)
{
    auto found = node.usb_attributes.find(name);
    return found == node.usb_attributes.end() ? nullptr : &found->second;
}

// A numeric attribute in the given base; 0 when absent.
uint64_t Number(const XU_Video_Node& node, const char* name, int base)
{
    const std::string* value = Attribute(node, name);
    // Text that is not numeric gives 0; in base 16, "1a2b" gives 6699 and a "0x" prefix is
    // accepted.
    return value == nullptr ? 0 : std::strtoull(value->c_str(), nullptr, base);
}

}  // namespace

bool Query_Capability(int32_t fd, v4l2_capability& capability)
{
    std::memset(&capability, 0, sizeof capability);
    // Zeroing first means a failed query leaves an empty capability rather than stale bytes.
    return XU_Current_Platform().Ioctl(fd, VIDIOC_QUERYCAP, &capability) == 0;
}

bool Is_Camera_Driver(const v4l2_capability& capability)
{
    // Compared within the driver field's size, so an unterminated field is not read past.
    return strncmp(reinterpret_cast<const char*>(capability.driver), kCameraDriver, sizeof capability.driver) == 0;
}

_v4l2_dev_sys_data_t Build_Device_Record(const XU_Video_Node& node, const v4l2_capability& capability)
{
    _v4l2_dev_sys_data_t record;
    std::memset(&record, 0, sizeof record);
    Copy_Text(record.device, node.devnode);
    Copy_Text(record.name, capability.card);
    Copy_Text(record.driver, capability.driver);
    Copy_Text(record.location, capability.bus_info);
    record.valid = 1;
    record.current = 0;
    // Without a USB parent, all USB fields keep their zeros from the memset.
    if (!node.has_usb_parent)
        return record;
    record.vendor = static_cast<uint32_t>(Number(node, "idVendor", 16));
    record.product = static_cast<uint32_t>(Number(node, "idProduct", 16));
    record.busnum = Number(node, "busnum", 10);
    record.devnum = Number(node, "devnum", 10);
    Copy_Text(record.Device_Path, node.devnode);
    if (const std::string* text = Attribute(node, "manufacturer"))
        Copy_Text(record.iManufacturer, *text);
    if (const std::string* text = Attribute(node, "product"))
        Copy_Text(record.iProduct, *text);
    if (const std::string* text = Attribute(node, "serial"))
        Copy_Text(record.iSerialNumber, *text);
    // Vid and Pid keep only the low 16 bits of vendor and product.
    record.Vid = static_cast<uint16_t>(record.vendor);
    record.Pid = static_cast<uint16_t>(record.product);
    // The camera's tools have always read the release number in base 10.
    record.Bcd = static_cast<uint16_t>(Number(node, "bcdDevice", 10));
    return record;
}
