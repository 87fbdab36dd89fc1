#ifndef KIT_TESTS_XU_CHIP_PROFILE_H
#define KIT_TESTS_XU_CHIP_PROFILE_H

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A customer channel of the camera: a 64-byte control on one unit.
struct CustomerChannelAddress {
    uint8_t unit;
    uint8_t selector;
};

// What sets one ISP chip apart, as data. The chip model is one mechanism; a chip is a
// profile (one file per chip beside this one). Behaviour that is code (the serial flash,
// the flash engines, download) attaches to a model through its selector handlers and
// register hooks.
struct ChipProfile {
    std::string name;
    // The unit that carries the ISP traffic (register, sensor and flash selectors).
    uint8_t ispUnit = 4;
    // ISP registers at power-up (the detection registers among them); others read 0.
    std::vector<std::pair<uint16_t, uint8_t>> ispRegisters;
    // Sensor registers 0 to 4: the identification words.
    std::array<uint16_t, 5> identification{};
    // The 64-byte controls of the chip's customer functions, and nothing else.
    std::vector<CustomerChannelAddress> customerChannels;
    // The flash selectors on ispUnit that only some chips have (a flash model installs them
    // where the chip has them): 16 read mode, 22 ROM-code block, 23 identification answer.
    bool readModeSelector = false;
    bool romCodeSelector = false;
    bool flashIdSelector = false;
};

// A chip with the register and sensor selectors on ispUnit, the given identification words,
// and no other control.
ChipProfile basicChipProfile(uint8_t ispUnit, std::array<uint16_t, 5> identification);

#endif
