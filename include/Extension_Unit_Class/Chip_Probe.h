#ifndef XU_CAMERA_CHIP_PROBE_H
#define XU_CAMERA_CHIP_PROBE_H

#include <cstddef>
#include <cstdint>

#include "Extension_Unit_Integrate/Extension_Unit_Base_Class.h"

// One chip class's probe as data: which unit it asks, which ISP registers it reads (0x20FF,
// then 0x2051 and 0x20D9 when it reads three), what a register that cannot be read counts
// as, and the rows it decides by, first match first.
struct Chip_Probe_Row {
    // 0x20FF; kAnyOtherValue: a value that no other row of the probe names.
    int16_t a;
    // 0x2051 and 0x20D9; kAnyValue: not looked at.
    int16_t b;
    int16_t c;
    Chip_Enum chip;
};

struct Chip_Probe {
    uint16_t unit;            // 3 (EXT_UNIT1) or 4 (EXT_UNIT2)
    uint8_t register_count;   // 1 or 3
    uint8_t preset;           // value of a register that cannot be read
    bool logs_values;         // writes each value read to the library log
    const Chip_Probe_Row* rows;
    size_t row_count;
};

constexpr int16_t kAnyValue = -1;
constexpr int16_t kAnyOtherValue = -2;

// Runs a probe on an initialised unit pair: true and ChipType set when a row matched,
// false and ChipType untouched otherwise. Transfer failures only lead to no match.
bool Run_Chip_Probe(const Chip_Probe& probe, Extension_Unit_Base_Class* pextunit);

#endif
