#ifndef KIT_TESTS_XU_ISP_PINS_H
#define KIT_TESTS_XU_ISP_PINS_H

#include <cstddef>
#include <cstdint>

#include "chip_model.h"

// Where the ISP keeps one GPIO pin: direction, driven level, read level (register, bit).
struct IspBit {
    uint16_t address;
    uint8_t bit;
};
struct IspPin {
    IspBit outputEnable;
    IspBit outputValue;
    IspBit inputValue;
};
// The pin of a GPIO id as the camera lays them out (ids 0-11, 128-129, above 255).
IspPin ispPin(uint32_t id);

// The level the outside world puts on an input pin.
void setPinInput(ChipModel& chip, uint32_t id, bool high);
bool pinIsOutput(const ChipModel& chip, uint32_t id);
bool pinOutputHigh(const ChipModel& chip, uint32_t id);

// Restarts of the ISP the host asked for: the six-write sequence (0x2034 := 0, 0x2030 := FF,
// 0x2031 := 0, 0x2032 := 0, 0x2033 := 2, 0x2034 := 1) or 0x20D8 := A5.
size_t resetsSeen(const ChipModel& chip);

#endif
