#ifndef KIT_TESTS_XU_EXPOSED_CHIP_H
#define KIT_TESTS_XU_EXPOSED_CHIP_H

#include <cstdint>

// A chip protocol class with its status-register sequences and flash family reachable from
// a test, so each sequence can be checked for every family on its own.
template <class Chip>
struct ExposedChip : Chip {
    using Chip::Chip;
    using Chip::DownLoad_Flash_Reg;
    using Chip::Read_Flash_Reg;
    using Chip::Write_Flash_Reg;
    void setFamily(uint8_t family) { this->SF_Command.SF_TYPE = family; }
    uint8_t family() const { return this->SF_Command.SF_TYPE; }
};

#endif
