/*
 * Builds the test machine's node list. Each add method that makes a chip keeps its ChipModel in
 * the bed's deque and hands the platform an EmulatedNode pointing at it, so a test configures the
 * returned chip while the platform routes queries to it. addLaterNode reuses a chip already kept
 * and registers its node as absent.
 */
#include "camera_bed.h"

#include <cerrno>

std::map<std::string, std::string> cameraUsbAttributes(int busnum, int devnum, const std::string& serial)
{
    return {{"idVendor", "1bcf"},      {"idProduct", "2c99"},       {"bcdDevice", "0102"},
            {"busnum", std::to_string(busnum)}, {"devnum", std::to_string(devnum)},
            {"manufacturer", "Korvell"}, {"product", "Korvell Stereo Camera"}, {"serial", serial}};
}

// emplace_back on a deque never moves the elements already there, so the chip pointers held by
// earlier nodes stay valid.
ChipModel& CameraBed::keep(const ChipProfile& profile)
{
    chips.emplace_back(profile);
    return chips.back();
}

namespace {
// Sets only the four fields given; every other EmulatedNode field keeps its default.
EmulatedNode CameraNode(const std::string& devnode, ChipModel& chip, const std::string& busInfo,
                        std::map<std::string, std::string> usbAttributes)
{
    EmulatedNode node;
    node.devnode = devnode;
    node.chip = &chip;
    node.busInfo = busInfo;
    node.usbAttributes = std::move(usbAttributes);
    return node;
}
}  // namespace

ChipModel& CameraBed::addCamera(const std::string& devnode, const ChipProfile& profile, const std::string& busInfo,
                                std::map<std::string, std::string> usbAttributes)
{
    ChipModel& chip = keep(profile);
    platform.addNode(CameraNode(devnode, chip, busInfo, std::move(usbAttributes)));
    return chip;
}

void CameraBed::addLaterNode(const std::string& devnode, ChipModel& chip, const std::string& busInfo,
                             std::map<std::string, std::string> usbAttributes)
{
    platform.addAbsentNode(CameraNode(devnode, chip, busInfo, std::move(usbAttributes)));
}

ChipModel& CameraBed::addMetadataNode(const std::string& devnode, const std::string& busInfo)
{
    ChipModel& chip = keep(ChipProfile{});
    chip.faults().failAlways({}, ENOTTY);
    EmulatedNode node;
    node.devnode = devnode;
    node.chip = &chip;
    node.busInfo = busInfo;
    // These attributes are fixed (bus 1, device 2, serial "metadata") whatever busInfo is passed.
    node.usbAttributes = cameraUsbAttributes(1, 2, "metadata");
    platform.addNode(std::move(node));
    return chip;
}

ChipModel& CameraBed::addForeignNode(const std::string& devnode, const std::string& driver)
{
    ChipModel& chip = keep(ChipProfile{});
    EmulatedNode node;
    node.devnode = devnode;
    node.chip = &chip;
    node.driver = driver;
    node.card = "Foreign Capture";
    node.busInfo = "platform:foreign";
    // With no USB parent, usbAttributes stays at its default.
    node.hasUsbParent = false;
    platform.addNode(std::move(node));
    return chip;
}
