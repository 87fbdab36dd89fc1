#ifndef KIT_TESTS_XU_CAMERA_BOOT_H
#define KIT_TESTS_XU_CAMERA_BOOT_H

#include <string>

#include "chip_model.h"
#include "flash_behind_isp.h"
#include "camera_bus.h"

// What the camera runs after it started.
enum class BootMode {
    Firmware,  // the flash holds an image with the chip's signature
    Loader,    // the flash holds none, or the host asked for the loader (0x20D8 := 0x5A)
    RomCode,   // a ROM-code block was written (selector 22) before the restart
};

// How the camera restarts on the bus: it leaves when its ISP restarts (0x20D8 := 0xA5, the
// six-write reset ending 0x2034 := 0x01) or is switched to its loader (0x20D8 := 0x5A), boots
// by what its flash holds, and comes back at its node after some scans, at another node (its
// new USB location), or never.
class CameraBoot {
public:
    CameraBoot(CameraBus& bus, ChipModel& chip, FlashBehindIsp& isp, std::string devnode);

    // Where the camera comes back after each restart (the default: its own node at once).
    void returnsAfterScans(int scans);
    void returnsAt(const std::string& devnode, int scans);
    void neverReturns();
    // The loader switch keeps this camera on the bus (a twin camera's ISP).
    void loaderStaysOnBus() { loaderLeaves = false; }

    BootMode mode() const { return current; }
    int restarts() const { return restartCount; }

private:
    enum class Comeback { Same, Other, Never };
    void restart(BootMode next);
    BootMode bootFromFlash() const;
    void observe(const std::string& devnode, const uvc_xu_control_query& query);

    CameraBus& bus;
    ChipModel& chip;
    FlashBehindIsp& isp;
    std::string node;
    std::string otherNode;
    Comeback comeback = Comeback::Same;
    int scansAway = 0;
    bool loaderLeaves = true;
    BootMode current = BootMode::Firmware;
    int restartCount = 0;
    // A ROM-code block written since the last restart and not followed by a flash erase:
    // the chip starts its ROM code at the next restart.
    bool romCodePending = false;
};

// Whether an image at the start of the flash carries the signature of the chip whose profile
// has this name ("SPCA2620", "SPCA2650", ...).
bool flashHoldsFirmware(const std::string& chipName, const std::vector<uint8_t>& flash);

#endif
