#ifndef KIT_TESTS_UMOCKDEV_EMULATED_MACHINE_H
#define KIT_TESTS_UMOCKDEV_EMULATED_MACHINE_H

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "chip_model.h"
#include "flash_behind_isp.h"
#include "frame_source.h"
#include "serial_nor_flash.h"
#include "umockdev_camera.h"

// A machine with one camera plugged in at /dev/videoN, as programs see it: an SPCA2650 behind
// its units that identifies as a camera taking the access-code command and acknowledges the
// library's access codes; its serial flash holds the synthetic rig's calibration in the
// calibration block (customer piece 0); its video is the given frame source.
class EmulatedMachine {
public:
    EmulatedMachine(int nodeNumber, FrameSource frames);
    ChipModel& chip();
    FlashBehindIsp& flash();
    // Puts these bytes into the camera's calibration block (4096 bytes).
    void setCalibrationBlock(const std::vector<uint8_t>& block);
    UmockdevCamera& camera() { return *node; }

private:
    std::unique_ptr<struct EmulatedCameraChip> isp;
    std::unique_ptr<UmockdevCamera> node;
};

// The ISP and serial flash of that camera, the rig's calibration block in the flash.
struct EmulatedCameraChip {
    explicit EmulatedCameraChip(FlashPart part = en25q40aPart());
    EmulatedCameraChip(const EmulatedCameraChip&) = delete;
    EmulatedCameraChip& operator=(const EmulatedCameraChip&) = delete;
    // The calibration block as the flash holds it now.
    std::vector<uint8_t> calibrationBlock();
    void setCalibrationBlock(const std::vector<uint8_t>& block);

    ChipModel chip;
    FlashBehindIsp isp;
};

// Identification words of that camera: customer flash pieces allowed, customer code 0x4A00,
// customer functions enabled (bit 7) with no other function set.
ChipProfile emulatedCameraProfile();

// Packets of the access-code command that carried the code, on the channel an SPCA2650
// camera takes it on (selector 5 of unit 3).
int accessCodePackets(ChipModel& chip, const std::array<uint8_t, 16>& code);

// Makes a chip model acknowledge the library's read and closing access codes on every channel
// a chip class sends the access-code command through.
void acceptAccessCodes(ChipModel& chip);

#endif
