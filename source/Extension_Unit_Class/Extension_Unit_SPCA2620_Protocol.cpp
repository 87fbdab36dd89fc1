// The SPCA2620 ("KAV_QF_1"): ISP on unit 4, flash identified through selectors 7, 8 and 23,
// no flash status-register sequences.
#include "Extension_Unit_Class/Extension_Unit_SPCA2620_Protocol.h"

#include "Chip_Profile.h"
#include "Extension_Unit/XU_Types.h"
#include "Extension_Unit_Class/Chip_Probe.h"
#include "Flash_Status_Steps.h"

// The same piece indices, 15 and 14, as the SPCA2085, but held in this class's own array.
const uint8_t Extension_Unit_SPCA2620_Protocol::Allow_Read_Flash_Piece_index[2] = {15, 14};

namespace {

using Fun = IDENTIFY_CODE;

// Matches the SPCA2085's table except that the I2C write and read rows use passageway 3.
constexpr KAVR_Customer_Passageway Customer_Table[] = {
    {.id = Fun::F_I2C_W_id, .Passageway_index = 3, .Guid_index = 2, .TarFun = I2C_W},
    {.id = Fun::F_I2C_R_id, .Passageway_index = 3, .Guid_index = 2, .TarFun = I2C_R},
    {.id = Fun::F_DEBUG_id, .Passageway_index = 3, .Guid_index = 2, .TarFun = KAVR_DEBUG_2},
    {.id = Fun::F_UART_W_id, .Passageway_index = 1, .Guid_index = 2, .TarFun = UART_W},
    {.id = Fun::F_UART_R_id, .Passageway_index = 1, .Guid_index = 2, .TarFun = UART_R},
    {.id = Fun::F_CUSTOMER_UART, .Passageway_index = 2, .Guid_index = 2, .TarFun = Communication},
    {.id = Fun::F_QELN_AP, .Passageway_index = 3, .Guid_index = 2, .TarFun = QELN_AP},
};

// The sequence rows are value-initialized with no steps listed. The profile's read, write and
// download flags for running them are all false as well.
constexpr Flash_Reg_Table Flash_Reg = {
    .sequence = {},
    .traced = false,
};

// Differs from the SPCA2085 in three ways. Its length query stops the read mode first and skips
// the 0x2501 clear. It asks the chip for the read chunk size but not the write one. It sets
// target_get_len_checked, which no other profile here sets. Its download runs with early_step off,
// logs through Sector_Get_Len and expects sig1 bytes 0x26.
constexpr ChipProtocolProfile Class_Profile = {
    .model_name = "KAV_QF_1",
    .chip = Extension_Unit_Base_Class::SPCA2620,
    .isp_unit = 4,
    .templates = XU_Make_Request_Templates(4, 1024),
    .reset = {.writes = Block_Of(Reset_Six_Writes), .failure_code = XU_FAILED},
    .flash_id = Flash_Id_Form::Selectors,
    .pmc_runs_as_mx = false,
    .unknown_flash_code = XU_FLASH_UNKNOWN,
    .flash_reg = &Flash_Reg,
    .length_query = {.form = Length_Query_Form::Read_Mode_Stop_First, .clears_2501 = false, .fallback_length = 1024},
    .read_runs_flash_reg = false,
    .write_runs_flash_reg = false,
    .read_chunk = {.preset = 1024, .asked = true, .failed_query_ends = false, .failed_query_traced = false},
    .write_chunk = {.preset = 1024, .asked = false, .failed_query_ends = false, .failed_query_traced = false},
    .target_get_len_checked = true,
    .target_pause_us = 0,
    .Allow_Read_Flash_Piece_index = Extension_Unit_SPCA2620_Protocol::Allow_Read_Flash_Piece_index,
    .customer_piece_count = Count_Of(Extension_Unit_SPCA2620_Protocol::Allow_Read_Flash_Piece_index),
    .exid_piece = 13,
    .exid_offset = 0xE00,
    .customer_table = Customer_Table,
    .customer_table_size = Count_Of(Customer_Table),
    .download = {.sig_offset = 0,
                 .sig0 = {0x89, 0x89},
                 .sig1 = {0x26, 0x26},
                 .area_size = 0x10000,
                 .progress_divisor = 1.47,
                 .rom_code = Rom_Code_Form::Block_Then_Reset,
                 .length = Download_Length::Asked,
                 .chunk_length = 0,
                 .buffer_size = 4096,
                 .resets_on_refusal = false,
                 .runs_flash_reg = false,
                 .early_step = false,
                 .erase_pause_us = 0,
                 .log = Download_Log::Sector_Get_Len},
};

// Three rows naming the SPCA2085, SPCA2620 and SPCA2092, each with kAnyValue in both other
// columns. Unlike the SPCA2085's probe, this table has no SPCA2650 row.
constexpr Chip_Probe_Row Probe_Rows[] = {
    {.a = 0xC9, .b = kAnyValue, .c = kAnyValue, .chip = Chip_Enum::SPCA2085},
    {.a = 0xD2, .b = kAnyValue, .c = kAnyValue, .chip = Chip_Enum::SPCA2620},
    {.a = 0xC5, .b = kAnyValue, .c = kAnyValue, .chip = Chip_Enum::SPCA2092},
};
// Reads one register on unit 4 with preset 0xFE and no value logging, where the SPCA2085's probe
// reads three and logs them.
constexpr Chip_Probe Probe = {.unit = 4,
                              .register_count = 1,
                              .preset = 0xFE,
                              .logs_values = false,
                              .rows = Probe_Rows,
                              .row_count = Count_Of(Probe_Rows)};

}  // namespace

// Binds the class to this file's Class_Profile.
Extension_Unit_SPCA2620_Protocol::Extension_Unit_SPCA2620_Protocol(Extension_Unit_Base_Class* pextunit)
    : ChipProtocol(pextunit, Class_Profile)
{
}

Extension_Unit_SPCA2620_Protocol::~Extension_Unit_SPCA2620_Protocol() = default;

// Returns Run_Chip_Probe's result for this probe on the given unit.
bool Extension_Unit_SPCA2620_Protocol::This_Is_Me(Extension_Unit_Base_Class* pextunit)
{
    return Run_Chip_Probe(Probe, pextunit);
}
