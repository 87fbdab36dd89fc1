#ifndef XU_CAMERA_EXTENSION_UNIT_BASE_CLASS_H
#define XU_CAMERA_EXTENSION_UNIT_BASE_CLASS_H

#include <cstdint>

#include "Extension_Unit/ExtUnit.h"

// One camera's two extension units (ids 3 and 4) on one video-node descriptor, with the
// chip kind that detection found. Never closes the descriptor.
class Extension_Unit_Base_Class {
public:
    enum Chip_Enum : uint32_t {
        UNKNOW = 0,
        SPCA2620 = 0x100,
        SPCA2281 = 0x101,
        SPCA2085 = 0x102,
        SPCA2092 = 0x103,
        SPCA2089 = 0x104,
        SPCA2650 = 0x105,
        SPCA2282 = 0x106,
        SOC_Vatic_M5S = 0x200,
    };
    enum FW_Enum : uint32_t {
        UNDefine = 0,
        TaiWan_ROM = 1,
        TaiWan_FW = 2,
        KAVR_GUID = 128,
        KAVR_SOC = 256,
    };

    explicit Extension_Unit_Base_Class(int32_t fd);

    // Binds EXT_UNIT1 to unit 3 and EXT_UNIT2 to unit 4 on dev_fd.
    virtual void init();
    // Chip detection: 0 and ChipType set when a chip answered, -1 when none did.
    virtual int32_t initControl();
    virtual uint32_t Get_Pair_Chip();
    virtual ~Extension_Unit_Base_Class();

    ExtUnit EXT_UNIT1;
    ExtUnit EXT_UNIT2;
    uint32_t ChipType;
    uint32_t FrameWorkVersion;
    int32_t dev_fd;
};

typedef Extension_Unit_Base_Class::Chip_Enum Chip_Enum;

#endif
