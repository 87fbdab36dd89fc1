#ifndef KIT_TESTS_XU_EMULATED_XU_RIG_H
#define KIT_TESTS_XU_EMULATED_XU_RIG_H

#include "chip_model.h"
#include "model_platform.h"
#include "virtual_clock.h"

// One emulated camera installed as the library's platform for the life of the rig, with a
// descriptor on it: what most unit tests of the extension-unit library start from.
struct EmulatedXuRig {
    explicit EmulatedXuRig(const ChipProfile& profile) : chip(profile), fd(platform.attach(chip)) {}

    VirtualClock clock;
    ModelPlatform platform{clock};
    ScopedPlatform installed{platform};
    ChipModel chip;
    int fd;
};

#endif
