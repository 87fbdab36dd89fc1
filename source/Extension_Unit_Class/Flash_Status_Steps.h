#ifndef XU_CAMERA_FLASH_STATUS_STEPS_H
#define XU_CAMERA_FLASH_STATUS_STEPS_H

#include "Chip_Profile.h"

// The building blocks of the flash status-register sequences, as register steps, and the
// sequences the chip classes' tables are made of.

// ---- Byte port (0x2020..0x2025): 0x2025 selects the flash (0x00) and releases it (0x02),
// 0x2022 takes each byte sent, 0x2023/0x2024 give each byte returned, 0x2021 is read
// between bytes.
inline constexpr Register_Step Status_Read[] = {
    W(0x2020, 0x80), W(0x2025, 0x00), W(0x2022, 0x05), R(0x2021), R(0x2023), R(0x2021), R(0x2024), W(0x2025, 0x02),
};
inline constexpr Register_Step Enable_Status_Write[] = {  // 0x50, the SF_SST family's
    W(0x2020, 0x80), W(0x2025, 0x00), W(0x2022, 0x50), R(0x2021), W(0x2025, 0x02),
};
inline constexpr Register_Step Write_Enable[] = {
    W(0x2020, 0x80), W(0x2025, 0x00), W(0x2022, 0x06), R(0x2021), W(0x2025, 0x02),
};
// Status value 0x00 clears the block-protection bits (2 and 3); 0x0C sets them.
inline constexpr Register_Step Status_Write_Unprotect[] = {
    W(0x2020, 0x80), W(0x2025, 0x00), W(0x2022, 0x01), R(0x2021), W(0x2022, 0x00), R(0x2021), W(0x2025, 0x02),
};
inline constexpr Register_Step Status_Write_Protect[] = {
    W(0x2020, 0x80), W(0x2025, 0x00), W(0x2022, 0x01), R(0x2021), W(0x2022, 0x0C), R(0x2021), W(0x2025, 0x02),
};
// The 0x04 goes out before the flash is selected.
inline constexpr Register_Step Byte_Port_Identification[] = {
    W(0x2020, 0x80), W(0x2022, 0x04), R(0x2021), W(0x2025, 0x00), W(0x2022, 0x9F),
    R(0x2023), R(0x2021), R(0x2024), R(0x2021),
    R(0x2023), R(0x2021), R(0x2024), R(0x2021),
    R(0x2023), R(0x2021), R(0x2024), R(0x2021),
    W(0x2025, 0x02),
};
inline constexpr Register_Step Identification_Lead[] = {R(0x20D0)};
inline constexpr Register_Step Identification_Tail[] = {R(0x0700), R(0x0701), R(0x0702), R(0x0703)};

// ---- Transfer engine (0x2C24..0x2C2C): identification, write enable, then the status
// write 0x01 with value 0x00 (and 0x05).
inline constexpr Register_Step Transfer_Engine[] = {
    W(0x2C25, 0x10), W(0x2C24, 0x9F), W(0x2C26, 0x03), W(0x2C27, 0x00), W(0x2C2A, 0x00), W(0x2C25, 0x01),
    R(0x2C25), R(0x2C24), R(0x2C24), R(0x2C24),
    W(0x2C25, 0x10), W(0x2C24, 0x06), W(0x2C26, 0x00), W(0x2C27, 0x00), W(0x2C2A, 0x00), W(0x2C25, 0x01),
    R(0x2C25),
    W(0x2C25, 0x10), W(0x2C24, 0x01), W(0x2C24, 0x00), W(0x2C24, 0x05), W(0x2C26, 0x01), W(0x2C27, 0x00),
    W(0x2C2B, 0x01), W(0x2C2C, 0x00), W(0x2C2A, 0x01), W(0x2C25, 0x01),
};

// ---- Download framing.
inline constexpr Register_Step Framing_Open[] = {R(0x20DA), R(0x20D9)};
inline constexpr Register_Step Framing_Close[] = {R(0x041B), R(0x04D2), W(0x2091, 0x54), R(0x2051)};

// ---- Sequences.
inline constexpr Step_Block Unprotect_Status_Enable_Blocks[] = {
    Block_Of(Status_Read), Block_Of(Enable_Status_Write), Block_Of(Status_Write_Unprotect), Block_Of(Status_Read),
};
inline constexpr Step_Block Unprotect_Write_Enable_Blocks[] = {
    Block_Of(Status_Read), Block_Of(Write_Enable), Block_Of(Status_Write_Unprotect), Block_Of(Status_Read),
};
inline constexpr Step_Block Protect_Blocks[] = {
    Block_Of(Status_Read), Block_Of(Enable_Status_Write), Block_Of(Status_Write_Protect), Block_Of(Status_Read),
};
inline constexpr Step_Block Engine_Blocks[] = {Block_Of(Transfer_Engine)};
inline constexpr Step_Block Download_Unprotect_Blocks[] = {
    Block_Of(Framing_Open),           Block_Of(Status_Read), Block_Of(Enable_Status_Write),
    Block_Of(Status_Write_Unprotect), Block_Of(Status_Read), Block_Of(Framing_Close),
};
inline constexpr Step_Block Identification_Blocks[] = {
    Block_Of(Identification_Lead), Block_Of(Byte_Port_Identification), Block_Of(Identification_Tail),
};
inline constexpr Step_Block Framing_Blocks[] = {Block_Of(Framing_Open), Block_Of(Framing_Close)};

inline constexpr Step_Sequence Unprotect_Status_Enable = Sequence_Of(Unprotect_Status_Enable_Blocks);
inline constexpr Step_Sequence Unprotect_Write_Enable = Sequence_Of(Unprotect_Write_Enable_Blocks);
inline constexpr Step_Sequence Protect = Sequence_Of(Protect_Blocks);
inline constexpr Step_Sequence Engine = Sequence_Of(Engine_Blocks);
inline constexpr Step_Sequence Download_Unprotect = Sequence_Of(Download_Unprotect_Blocks);
inline constexpr Step_Sequence Identification = Sequence_Of(Identification_Blocks);
inline constexpr Step_Sequence Framing = Sequence_Of(Framing_Blocks);

#endif
