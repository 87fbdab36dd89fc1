// The SPCA2281 ("KAV_QE_1"): ISP on unit 3, flash reached through the byte port; status
// sequences before piece reads only.
#include "Extension_Unit_Class/Extension_Unit_SPCA2281_Protocol.h"

#include "Chip_Profile.h"
#include "Extension_Unit/XU_Types.h"
#include "Extension_Unit_Class/Chip_Probe.h"
#include "Flash_Status_Steps.h"

// Pieces 13 and 12 are the ones the profile lists as customer-readable. The count of 2 comes from
// the array through Count_Of, so adding an index also raises customer_piece_count.
const uint8_t Extension_Unit_SPCA2281_Protocol::Allow_Read_Flash_Piece_index[2] = {13, 12};

namespace {

using Fun = IDENTIFY_CODE;

// Eight rows, all on GUID index 3. Unlike the SPCA2085's table, this one adds an F_KAVR_CUSTOMER
// row on passageway 28, and its debug and QELN_AP rows sit on passageway 1.
constexpr KAVR_Customer_Passageway Customer_Table[] = {
    {.id = Fun::F_I2C_W_id, .Passageway_index = 1, .Guid_index = 3, .TarFun = I2C_W},
    {.id = Fun::F_I2C_R_id, .Passageway_index = 1, .Guid_index = 3, .TarFun = I2C_R},
    {.id = Fun::F_DEBUG_id, .Passageway_index = 1, .Guid_index = 3, .TarFun = KAVR_DEBUG_2},
    {.id = Fun::F_UART_W_id, .Passageway_index = 1, .Guid_index = 3, .TarFun = UART_W},
    {.id = Fun::F_UART_R_id, .Passageway_index = 1, .Guid_index = 3, .TarFun = UART_R},
    {.id = Fun::F_CUSTOMER_UART, .Passageway_index = 2, .Guid_index = 3, .TarFun = Communication},
    {.id = Fun::F_QELN_AP, .Passageway_index = 1, .Guid_index = 3, .TarFun = QELN_AP},
    {.id = Fun::F_KAVR_CUSTOMER, .Passageway_index = 28, .Guid_index = 3, .TarFun = KAVR_CUSTOMER},
};

// Columns: SF_PMC, SF_SST, SF_MX, SF_EON, SF_AMIC, SF_MX32. The write row is the class's
// Write_Flash_Reg, which no piece write or download runs. The read side for SF_MX and
// SF_MX32 sends nothing: the piece read that runs it needs the flash's contents and status
// left as they are.
constexpr Flash_Reg_Table Flash_Reg = {
    .sequence =
        {
            /* read     */ {Identification, Protect, No_Steps, No_Steps, No_Steps, No_Steps},
            /* write    */ {Unprotect_Write_Enable, Unprotect_Status_Enable, Unprotect_Write_Enable, No_Steps,
                            No_Steps, Unprotect_Write_Enable},
            /* download */ {No_Steps, No_Steps, No_Steps, No_Steps, No_Steps, No_Steps},
        },
    .traced = true,
};

// The one row names this chip for 0xA8, with kAnyValue in both other columns. The SPCA2650's probe
// table also maps 0xA8 to this chip.
constexpr Chip_Probe_Row Probe_Rows[] = {
    {.a = 0xA8, .b = kAnyValue, .c = kAnyValue, .chip = Chip_Enum::SPCA2281},
};
// Unlike the unit 4 chips, this probe runs on unit 3, the same unit as isp_unit and the request
// templates. It reads one register, with preset 0x00 and no value logging.
constexpr Chip_Probe Probe = {.unit = 3,
                              .register_count = 1,
                              .preset = 0x00,
                              .logs_values = false,
                              .rows = Probe_Rows,
                              .row_count = Count_Of(Probe_Rows)};

// Kept private to this file, unlike the SPCA2085 and SPCA2650 profiles that other chips copy. It
// is the only profile here with 4096-byte request templates and chunk presets, and the only one
// whose chunk sizes are asked with failed queries traced. It also uses XU_FAILED rather than
// XU_FLASH_UNKNOWN for an unknown flash, and its download pauses 10000 µs after erasing. Only
// read_runs_flash_reg is set, so piece writes do not run Flash_Reg's write row.
constexpr ChipProtocolProfile Class_Profile = {
    .model_name = "KAV_QE_1",
    .chip = Extension_Unit_Base_Class::SPCA2281,
    .isp_unit = 3,
    .templates = XU_Make_Request_Templates(3, 4096),
    .reset = {.writes = Block_Of(Reset_Six_Writes), .failure_code = XU_FAILED},
    .flash_id = Flash_Id_Form::Byte_Port,
    .pmc_runs_as_mx = true,
    .unknown_flash_code = XU_FAILED,
    .flash_reg = &Flash_Reg,
    .length_query = {.form = Length_Query_Form::Read_Mode_All_Run, .clears_2501 = false, .fallback_length = 4096},
    .read_runs_flash_reg = true,
    .write_runs_flash_reg = false,
    .read_chunk = {.preset = 4096, .asked = true, .failed_query_ends = false, .failed_query_traced = true},
    .write_chunk = {.preset = 4096, .asked = true, .failed_query_ends = false, .failed_query_traced = true},
    .target_get_len_checked = false,
    .target_pause_us = 0,
    .Allow_Read_Flash_Piece_index = Extension_Unit_SPCA2281_Protocol::Allow_Read_Flash_Piece_index,
    .customer_piece_count = Count_Of(Extension_Unit_SPCA2281_Protocol::Allow_Read_Flash_Piece_index),
    .exid_piece = 6,
    .exid_offset = 0x316,
    .customer_table = Customer_Table,
    .customer_table_size = Count_Of(Customer_Table),
    .download = {.sig_offset = 0,
                 .sig0 = {0x89, 0x89},
                 .sig1 = {0x16, 0x16},
                 .area_size = 0x10000,
                 .progress_divisor = 0.52,
                 .rom_code = Rom_Code_Form::Reset_Only,
                 .length = Download_Length::Asked_Then_Fixed,
                 .chunk_length = 4096,
                 .buffer_size = 4096,
                 .resets_on_refusal = false,
                 .runs_flash_reg = false,
                 .early_step = true,
                 .erase_pause_us = 10000,
                 .log = Download_Log::Chunk_Index},
};

}  // namespace

// Binds the class to this file's Class_Profile.
Extension_Unit_SPCA2281_Protocol::Extension_Unit_SPCA2281_Protocol(Extension_Unit_Base_Class* pextunit)
    : ChipProtocol(pextunit, Class_Profile)
{
}

Extension_Unit_SPCA2281_Protocol::~Extension_Unit_SPCA2281_Protocol() = default;

// Returns Run_Chip_Probe's result for the unit 3 probe above on the given unit.
bool Extension_Unit_SPCA2281_Protocol::This_Is_Me(Extension_Unit_Base_Class* pextunit)
{
    return Run_Chip_Probe(Probe, pextunit);
}
