#ifndef XU_CAMERA_SERIAL_FLASH_COMMAND_H
#define XU_CAMERA_SERIAL_FLASH_COMMAND_H

#include <cstdint>

// One serial-flash family's command set as the ISP's flash command table takes it:
// twelve opcodes (0xFF = no such command), the read mode and the family number.
typedef struct SerialFlashCommand {
    uint8_t SF_Read;
    uint8_t SF_FastRead;
    uint8_t SF_RDSR;
    uint8_t SF_WREN;
    uint8_t SF_WRDI;
    uint8_t SF_SectorErase;
    uint8_t SF_BlockErase;
    uint8_t SF_ChipErase;
    uint8_t SF_Program;
    uint8_t SF_AAIProgram;
    uint8_t SF_EWSR;
    uint8_t SF_WRSR;
    uint8_t SF_ReadId;
    uint8_t SF_TYPE;
} Serial_Flash_Command;

static_assert(sizeof(Serial_Flash_Command) == 14, "the command set is fourteen bytes");

#endif
