// Construction, ownership, names, identification and customer dispatch of the chip
// protocol classes, and the transfer helpers the flash operations share.
#include "Extension_Unit_Class/Chip_Protocol.h"

#include "Chip_Profile.h"
#include "Flash_Selectors.h"
#include "Extension_Unit/XU_Platform.h"
#include "Extension_Unit/Library_Log.h"
#include "Extension_Unit/XU_Types.h"

namespace {
// The pause the flash needs after every register step of a status-register sequence.
constexpr uint32_t kRegisterStepPauseUs = 5000;
// A preset no identification word can be mistaken for: a word that cannot be read counts
// as absent (all five odd leaves the identification undecoded).
constexpr uint16_t kUnreadWord = 0xFFFF;
}  // namespace

ChipProtocol::ChipProtocol(Extension_Unit_Base_Class* pextunit, const ChipProtocolProfile& chip_profile)
    : str_name(),
      pExtUnit(pextunit),
      // Until the flash-type detection runs, every flash operation is refused as for an
      // unknown flash rather than sent with an undefined command set.
      SF_Command(SF_Command_Of(SF_UNKNOW)),
      SF_Command_Set(SF_Command_Of(SF_UNKNOW)),
      Permission_id(),
      Id_List(),
      u_StepNum(0),
      f_Schedule(0.0f),
      profile(&chip_profile)
{
    str_name = profile->model_name;
    Id_List.assign(profile->customer_table, profile->customer_table + profile->customer_table_size);
}

ChipProtocol::~ChipProtocol()
{
    delete pExtUnit;
    pExtUnit = nullptr;
}

Extension_Unit_Base_Class* ChipProtocol::Remove_Bind()
{
    Extension_Unit_Base_Class* pair = pExtUnit;
    pExtUnit = nullptr;
    return pair;
}

const char* ChipProtocol::This_is()
{
    return str_name.c_str();
}

uint32_t ChipProtocol::Get_Customer()
{
    return Permission_id.u32_Customer_id;
}

int32_t ChipProtocol::Get_permission()
{
    uint16_t words[5] = {kUnreadWord, kUnreadWord, kUnreadWord, kUnreadWord, kUnreadWord};
    for (uint16_t i = 0; i < 5; ++i)
        Read_Sensor_Register(i, &words[i]);
    bool all_odd = true;
    for (uint16_t word : words)
        all_odd = all_odd && (word & 1) != 0;
    if (all_odd) {
        XU_LOG_TRACE("Get_Oper_Permission");
        return 255;
    }
    Permission_id.init(words[0], words[1], words[2], words[3], words[4]);
    Permission_id.Test();
    return 255;
}

void* ChipProtocol::KAVR_Customer_Protocol(uint16_t id, uint8_t* pdata, uint8_t len)
{
    if (pExtUnit == nullptr)
        return nullptr;
    return Run_Customer_Function(Id_List, &Permission_id, &pExtUnit->EXT_UNIT1, &pExtUnit->EXT_UNIT2, id, pdata,
                                 len);
}

ExtUnit* ChipProtocol::Isp_Unit()
{
    if (pExtUnit == nullptr)
        return nullptr;
    return profile->isp_unit == 3 ? &pExtUnit->EXT_UNIT1 : &pExtUnit->EXT_UNIT2;
}

int32_t ChipProtocol::Selector_Write(uint8_t selector, const uint8_t* data, uint16_t length, bool check_get_len)
{
    ExtUnit* unit = Isp_Unit();
    if (unit == nullptr)
        return XU_FAILED;
    _Windows_UVC_XU_control_ get_len = XU_Get_Len(selector, profile->isp_unit, length);
    _Windows_UVC_XU_control_ set_cur = XU_Set_Cur(selector, profile->isp_unit, length);
    set_cur.p_data = const_cast<uint8_t*>(data);  // SET_CUR only reads the buffer
    if (unit->EXT_UNIT_IO(&get_len) != 0 && check_get_len)
        return XU_FAILED;
    return unit->EXT_UNIT_IO(&set_cur) == 0 ? XU_OK : XU_FAILED;
}

int32_t ChipProtocol::Selector_Read(uint8_t selector, uint8_t* data, uint16_t length)
{
    ExtUnit* unit = Isp_Unit();
    if (unit == nullptr)
        return XU_FAILED;
    _Windows_UVC_XU_control_ get_len = XU_Get_Len(selector, profile->isp_unit, length);
    _Windows_UVC_XU_control_ get_cur = XU_Get_Cur(selector, profile->isp_unit, length);
    get_cur.p_data = data;
    const int32_t first = unit->EXT_UNIT_IO(&get_len);
    if (first != 0)
        return XU_FAILED;
    return unit->EXT_UNIT_IO(&get_cur) == 0 ? XU_OK : XU_FAILED;
}

int32_t ChipProtocol::Run_Steps(const Step_Block& block, bool paced)
{
    int32_t result = XU_OK;
    for (size_t i = 0; i < block.count; ++i) {
        const Register_Step& step = block.steps[i];
        uint8_t scratch = 0;
        const int32_t done = step.kind == Step_Kind::Write ? Write_ISP_Register(step.address, step.value)
                                                           : Read_ISP_Register(step.address, &scratch);
        if (done != 0)
            result = XU_FAILED;
        if (paced)
            XU_Current_Platform().Usleep(kRegisterStepPauseUs);
    }
    return result;
}

int32_t ChipProtocol::Run_Steps(const Step_Sequence& sequence, bool paced)
{
    int32_t result = XU_OK;
    for (size_t i = 0; i < sequence.count; ++i)
        if (Run_Steps(sequence.blocks[i], paced) != 0)
            result = XU_FAILED;
    return result;
}

bool ChipProtocol::Chunk_Length_Usable(uint16_t length)
{
    return length != 0 && length <= kPieceSize && kPieceSize % length == 0;
}
