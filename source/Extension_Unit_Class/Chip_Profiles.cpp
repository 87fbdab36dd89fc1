// The six chip protocol classes side by side: every difference between them is a field of
// these profiles.
#include "Chip_Profile.h"

#include "Extension_Unit/XU_Types.h"

namespace {

// Restart of the ISP: the six-write form, and the SPCA2650's single write.
constexpr Register_Step Reset_Six_Writes[] = {
    W(0x2034, 0x00), W(0x2030, 0xFF), W(0x2031, 0x00), W(0x2032, 0x00), W(0x2033, 0x02), W(0x2034, 0x01),
};
// reset() stops at the first failed write and returns the profile's failure_code, so this single
// write fails with XU_TRANSFER_FAILED where the six-write form gives XU_FAILED.
constexpr Register_Step Reset_2650[] = {W(0x20D8, 0xA5)};

// Customer pieces (customer piece index -> flash piece); piece 0 holds the calibration block.
constexpr uint8_t Pieces_2620[] = {15, 14};
constexpr uint8_t Pieces_2650[] = {46, 45, 44};
constexpr uint8_t Pieces_2281[] = {13, 12};
constexpr uint8_t Pieces_2085[] = {15, 14};

using Fun = IDENTIFY_CODE;
// Customer tables: (function, selector, unit: 2 = unit 3, 3 = unit 4).
constexpr KAVR_Customer_Passageway Customers_2620[] = {
    {Fun::F_I2C_W_id, 3, 2, I2C_W},          {Fun::F_I2C_R_id, 3, 2, I2C_R},
    {Fun::F_DEBUG_id, 3, 2, KAVR_DEBUG_2},   {Fun::F_UART_W_id, 1, 2, UART_W},
    {Fun::F_UART_R_id, 1, 2, UART_R},        {Fun::F_CUSTOMER_UART, 2, 2, Communication},
    {Fun::F_QELN_AP, 3, 2, QELN_AP},
};
// Differs from the SPCA2620 table in its I2C selector 1 and in debug and QELN on selector 5, and
// it adds KAVR_CUSTOMER on selector 28 with unit code 3.
constexpr KAVR_Customer_Passageway Customers_2650[] = {
    {Fun::F_I2C_W_id, 1, 2, I2C_W},          {Fun::F_I2C_R_id, 1, 2, I2C_R},
    {Fun::F_DEBUG_id, 5, 2, KAVR_DEBUG_2},   {Fun::F_UART_W_id, 1, 2, UART_W},
    {Fun::F_UART_R_id, 1, 2, UART_R},        {Fun::F_CUSTOMER_UART, 2, 2, Communication},
    {Fun::F_QELN_AP, 5, 2, QELN_AP},         {Fun::F_KAVR_CUSTOMER, 28, 3, KAVR_CUSTOMER},
};
// Every row here carries unit code 3, where the other tables use 2 for all but KAVR_CUSTOMER.
constexpr KAVR_Customer_Passageway Customers_2281[] = {
    {Fun::F_I2C_W_id, 1, 3, I2C_W},          {Fun::F_I2C_R_id, 1, 3, I2C_R},
    {Fun::F_DEBUG_id, 1, 3, KAVR_DEBUG_2},   {Fun::F_UART_W_id, 1, 3, UART_W},
    {Fun::F_UART_R_id, 1, 3, UART_R},        {Fun::F_CUSTOMER_UART, 2, 3, Communication},
    {Fun::F_QELN_AP, 1, 3, QELN_AP},         {Fun::F_KAVR_CUSTOMER, 28, 3, KAVR_CUSTOMER},
};
constexpr KAVR_Customer_Passageway Customers_2085[] = {
    {Fun::F_I2C_W_id, 1, 2, I2C_W},          {Fun::F_I2C_R_id, 1, 2, I2C_R},
    {Fun::F_DEBUG_id, 3, 2, KAVR_DEBUG_2},   {Fun::F_UART_W_id, 1, 2, UART_W},
    {Fun::F_UART_R_id, 1, 2, UART_R},        {Fun::F_CUSTOMER_UART, 2, 2, Communication},
    {Fun::F_QELN_AP, 3, 2, QELN_AP},
};

template <typename T, size_t N>
constexpr size_t Count(const T (&)[N])
{
    return N;
}

// The same chip under another class identity.
constexpr ChipProtocolProfile Renamed(ChipProtocolProfile profile, const char* name, Chip_Enum chip)
{
    // The profile arrives by value, so only the name and chip change. Its pointers still reach the
    // same reset list, flash-register table, pieces and customer table as the source.
    profile.model_name = name;
    profile.chip = chip;
    return profile;
}

}  // namespace

// Aggregate values follow the field order of ChipProtocolProfile. This is the only profile whose
// write checks the GET_LEN of selector 13. It asks for the read chunk length but keeps the write
// chunk at 1024. The download needs image bytes 0x89, 0x26 at offset 0 and erases 0x10000 bytes.
constexpr ChipProtocolProfile SPCA2620_Profile = {
    "KAV_QF_1",
    Extension_Unit_Base_Class::SPCA2620,
    4,
    XU_Make_Request_Templates(4, 1024),
    {Block_Of(Reset_Six_Writes), XU_FAILED},
    Flash_Id_Form::Selectors,
    false,
    XU_FLASH_UNKNOWN,
    &No_Flash_Reg,
    {Length_Query_Form::Read_Mode_Stop_First, false, 1024},
    false,
    false,
    {1024, true, false, false},
    {1024, false, false, false},
    true,
    0,
    Pieces_2620, Count(Pieces_2620),
    13, 0xE00,
    Customers_2620, Count(Customers_2620),
    {0, {0x89, 0x89}, {0x26, 0x26}, 0x10000, 1.47, Rom_Code_Form::Block_Then_Reset, Download_Length::Asked, 0, 4096,
     false, false, false, 0, Download_Log::Sector_Get_Len},
};

// Runs the flash-register sequence before every piece read and write. Only the write asks for its
// chunk length, and a failed query ends it with -3. A 10000 us pause follows the target SET_CUR.
// Each signature byte is tested alone, so bytes at 0x100 of 0x43 then 0x27 pass as well as 0x95
// then 0x27.
constexpr ChipProtocolProfile SPCA2650_Profile = {
    "KAVR_QA_2",
    Extension_Unit_Base_Class::SPCA2650,
    4,
    XU_Make_Request_Templates(4, 1024),
    {Block_Of(Reset_2650), XU_TRANSFER_FAILED},
    Flash_Id_Form::Transfer_Engine,
    false,
    XU_FLASH_UNKNOWN,
    &SPCA2650_Flash_Reg,
    {Length_Query_Form::Twice_Get_Len, false, 4096},
    true,
    true,
    {1024, false, false, false},
    {1024, true, true, false},
    false,
    10000,
    Pieces_2650, Count(Pieces_2650),
    47, 0,
    Customers_2650, Count(Customers_2650),
    {0x100, {0x43, 0x95}, {0x59, 0x27}, 0x40000, 5.8, Rom_Code_Form::Block_Only, Download_Length::Rom_Code_Fixed, 1024,
     1024, true, true, true, 0, Download_Log::Program_Address},
};

// Same table rows as the SPCA2650, kept as the class's own.
constexpr ChipProtocolProfile SPCA2282_Profile =
    Renamed(SPCA2650_Profile, "KAVR_QB_twins", Extension_Unit_Base_Class::SPCA2282);

// The only profile on unit 3. It refuses SF_UNKNOW with XU_FAILED, and both chunk rules ask, trace
// a failed query, and carry on. Its download keeps a fixed 4096 chunk after the query and pauses
// 10000 us after each erased sector.
constexpr ChipProtocolProfile SPCA2281_Profile = {
    "KAV_QE_1",
    Extension_Unit_Base_Class::SPCA2281,
    3,
    XU_Make_Request_Templates(3, 4096),
    {Block_Of(Reset_Six_Writes), XU_FAILED},
    Flash_Id_Form::Byte_Port,
    true,
    XU_FAILED,
    &SPCA2281_Flash_Reg,
    {Length_Query_Form::Read_Mode_All_Run, false, 4096},
    true,
    false,
    {4096, true, false, true},
    {4096, true, false, true},
    false,
    0,
    Pieces_2281, Count(Pieces_2281),
    6, 0x316,
    Customers_2281, Count(Customers_2281),
    {0, {0x89, 0x89}, {0x16, 0x16}, 0x10000, 0.52, Rom_Code_Form::Reset_Only, Download_Length::Asked_Then_Fixed, 4096, 4096,
     false, false, true, 10000, Download_Log::Chunk_Index},
};

// Clears 0x2501 before its length query, yet neither piece operation asks, so both use 1024. The
// download runs without a log line.
constexpr ChipProtocolProfile SPCA2085_Profile = {
    "KAV_QD_hd_1",
    Extension_Unit_Base_Class::SPCA2085,
    4,
    XU_Make_Request_Templates(4, 1024),
    {Block_Of(Reset_Six_Writes), XU_FAILED},
    Flash_Id_Form::Selectors,
    false,
    XU_FLASH_UNKNOWN,
    &SPCA2085_Flash_Reg,
    {Length_Query_Form::Read_Mode_All_Run, true, 1024},
    false,
    false,
    {1024, false, false, false},
    {1024, false, false, false},
    false,
    0,
    Pieces_2085, Count(Pieces_2085),
    13, 0xE00,
    Customers_2085, Count(Customers_2085),
    {0, {0x89, 0x89}, {0x17, 0x17}, 0x10000, 1.48, Rom_Code_Form::Block_Then_Reset, Download_Length::Asked, 0, 4096,
     false, false, true, 0, Download_Log::None},
};

// Copies every SPCA2085 field, including the 0x17 signature byte and Pieces_2085.
constexpr ChipProtocolProfile SPCA2092_Profile =
    Renamed(SPCA2085_Profile, "KAV_QD_hd_2", Extension_Unit_Base_Class::SPCA2092);
