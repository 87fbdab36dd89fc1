// Serial-flash identification, family decision and the ISP's flash command table.
#include "Extension_Unit_Class/Chip_Protocol.h"

#include "Chip_Profile.h"
#include "Extension_Unit/Library_Log.h"
#include "Extension_Unit/XU_Types.h"

const char Serial_Flash_Type_Name[7][256] = {"SF_PMC", "SF_SST", "SF_MX", "SF_EON", "SF_AMIC", "SF_MX32", "SF_UNKNOW"};

namespace {
// Identification commands of variant A, one answer word each.
constexpr uint8_t kIdentifyCommands[3] = {0x9F, 0x90, 0xAB};
constexpr uint16_t kFlashIdSelector = 23;

// Transfer engine: 0x9F out, three bytes back, then the start and its status read.
constexpr Register_Step Engine_Identify[] = {
    W(0x2C25, 0x10), W(0x2C24, 0x9F), W(0x2C26, 0x03), W(0x2C27, 0x00), W(0x2C2A, 0x00), W(0x2C25, 0x01), R(0x2C25),
};
// Byte port: 0x04 out before the flash is selected, then 0x9F; bytes come back through
// 0x2023 and 0x2024 with 0x2021 read after each.
constexpr Register_Step Port_Identify_Lead[] = {
    W(0x2020, 0x80), W(0x2022, 0x04), R(0x2021), W(0x2025, 0x00), W(0x2022, 0x9F),
};
constexpr Register_Step Port_Release[] = {W(0x2025, 0x02)};

// Loads slot `slot` of the ISP's flash command table with `command`: four single transfers
// from a copy of the class's template, results not looked at.
void Load_Command_Slot(ExtUnit* unit, const XU_Request_Templates& templates, uint8_t slot, uint8_t command)
{
    _Windows_UVC_XU_control_ records[4];
    for (size_t i = 0; i < 4; ++i)
        records[i] = templates.Windows_SET_Flash_Type[i];
    records[1].p_data = &slot;
    records[3].p_data = &command;
    for (_Windows_UVC_XU_control_& record : records)
        unit->EXT_UNIT_IO(&record);
}
}  // namespace

void ChipProtocol::Read_Flash_Id_Words(uint32_t words[3])
{
    ExtUnit* unit = Isp_Unit();
    for (size_t k = 0; k < 3; ++k) {
        words[k] = 0;
        if (unit == nullptr)
            continue;
        Load_Command_Slot(unit, Profile().templates, SF_IDENTIFY_SLOT, kIdentifyCommands[k]);
        uint8_t answer[3] = {0, 0, 0};
        _Windows_UVC_XU_control_ get_len = XU_Get_Len(kFlashIdSelector, Profile().isp_unit, 3);
        _Windows_UVC_XU_control_ get_cur = XU_Get_Cur(kFlashIdSelector, Profile().isp_unit, 3);
        get_cur.p_data = answer;
        unit->EXT_UNIT_IO(&get_len);
        unit->EXT_UNIT_IO(&get_cur);
        words[k] = static_cast<uint32_t>(answer[0]) | (static_cast<uint32_t>(answer[1]) << 8) |
                   (static_cast<uint32_t>(answer[2]) << 16);
    }
}

// A byte whose register read failed counts as 0, as do the bytes the transfer engine does
// not read (D3 to D5).
void ChipProtocol::Read_Flash_Id_Bytes(uint8_t bytes[6])
{
    for (size_t i = 0; i < 6; ++i)
        bytes[i] = 0;
    if (Profile().flash_id == Flash_Id_Form::Transfer_Engine) {
        Run_Steps(Block_Of(Engine_Identify), false);
        for (size_t i = 0; i < 3; ++i)
            Read_ISP_Register(0x2C24, &bytes[i]);
        return;
    }
    // The byte port's answer is read twice in a row; the second run decides.
    for (int run = 0; run < 2; ++run) {
        Run_Steps(Block_Of(Port_Identify_Lead), false);
        for (size_t round = 0; round < 3; ++round) {
            uint8_t scratch = 0;
            bytes[2 * round] = 0;
            bytes[2 * round + 1] = 0;
            Read_ISP_Register(0x2023, &bytes[2 * round]);
            Read_ISP_Register(0x2021, &scratch);
            Read_ISP_Register(0x2024, &bytes[2 * round + 1]);
            Read_ISP_Register(0x2021, &scratch);
        }
        Run_Steps(Block_Of(Port_Release), false);
    }
}

Serial_Flash_Command ChipProtocol::Read_Flash_type(uint8_t* pSF_type)
{
    Serial_Flash_Command found{};
    Serial_Flash_Type family;
    if (Profile().flash_id == Flash_Id_Form::Selectors) {
        uint32_t words[3];
        Read_Flash_Id_Words(words);
        family = Get_Serial_Flash_TYPE_Add(words, found);
    } else {
        uint8_t bytes[6];
        Read_Flash_Id_Bytes(bytes);
        family = Get_Serial_Flash_TYPE_Add(bytes, found);
    }
    SF_Command = found;
    SF_Command_Set = (Profile().pmc_runs_as_mx && family == SF_PMC) ? SF_MX_CMD : found;
    // Normal operation never offers the flash a chip erase.
    SF_Command_Set.SF_ChipErase = 0xFF;
    Log_Keyed("Put_Serial_Flash_Type_Name(SF_Type)", "Get_Flash_Type= %s \r\n", Put_Serial_Flash_Type_Name(family));
    if (pSF_type != nullptr)
        *pSF_type = static_cast<uint8_t>(family);
    return SF_Command;
}

int32_t ChipProtocol::Read_Flash_type()
{
    if (Profile().flash_id == Flash_Id_Form::Selectors) {
        uint32_t words[3];
        Read_Flash_Id_Words(words);
        return SF_Cmd_Cmp_Add(words);
    }
    uint8_t bytes[6];
    Read_Flash_Id_Bytes(bytes);
    return SF_Cmd_Cmp_Add(bytes);
}

int32_t ChipProtocol::Set_Flash_type(bool ReSet)
{
    XU_LOG_TRACE("Set_Flash_type");
    ExtUnit* unit = Isp_Unit();
    if (SF_Command.SF_TYPE == SF_UNKNOW) {
        XU_LOG_TRACE("Set_Flash_type");
        return Profile().unknown_flash_code;
    }
    if (unit == nullptr)
        return XU_FAILED;
    const Serial_Flash_Command& sent = ReSet ? SF_Command : SF_Command_Set;
    for (uint8_t slot = 1; slot <= SF_COMMAND_SLOTS; ++slot)
        Load_Command_Slot(unit, Profile().templates, slot, SF_Command_Slot(sent, slot));
    XU_LOG_TRACE("Set_Flash_type");
    return XU_OK;
}
