// The flash status-register sequences: the profile's step list for the object's flash
// family, 5 ms after every step; nothing is reported.
#include "Extension_Unit_Class/Chip_Protocol.h"

#include "Chip_Profile.h"
#include "Extension_Unit/Library_Log.h"
#include "Extension_Unit/XU_Types.h"

int32_t ChipProtocol::Run_Flash_Reg(uint8_t operation, const char* name)
{
    const Flash_Reg_Table& table = *Profile().flash_reg;
    if (table.traced)
        XU_LOG_TRACE(name);
    const uint8_t family = SF_Command.SF_TYPE;
    if (family < FLASH_REG_FAMILIES)
        Run_Steps(table.sequence[operation][family], true);
    if (table.traced)
        XU_LOG_TRACE(name);
    return XU_OK;
}

int32_t ChipProtocol::Read_Flash_Reg()
{
    return Run_Flash_Reg(Flash_Reg_Read, "Read_Flash_Reg");
}

int32_t ChipProtocol::Write_Flash_Reg()
{
    return Run_Flash_Reg(Flash_Reg_Write, "Write_Flash_Reg");
}

int32_t ChipProtocol::DownLoad_Flash_Reg()
{
    return Run_Flash_Reg(Flash_Reg_Download, "DownLoad_Flash_Reg");
}
