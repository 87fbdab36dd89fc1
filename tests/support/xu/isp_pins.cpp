/*
 * Maps GPIO ids to the ISP register bits for each pin's direction, driven level and read level,
 * reads and sets those bits on a chip model, and counts ISP restarts in its write record.
 */
#include "isp_pins.h"

#include <algorithm>
#include <utility>
#include <vector>

IspPin ispPin(uint32_t id)
{
    // The high-drive pin keeps its three roles in one register.
    if (id > 255)
        return {{0x204C, 1}, {0x204C, 0}, {0x204C, 3}};
    // Ids 128 and up use bit id - 128, so id 129 is bit 1 of 0x2056, 0x2057 and 0x2058.
    if (id >= 128) {
        const auto bit = static_cast<uint8_t>(id - 128);
        return {{0x2056, bit}, {0x2057, bit}, {0x2058, bit}};
    }
    // Id 10 maps to bit 2 of 0x2042, 0x2044 and 0x2046.
    if (id >= 8) {
        const auto bit = static_cast<uint8_t>(id - 8);
        return {{0x2042, bit}, {0x2044, bit}, {0x2046, bit}};
    }
    const auto bit = static_cast<uint8_t>(id);
    return {{0x2041, bit}, {0x2043, bit}, {0x2045, bit}};
}

namespace {
bool bitSet(const ChipModel& chip, IspBit where)
{
    return (chip.ispRegister(where.address) >> where.bit & 1) != 0;
}
}  // namespace

void setPinInput(ChipModel& chip, uint32_t id, bool high)
{
    const IspBit where = ispPin(id).inputValue;
    const auto mask = static_cast<uint8_t>(1u << where.bit);
    const uint8_t old = chip.ispRegister(where.address);
    // Read-modify-write keeps the other pins in the register as they are.
    chip.setIspRegister(where.address, static_cast<uint8_t>(high ? (old | mask) : (old & ~mask)));
}

bool pinIsOutput(const ChipModel& chip, uint32_t id)
{
    return bitSet(chip, ispPin(id).outputEnable);
}

bool pinOutputHigh(const ChipModel& chip, uint32_t id)
{
    return bitSet(chip, ispPin(id).outputValue);
}
size_t resetsSeen(const ChipModel& chip)
{
    static const std::vector<std::pair<uint16_t, uint8_t>> sixWrites = {
        {0x2034, 0x00}, {0x2030, 0xFF}, {0x2031, 0x00}, {0x2032, 0x00}, {0x2033, 0x02}, {0x2034, 0x01}};
    const auto& writes = chip.ispWrites();
    size_t count = 0;
    for (size_t i = 0; i < writes.size(); ++i) {
        if (writes[i] == std::make_pair(uint16_t{0x20D8}, uint8_t{0xA5})) {
            ++count;
        } else if (i + sixWrites.size() <= writes.size() &&
                   std::equal(sixWrites.begin(), sixWrites.end(), writes.begin() + static_cast<long>(i))) {
            ++count;
            // A matched sequence is skipped whole so its inner writes are not matched again; the
            // loop's ++i takes the last step.
            i += sixWrites.size() - 1;
        }
    }
    return count;
}
