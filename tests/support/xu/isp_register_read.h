#ifndef KIT_TESTS_XU_ISP_REGISTER_READ_H
#define KIT_TESTS_XU_ISP_REGISTER_READ_H

#include <cstdint>
#include <utility>

#include "Extension_Unit/ExtUnit.h"

// One ISP register read as the chip classes make it: the address transfer, then the value
// transfer, each a two-phase transfer from a copy of the request templates.
struct IspRegisterRead {
    IspRegisterRead(const XU_Request_Templates& templates, uint16_t registerAddress, uint8_t preset)
        : address(templates.Windows_set_isp_addr), value(templates.Windows_get_isp_val),
          addressBytes{static_cast<uint8_t>(registerAddress & 0xFF), static_cast<uint8_t>(registerAddress >> 8)},
          registerValue(preset)
    {
        address.cur.p_data = addressBytes;
        value.cur.p_data = &registerValue;
    }
    IspRegisterRead(const IspRegisterRead&) = delete;
    IspRegisterRead& operator=(const IspRegisterRead&) = delete;

    // The results of the two transfers.
    std::pair<int32_t, int32_t> run(ExtUnit& unit) { return {unit.EXT_UNIT_IO(&address), unit.EXT_UNIT_IO(&value)}; }

    _Windows_XU_control_unit address;
    _Windows_XU_control_unit value;
    uint8_t addressBytes[2];
    uint8_t registerValue;
};

#endif
