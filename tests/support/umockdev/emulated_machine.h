#ifndef KIT_TESTS_UMOCKDEV_EMULATED_MACHINE_H
#define KIT_TESTS_UMOCKDEV_EMULATED_MACHINE_H

#include <memory>

#include "chip_model.h"
#include "frame_source.h"
#include "umockdev_camera.h"

// A machine with one camera plugged in at /dev/videoN, as programs see it: the chip behind
// its units identifies as a camera that takes the access-code command and acknowledges the
// library's access codes; its video is the given frame source.
class EmulatedMachine {
public:
    EmulatedMachine(int nodeNumber, FrameSource frames);
    ChipModel& chip() { return *isp; }
    UmockdevCamera& camera() { return *node; }

private:
    std::unique_ptr<ChipModel> isp;
    std::unique_ptr<UmockdevCamera> node;
};

// Identification words of that camera: customer flash pieces allowed, customer code 0x4A00,
// customer functions enabled (bit 7) with no other function set.
ChipProfile emulatedCameraProfile();

#endif
