#ifndef XU_CAMERA_EXTENSION_UNIT_SPCA2620_PROTOCOL_H
#define XU_CAMERA_EXTENSION_UNIT_SPCA2620_PROTOCOL_H

#include "Extension_Unit_Class/Chip_Protocol.h"

// Chip protocol of the SPCA2620 ("KAV_QF_1"): ISP on unit 4, flash identified through selectors.
class Extension_Unit_SPCA2620_Protocol : public ChipProtocol {
public:
    explicit Extension_Unit_SPCA2620_Protocol(Extension_Unit_Base_Class* pextunit);
    ~Extension_Unit_SPCA2620_Protocol() override;

    // Chip detection probe: true and ChipType of pextunit set when it recognises a chip.
    static bool This_Is_Me(Extension_Unit_Base_Class* pextunit);

    // Customer piece index -> flash piece number; piece 0 holds the calibration block.
    static const uint8_t Allow_Read_Flash_Piece_index[2];
};

#endif
