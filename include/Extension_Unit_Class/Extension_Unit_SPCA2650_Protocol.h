#ifndef XU_CAMERA_EXTENSION_UNIT_SPCA2650_PROTOCOL_H
#define XU_CAMERA_EXTENSION_UNIT_SPCA2650_PROTOCOL_H

#include "Extension_Unit_Class/Chip_Protocol.h"

// Chip protocol of the SPCA2650 ("KAVR_QA_2"): ISP on unit 4, flash reached through the transfer engine.
class Extension_Unit_SPCA2650_Protocol : public ChipProtocol {
public:
    explicit Extension_Unit_SPCA2650_Protocol(Extension_Unit_Base_Class* pextunit);
    ~Extension_Unit_SPCA2650_Protocol() override;

    // Chip detection probe: true and ChipType of pextunit set when it recognises a chip.
    static bool This_Is_Me(Extension_Unit_Base_Class* pextunit);

    // Customer piece index -> flash piece number; piece 0 holds the calibration block.
    static const uint8_t Allow_Read_Flash_Piece_index[3];

protected:
    // For the subclass that drives the same chip under its own identity.
    Extension_Unit_SPCA2650_Protocol(Extension_Unit_Base_Class* pextunit, const ChipProtocolProfile& profile);
};

#endif
