// The SPCA2085 ("KAV_QD_hd_1"): ISP on unit 4, flash identified through selectors 7, 8 and
// 23, a framing sequence before piece reads, and ISP register 0x2501 cleared before every
// length query.
#include "Extension_Unit_Class/Extension_Unit_SPCA2085_Protocol.h"

#include "Chip_Profile.h"
#include "Extension_Unit/XU_Types.h"
#include "Extension_Unit_Class/Chip_Probe.h"
#include "Flash_Status_Steps.h"

// Indices of the flash pieces the profile lists as customer-readable. The profile takes both the
// array and its count of 2. The SPCA2092 reaches the same array through its renamed copy of the
// profile.
const uint8_t Extension_Unit_SPCA2085_Protocol::Allow_Read_Flash_Piece_index[2] = {15, 14};

namespace {

using Fun = IDENTIFY_CODE;

// Routes each customer function id to a passageway index, a GUID index and a target function, and
// all seven rows use GUID index 2. Against the SPCA2620's table, only the two I2C rows differ:
// they use passageway 1 here instead of 3.
constexpr KAVR_Customer_Passageway Customer_Table[] = {
    {.id = Fun::F_I2C_W_id, .Passageway_index = 1, .Guid_index = 2, .TarFun = I2C_W},
    {.id = Fun::F_I2C_R_id, .Passageway_index = 1, .Guid_index = 2, .TarFun = I2C_R},
    {.id = Fun::F_DEBUG_id, .Passageway_index = 3, .Guid_index = 2, .TarFun = KAVR_DEBUG_2},
    {.id = Fun::F_UART_W_id, .Passageway_index = 1, .Guid_index = 2, .TarFun = UART_W},
    {.id = Fun::F_UART_R_id, .Passageway_index = 1, .Guid_index = 2, .TarFun = UART_R},
    {.id = Fun::F_CUSTOMER_UART, .Passageway_index = 2, .Guid_index = 2, .TarFun = Communication},
    {.id = Fun::F_QELN_AP, .Passageway_index = 3, .Guid_index = 2, .TarFun = QELN_AP},
};

// Columns: SF_PMC, SF_SST, SF_MX, SF_EON, SF_AMIC, SF_MX32.
constexpr Flash_Reg_Table Flash_Reg = {
    .sequence =
        {
            /* read     */ {Framing, No_Steps, Framing, No_Steps, No_Steps, No_Steps},
            /* write    */ {No_Steps, No_Steps, No_Steps, No_Steps, No_Steps, No_Steps},
            /* download */ {No_Steps, No_Steps, No_Steps, No_Steps, No_Steps, No_Steps},
        },
    .traced = false,
};

// Besides the SPCA2085 row, the table has rows naming the SPCA2620, SPCA2092 and SPCA2650, and the
// SPCA2650 row is matched through kAnyOtherValue. The SPCA2282's probe uses these same rows with
// one of its own added.
constexpr Chip_Probe_Row Probe_Rows[] = {
    {.a = 0xC9, .b = 1, .c = 0, .chip = Chip_Enum::SPCA2085},
    {.a = 0xD2, .b = 0, .c = 0, .chip = Chip_Enum::SPCA2620},
    {.a = 0xC5, .b = 1, .c = 0, .chip = Chip_Enum::SPCA2092},
    {.a = kAnyOtherValue, .b = 0, .c = 2, .chip = Chip_Enum::SPCA2650},
};
// Probes unit 4, the unit the profile's ISP requests also use, with three registers, preset 0xFE
// and value logging on; the SPCA2282's probe has the same settings.
constexpr Chip_Probe Probe = {.unit = 4,
                              .register_count = 3,
                              .preset = 0xFE,
                              .logs_values = true,
                              .rows = Probe_Rows,
                              .row_count = Count_Of(Probe_Rows)};

}  // namespace

// Kept outside the anonymous namespace because the SPCA2092 builds its profile from this one with
// Renamed, so any change here also changes that chip. Its length query runs the whole read mode
// and clears 0x2501 first, where the SPCA2620's stops the read mode first and clears nothing. Both
// chunk sizes stay at the 1024 preset because neither is asked. The download expects sig1 bytes
// 0x17, where the SPCA2620 expects 0x26.
const ChipProtocolProfile SPCA2085_Profile = {
    .model_name = "KAV_QD_hd_1",
    .chip = Extension_Unit_Base_Class::SPCA2085,
    .isp_unit = 4,
    .templates = XU_Make_Request_Templates(4, 1024),
    .reset = {.writes = Block_Of(Reset_Six_Writes), .failure_code = XU_FAILED},
    .flash_id = Flash_Id_Form::Selectors,
    .pmc_runs_as_mx = false,
    .unknown_flash_code = XU_FLASH_UNKNOWN,
    .flash_reg = &Flash_Reg,
    .length_query = {.form = Length_Query_Form::Read_Mode_All_Run, .clears_2501 = true, .fallback_length = 1024},
    .read_runs_flash_reg = false,
    .write_runs_flash_reg = false,
    .read_chunk = {.preset = 1024, .asked = false, .failed_query_ends = false, .failed_query_traced = false},
    .write_chunk = {.preset = 1024, .asked = false, .failed_query_ends = false, .failed_query_traced = false},
    .target_get_len_checked = false,
    .target_pause_us = 0,
    .Allow_Read_Flash_Piece_index = Extension_Unit_SPCA2085_Protocol::Allow_Read_Flash_Piece_index,
    .customer_piece_count = Count_Of(Extension_Unit_SPCA2085_Protocol::Allow_Read_Flash_Piece_index),
    .exid_piece = 13,
    .exid_offset = 0xE00,
    .customer_table = Customer_Table,
    .customer_table_size = Count_Of(Customer_Table),
    .download = {.sig_offset = 0,
                 .sig0 = {0x89, 0x89},
                 .sig1 = {0x17, 0x17},
                 .area_size = 0x10000,
                 .progress_divisor = 1.48,
                 .rom_code = Rom_Code_Form::Block_Then_Reset,
                 .length = Download_Length::Asked,
                 .chunk_length = 0,
                 .buffer_size = 4096,
                 .resets_on_refusal = false,
                 .runs_flash_reg = false,
                 .early_step = true,
                 .erase_pause_us = 0,
                 .log = Download_Log::None},
};

// Binds the class to SPCA2085_Profile.
Extension_Unit_SPCA2085_Protocol::Extension_Unit_SPCA2085_Protocol(Extension_Unit_Base_Class* pextunit)
    : ChipProtocol(pextunit, SPCA2085_Profile)
{
}

// Lets a derived chip, such as the SPCA2092, reuse this class's behaviour under a profile of its
// own.
Extension_Unit_SPCA2085_Protocol::Extension_Unit_SPCA2085_Protocol(Extension_Unit_Base_Class* pextunit,
                                                                   const ChipProtocolProfile& profile)
    : ChipProtocol(pextunit, profile)
{
}

Extension_Unit_SPCA2085_Protocol::~Extension_Unit_SPCA2085_Protocol() = default;

// Runs the probe table above on the given unit and returns Run_Chip_Probe's verdict; the profile
// is not consulted.
bool Extension_Unit_SPCA2085_Protocol::This_Is_Me(Extension_Unit_Base_Class* pextunit)
{
    return Run_Chip_Probe(Probe, pextunit);
}
