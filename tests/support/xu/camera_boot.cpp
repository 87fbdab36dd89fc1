/*
 * Models a camera that restarts on the bus and what it then runs. The constructor wires a bus
 * answer filter that tracks ROM-code writes, and ISP write hooks on 0x20D8 and 0x2034 that trigger
 * restarts. Each restart picks a BootMode, takes the node off the bus and schedules its return by
 * whatever returns* setting holds at that moment.
 */
#include "camera_boot.h"

#include <linux/usb/video.h>

namespace {
constexpr uint8_t kRestart = 0xA5;
constexpr uint8_t kEnterLoader = 0x5A;

// The six-write restart: the writes before the final 0x2034 := 0x01.
bool SixWriteResetEnds(const ChipModel& chip)
{
    // Compares the last six recorded writes, in order, with this table; fewer than six writes
    // never match.
    static const std::pair<uint16_t, uint8_t> kSequence[] = {{0x2034, 0x00}, {0x2030, 0xFF}, {0x2031, 0x00},
                                                             {0x2032, 0x00}, {0x2033, 0x02}, {0x2034, 0x01}};
    const auto& writes = chip.ispWrites();
    if (writes.size() < 6)
        return false;
    for (size_t i = 0; i < 6; ++i)
        if (writes[writes.size() - 6 + i] != kSequence[i])
            return false;
    return true;
}
}  // namespace

bool flashHoldsFirmware(const std::string& chipName, const std::vector<uint8_t>& flash)
{
    // Offsets past the end read 0xFF, which no check below accepts, so an empty or short flash
    // holds no firmware.
    auto at = [&](size_t offset) { return offset < flash.size() ? flash[offset] : uint8_t{0xFF}; };
    if (chipName == "SPCA2650" || chipName == "SPCA2282")
        return (at(0x100) == 0x43 || at(0x100) == 0x95) && (at(0x101) == 0x59 || at(0x101) == 0x27);
    if (at(0) != 0x89)
        return false;
    if (chipName == "SPCA2620")
        return at(1) == 0x26;
    if (chipName == "SPCA2281")
        return at(1) == 0x16;
    if (chipName == "SPCA2085" || chipName == "SPCA2092")
        return at(1) == 0x17;
    return false;
}

CameraBoot::CameraBoot(CameraBus& bus, ChipModel& chip, FlashBehindIsp& isp, std::string devnode)
    : bus(bus), chip(chip), isp(isp), node(std::move(devnode))
{
    bus.addAnswerFilter([this](const std::string& devnode, uvc_xu_control_query& query) { observe(devnode, query); });
    // Because this hook replaces storage, host writes to 0x20D8 are not stored. With
    // loaderStaysOnBus, 0x5A only sets the mode, without leaving the bus or counting a restart;
    // other values do nothing.
    chip.onIspWrite(0x20D8, [this](uint8_t value) {
        if (value == kRestart)
            restart(bootFromFlash());
        else if (value == kEnterLoader && loaderLeaves)
            restart(BootMode::Loader);
        else if (value == kEnterLoader)
            current = BootMode::Loader;
    });
    // The register write is recorded before its hook runs, so the sequence is complete here.
    chip.onIspWrite(0x2034, [this](uint8_t) {
        // this->chip, not the constructor parameter of the same name, which the lambda does not
        // capture. A 0x01 write that follows any other five writes does not restart.
        if (SixWriteResetEnds(this->chip))
            restart(bootFromFlash());
    });
}

void CameraBoot::returnsAfterScans(int scans)
{
    comeback = Comeback::Same;
    scansAway = scans;
}

void CameraBoot::returnsAt(const std::string& devnode, int scans)
{
    comeback = Comeback::Other;
    otherNode = devnode;
    scansAway = scans;
}

void CameraBoot::neverReturns()
{
    comeback = Comeback::Never;
}

void CameraBoot::observe(const std::string& devnode, const uvc_xu_control_query& query)
{
    // Only SET_CUR on the ISP unit, through this camera's node or its return node, changes the
    // flag.
    if ((devnode != node && devnode != otherNode) || query.unit != chip.profile().ispUnit || query.query != UVC_SET_CUR)
        return;
    if (query.selector == 22)
        romCodePending = true;
    else if (query.selector == 13)
        romCodePending = false;
}

BootMode CameraBoot::bootFromFlash() const
{
    if (romCodePending)
        return BootMode::RomCode;
    return flashHoldsFirmware(chip.profile().name, isp.flash().bytes()) ? BootMode::Firmware : BootMode::Loader;
}

void CameraBoot::restart(BootMode next)
{
    ++restartCount;
    current = next;
    // Cleared so that the next restart boots from flash unless another ROM-code block is written
    // first.
    romCodePending = false;
    bus.leave(node);
    switch (comeback) {
    case Comeback::Same:
        bus.arriveAfterScans(node, scansAway);
        break;
    case Comeback::Other:
        bus.arriveAfterScans(otherNode, scansAway);
        break;
    case Comeback::Never:
        break;
    }
}
