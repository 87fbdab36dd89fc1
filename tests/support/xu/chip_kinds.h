#ifndef KIT_TESTS_XU_CHIP_KINDS_H
#define KIT_TESTS_XU_CHIP_KINDS_H

#include <memory>

#include "Extension_Unit_Class/Extension_Unit_Base_Protocol.h"
#include "chip_profiles.h"
#include "flash_camera_rig.h"

// The six chip protocol classes, for tests that run one table over all of them.
enum class ChipKind { SPCA2620, SPCA2650, SPCA2282, SPCA2281, SPCA2085, SPCA2092 };

const char* chipName(ChipKind kind);
ChipProfile chipProfileOf(ChipKind kind, std::array<uint16_t, 5> identification = kAllCapabilities);
uint8_t ispUnitOf(ChipKind kind);
Extension_Unit_Base_Protocol* makeChipProtocol(ChipKind kind, Extension_Unit_Base_Class* pair);

// A camera of any chip kind with a flash behind its ISP, its protocol object on top.
struct AnyChipCamera : FlashCameraRig<Extension_Unit_Base_Protocol> {
    AnyChipCamera(ChipKind kind, FlashPart part, uint16_t chunkLength = 1024,
                  std::array<uint16_t, 5> identification = kAllCapabilities)
        : FlashCameraRig(chipProfileOf(kind, identification), std::move(part), chunkLength,
                         [kind](Extension_Unit_Base_Class* pair) { return makeChipProtocol(kind, pair); }),
          unit(ispUnitOf(kind))
    {
    }
    uint8_t unit;
};

#endif
