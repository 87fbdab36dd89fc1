// The SPCA2650 ("KAVR_QA_2"): ISP on unit 4, flash reached through the transfer engine, with
// status-register sequences around reads, writes and downloads.
#include "Extension_Unit_Class/Extension_Unit_SPCA2650_Protocol.h"

#include "Chip_Profile.h"
#include "Extension_Unit/XU_Types.h"
#include "Extension_Unit_Class/Chip_Probe.h"
#include "Flash_Status_Steps.h"

// Three customer-readable pieces, 46, 45 and 44, where the other chips have two;
// customer_piece_count follows the array size through Count_Of.
const uint8_t Extension_Unit_SPCA2650_Protocol::Allow_Read_Flash_Piece_index[3] = {46, 45, 44};

namespace {

using Fun = IDENTIFY_CODE;

// Debug and QELN_AP use passageway 5 here. Only the F_KAVR_CUSTOMER row takes GUID index 3; the
// others take 2. The SPCA2282 inherits this table through its renamed profile.
constexpr KAVR_Customer_Passageway Customer_Table[] = {
    {.id = Fun::F_I2C_W_id, .Passageway_index = 1, .Guid_index = 2, .TarFun = I2C_W},
    {.id = Fun::F_I2C_R_id, .Passageway_index = 1, .Guid_index = 2, .TarFun = I2C_R},
    {.id = Fun::F_DEBUG_id, .Passageway_index = 5, .Guid_index = 2, .TarFun = KAVR_DEBUG_2},
    {.id = Fun::F_UART_W_id, .Passageway_index = 1, .Guid_index = 2, .TarFun = UART_W},
    {.id = Fun::F_UART_R_id, .Passageway_index = 1, .Guid_index = 2, .TarFun = UART_R},
    {.id = Fun::F_CUSTOMER_UART, .Passageway_index = 2, .Guid_index = 2, .TarFun = Communication},
    {.id = Fun::F_QELN_AP, .Passageway_index = 5, .Guid_index = 2, .TarFun = QELN_AP},
    {.id = Fun::F_KAVR_CUSTOMER, .Passageway_index = 28, .Guid_index = 3, .TarFun = KAVR_CUSTOMER},
};

// Columns: SF_PMC, SF_SST, SF_MX, SF_EON, SF_AMIC, SF_MX32.
constexpr Flash_Reg_Table Flash_Reg = {
    .sequence =
        {
            /* read     */ {Engine, Protect, Engine, No_Steps, No_Steps, Engine},
            /* write    */ {Engine, Unprotect_Status_Enable, Engine, No_Steps, No_Steps, Engine},
            /* download */ {Engine, Download_Unprotect, Engine, No_Steps, No_Steps, Engine},
        },
    .traced = true,
};

// The reset is this single write of 0xA5 to 0x20D8, paired in the profile with XU_TRANSFER_FAILED.
// The other chips pair Reset_Six_Writes with XU_FAILED.
constexpr Register_Step Reset_One_Write[] = {W(0x20D8, 0xA5)};

// Seven rows, each keyed on one value with kAnyValue in the other two. Both 0x00 and 0x04 name
// this chip, and each other chip here has a row of its own, including 0xFF for the SPCA2282, which
// shares this profile.
constexpr Chip_Probe_Row Probe_Rows[] = {
    {.a = 0x00, .b = kAnyValue, .c = kAnyValue, .chip = Chip_Enum::SPCA2650},
    {.a = 0x04, .b = kAnyValue, .c = kAnyValue, .chip = Chip_Enum::SPCA2650},
    {.a = 0xA8, .b = kAnyValue, .c = kAnyValue, .chip = Chip_Enum::SPCA2281},
    {.a = 0xC5, .b = kAnyValue, .c = kAnyValue, .chip = Chip_Enum::SPCA2092},
    {.a = 0xC9, .b = kAnyValue, .c = kAnyValue, .chip = Chip_Enum::SPCA2085},
    {.a = 0xD2, .b = kAnyValue, .c = kAnyValue, .chip = Chip_Enum::SPCA2620},
    {.a = 0xFF, .b = kAnyValue, .c = kAnyValue, .chip = Chip_Enum::SPCA2282},
};
// Same unit, register count, preset and logging as the SPCA2085's probe.
constexpr Chip_Probe Probe = {.unit = 4,
                              .register_count = 3,
                              .preset = 0xFE,
                              .logs_values = true,
                              .rows = Probe_Rows,
                              .row_count = Count_Of(Probe_Rows)};

}  // namespace

// Kept outside the anonymous namespace because the SPCA2282 copies it with Renamed, so changes
// here reach that chip too. It runs Flash_Reg on writes and downloads as well as on reads. Write
// chunk sizes are asked, and a failed query ends the write. Targets are paused 10000 µs. The
// download looks for its signature at 0x100 in a 0x40000-byte area, moves 1024-byte chunks through
// a 1024-byte buffer, and resets when refused.
const ChipProtocolProfile SPCA2650_Profile = {
    .model_name = "KAVR_QA_2",
    .chip = Extension_Unit_Base_Class::SPCA2650,
    .isp_unit = 4,
    .templates = XU_Make_Request_Templates(4, 1024),
    .reset = {.writes = Block_Of(Reset_One_Write), .failure_code = XU_TRANSFER_FAILED},
    .flash_id = Flash_Id_Form::Transfer_Engine,
    .pmc_runs_as_mx = false,
    .unknown_flash_code = XU_FLASH_UNKNOWN,
    .flash_reg = &Flash_Reg,
    .length_query = {.form = Length_Query_Form::Twice_Get_Len, .clears_2501 = false, .fallback_length = 4096},
    .read_runs_flash_reg = true,
    .write_runs_flash_reg = true,
    .read_chunk = {.preset = 1024, .asked = false, .failed_query_ends = false, .failed_query_traced = false},
    .write_chunk = {.preset = 1024, .asked = true, .failed_query_ends = true, .failed_query_traced = false},
    .target_get_len_checked = false,
    .target_pause_us = 10000,
    .Allow_Read_Flash_Piece_index = Extension_Unit_SPCA2650_Protocol::Allow_Read_Flash_Piece_index,
    .customer_piece_count = Count_Of(Extension_Unit_SPCA2650_Protocol::Allow_Read_Flash_Piece_index),
    .exid_piece = 47,
    .exid_offset = 0,
    .customer_table = Customer_Table,
    .customer_table_size = Count_Of(Customer_Table),
    .download = {.sig_offset = 0x100,
                 .sig0 = {0x43, 0x95},
                 .sig1 = {0x59, 0x27},
                 .area_size = 0x40000,
                 .progress_divisor = 5.8,
                 .rom_code = Rom_Code_Form::Block_Only,
                 .length = Download_Length::Rom_Code_Fixed,
                 .chunk_length = 1024,
                 .buffer_size = 1024,
                 .resets_on_refusal = true,
                 .runs_flash_reg = true,
                 .early_step = true,
                 .erase_pause_us = 0,
                 .log = Download_Log::Program_Address},
};

Extension_Unit_SPCA2650_Protocol::Extension_Unit_SPCA2650_Protocol(Extension_Unit_Base_Class* pextunit)
    : ChipProtocol(pextunit, SPCA2650_Profile)
{
}

// Used by the SPCA2282 to reuse this class under its renamed profile.
Extension_Unit_SPCA2650_Protocol::Extension_Unit_SPCA2650_Protocol(Extension_Unit_Base_Class* pextunit,
                                                                   const ChipProtocolProfile& profile)
    : ChipProtocol(pextunit, profile)
{
}

Extension_Unit_SPCA2650_Protocol::~Extension_Unit_SPCA2650_Protocol() = default;

// Returns Run_Chip_Probe's result for the seven-row probe on the given unit.
bool Extension_Unit_SPCA2650_Protocol::This_Is_Me(Extension_Unit_Base_Class* pextunit)
{
    return Run_Chip_Probe(Probe, pextunit);
}
