#ifndef XU_CAMERA_SERIAL_FLASH_COMMAND_H
#define XU_CAMERA_SERIAL_FLASH_COMMAND_H

#include <cstddef>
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
    uint8_t SF_ReadId;  // read mode sent to the chunk-length query, not an opcode
    uint8_t SF_TYPE;    // a Serial_Flash_Type
} Serial_Flash_Command;

static_assert(sizeof(Serial_Flash_Command) == 14, "the command set is fourteen bytes");

// Number of opcodes of a command set that go to slots 1 to 12 of the ISP's command table.
constexpr uint8_t SF_COMMAND_SLOTS = 12;
// The slot of the ISP's command table that holds the flash identification command.
constexpr uint8_t SF_IDENTIFY_SLOT = 13;

enum Serial_Flash_Type : uint32_t {
    SF_PMC = 0,
    SF_SST = 1,
    SF_MX = 2,
    SF_EON = 3,
    SF_AMIC = 4,
    SF_MX32 = 5,
    SF_UNKNOW = 6,
};

//                                       Read  Fast  RDSR  WREN  WRDI  Sect  Blk   Chip  Prog  AAI   EWSR  WRSR  mode  family
constexpr Serial_Flash_Command SF_PMC_CMD = {0x03, 0x0B, 0x05, 0x06, 0x04, 0xD7, 0xD8, 0xC7, 0x02, 0xFF, 0xFF, 0x01, 0x00, 0x00};
constexpr Serial_Flash_Command SF_SST_CMD = {0x03, 0xFF, 0x05, 0x06, 0x04, 0x20, 0x52, 0x60, 0x02, 0xAF, 0x50, 0x01, 0x01, 0x01};
constexpr Serial_Flash_Command SF_MX_CMD = {0x03, 0x0B, 0x05, 0x06, 0x04, 0x20, 0xD8, 0xC7, 0x02, 0xFF, 0xFF, 0x01, 0x00, 0x02};
constexpr Serial_Flash_Command SF_EON_CMD = {0x03, 0x0B, 0x05, 0x06, 0x04, 0x20, 0xD8, 0xC7, 0x02, 0xFF, 0xFF, 0x01, 0x00, 0x03};
constexpr Serial_Flash_Command SF_AMIC_CMD = {0x03, 0x0B, 0x05, 0x06, 0x04, 0x20, 0xD8, 0xC7, 0x02, 0xFF, 0xFF, 0x01, 0x00, 0x04};
constexpr Serial_Flash_Command SF_MX32_CMD = {0x03, 0x0B, 0x05, 0x06, 0x04, 0x20, 0xD8, 0xC7, 0x02, 0xFF, 0xFF, 0x01, 0x02, 0x05};

// Byte i (1 to 12) of a command set: the opcode for slot i of the ISP's command table.
inline uint8_t SF_Command_Slot(const Serial_Flash_Command& cmd, uint8_t slot)
{
    return reinterpret_cast<const uint8_t*>(&cmd)[slot - 1];
}

extern const char Serial_Flash_Type_Name[7][256];

// Name of a family; "SF_UNKNOW" for a number outside the enumeration.
inline const char* Put_Serial_Flash_Type_Name(uint32_t SF_type)
{
    return Serial_Flash_Type_Name[SF_type < SF_UNKNOW ? SF_type : SF_UNKNOW];
}

// Flash part codes, as Read_Flash_type() reports them; 0 = not recognised.
enum Serial_Flash_Part : int32_t {
    SF_UNDEFINED = 0, SF_MX25L512, SF_GD25Q512, SF_FM25F005, SF_FM25F01, SF_MD25D512, SF_MD25D10,
    SF_MX25L1006E, SF_GT25F512, SF_PM25LQ512, SF_W25X05CL, SF_MK25D40, SF_ZB25D16, SF_MK25D16,
    SF_GD25D10B, SF_BY25Q512, SF_GD25D05, SF_IS25LQ040B, SF_IS25LQ512, SF_MX25V1006F, SF_W25X10CL,
    SF_MK25D80, SF_MK25D40BT, SF_T25S80XZ, SF_P25Q40H, SF_T25S80PW, SF_P25Q05H, SF_P25Q10H,
    SF_MX25L4006E, SF_PM25WQ080, SF_PM25LQ080, SF_GD25LQ128, SF_GD25LQ80, SF_W25Q80BW, SF_GD25Q16C,
    SF_GD25Q20C, SF_LE25U20AMB, SF_BG25Q40A, SF_GD25Q40C, SF_BH25D40A, SF_GD25D20C, SF_MX25L2006E,
    SF_MX25V2033FM1L, SF_P25Q21H, SF_FM25W04, SF_FM25Q04, SF_FM25W02, SF_MX25V2035F, SF_W25X40CLSNIG,
    SF_W25X20CLSNIG, SF_MX25U3235F, SF_XT25F01, SF_XT25F01C_D, SF_BH25D05, SF_BH25D10B, SF_MX25V8035F,
    SF_MX25L6406E, SF_FH25V08, SF_P25Q80H, SF_GD25Q80CTIG, SF_EN25Q80C, SF_MX25V4035F, SF_MX25L5121E,
    SF_MX25L1021E, SF_KH25L5121E, SF_KH25L1021E, SF_SST25VF512, SF_PM25LD512, SF_PM25LD256,
    SF_PM25LV512, SF_AT25F512B, SF_AT25SF041, SF_EN25F05, SF_EN25F40, SF_EN25F10A, SF_EN25F20A,
    SF_EN25Q40A, SF_AMICA25LS512,
};
static_assert(SF_W25X05CL == 10 && SF_MX25U3235F == 50 && SF_AT25F512B == 70 && SF_AMICA25LS512 == 77,
              "part codes are numbered as the device point stores them");

// ---- Variant A: three identification words read through the flash selectors, one per
// identification command 0x9F, 0x90, 0xAB; the flash's first answer byte is the low byte.

// One row of the variant A decision: word `word` of the identification equals `value`.
struct SF_Id_Word_Row {
    uint8_t word;
    uint32_t value;
    Serial_Flash_Part part;
    Serial_Flash_Type family;
};

// First matching row decides both the part code and the family; no row: part code 0, SF_MX
// (a flash that is not recognised is driven as an SF_MX flash).
constexpr SF_Id_Word_Row SF_Id_Word_Table[] = {
    {0, 0x1020C2, SF_MX25L512, SF_MX},      {0, 0x10409D, SF_PM25LQ512, SF_MX},
    {0, 0x1040C8, SF_GD25D05, SF_MX},       {0, 0x1131A1, SF_FM25F01, SF_MX},
    {0, 0x13301C, SF_EN25Q40A, SF_EON},     {0, 0x13409D, SF_IS25LQ040B, SF_MX},
    {0, 0x1340A1, SF_FM25Q04, SF_MX},       {0, 0x1340C8, SF_GD25Q40C, SF_MX},
    {0, 0x209D7F, SF_PM25LD512, SF_PMC},    {0, 0x01841F, SF_AT25SF041, SF_UNKNOW},
    {1, 0xBF48BF, SF_SST25VF512, SF_SST},   {1, 0xEF12EF, SF_W25X40CLSNIG, SF_MX},
    {2, 0x7F7B9D, SF_PM25LV512, SF_PMC},
};

inline const SF_Id_Word_Row* SF_Find_Id_Word_Row(const uint32_t* words)
{
    for (const SF_Id_Word_Row& row : SF_Id_Word_Table)
        if (words[row.word] == row.value)
            return &row;
    return nullptr;
}

// Part code of a variant A identification (three words).
inline int32_t SF_Cmd_Cmp_Add(const uint32_t* pSF_Cmd_Data)
{
    const SF_Id_Word_Row* row = SF_Find_Id_Word_Row(pSF_Cmd_Data);
    return row != nullptr ? row->part : SF_UNDEFINED;
}

// ---- Variant B: six identification bytes D0..D5 read through ISP registers.

// One rule of the variant B part-code decision. The rule decides when byte `key` equals
// `key_value` (and byte `key2` equals `key2_value` when key2 is not SF_NO_BYTE); it then
// gives sub_part[i] for the first i whose sub_value[i] byte `sub` holds, else 0. A rule
// without a second test (sub SF_NO_BYTE) gives sub_part[0].
constexpr uint8_t SF_NO_BYTE = 0xFF;

struct SF_Id_Byte_Rule {
    uint8_t key;
    uint8_t key_value;
    uint8_t key2;
    uint8_t key2_value;
    uint8_t sub;
    uint8_t sub_value[2];
    Serial_Flash_Part sub_part[2];
};

constexpr SF_Id_Byte_Rule SF_Id_Byte_Table[] = {
    {0, 0xA1, 1, 0x40, 2, {0x13, 0x13}, {SF_FM25Q04, SF_FM25Q04}},
    {0, 0xEF, 1, 0x30, 2, {0x13, 0x13}, {SF_W25X40CLSNIG, SF_W25X40CLSNIG}},
    {1, 0x1C, SF_NO_BYTE, 0, SF_NO_BYTE, {0, 0}, {SF_EN25Q40A, SF_EN25Q40A}},
    {1, 0xC8, SF_NO_BYTE, 0, 0, {0x10, 0x13}, {SF_GD25Q512, SF_GD25Q40C}},
    {1, 0xC2, SF_NO_BYTE, 0, SF_NO_BYTE, {0, 0}, {SF_MX25L512, SF_MX25L512}},
    {1, 0x7F, SF_NO_BYTE, 0, SF_NO_BYTE, {0, 0}, {SF_PM25LD512, SF_PM25LD512}},
    {1, 0xA1, SF_NO_BYTE, 0, SF_NO_BYTE, {0, 0}, {SF_FM25F01, SF_FM25F01}},
    {1, 0x9D, SF_NO_BYTE, 0, 5, {0x10, 0x13}, {SF_IS25LQ512, SF_IS25LQ040B}},
    {1, 0xEF, SF_NO_BYTE, 0, SF_NO_BYTE, {0, 0}, {SF_W25X40CLSNIG, SF_W25X40CLSNIG}},
    {0, 0xE0, SF_NO_BYTE, 0, 1, {0x40, 0x40}, {SF_BG25Q40A, SF_BG25Q40A}},
    {0, 0x1C, SF_NO_BYTE, 0, 1, {0x30, 0x31}, {SF_EN25Q40A, SF_EN25F20A}},
    {0, 0xC8, SF_NO_BYTE, 0, 1, {0x40, 0x40}, {SF_GD25Q40C, SF_GD25Q40C}},
};

// Part code of a variant B identification (six bytes).
inline int32_t SF_Cmd_Cmp_Add(const uint8_t* pSF_Cmd_Data)
{
    for (const SF_Id_Byte_Rule& rule : SF_Id_Byte_Table) {
        if (pSF_Cmd_Data[rule.key] != rule.key_value)
            continue;
        if (rule.key2 != SF_NO_BYTE && pSF_Cmd_Data[rule.key2] != rule.key2_value)
            continue;
        if (rule.sub == SF_NO_BYTE)
            return rule.sub_part[0];
        for (size_t i = 0; i < 2; ++i)
            if (pSF_Cmd_Data[rule.sub] == rule.sub_value[i])
                return rule.sub_part[i];
        return SF_UNDEFINED;
    }
    return SF_UNDEFINED;
}

// The command-set constant of a family; SF_UNKNOW has none and gets only its family byte.
inline Serial_Flash_Command SF_Command_Of(Serial_Flash_Type family)
{
    switch (family) {
    case SF_PMC: return SF_PMC_CMD;
    case SF_SST: return SF_SST_CMD;
    case SF_MX: return SF_MX_CMD;
    case SF_EON: return SF_EON_CMD;
    case SF_AMIC: return SF_AMIC_CMD;
    case SF_MX32: return SF_MX32_CMD;
    default: break;
    }
    // Nothing ever sends an unknown family's set (Set_Flash_type refuses it), so every
    // opcode says "no such command".
    Serial_Flash_Command unknown = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, SF_UNKNOW};
    return unknown;
}

// Family of a variant A identification; fills SF_Cmd with the family's command set.
inline Serial_Flash_Type Get_Serial_Flash_TYPE_Add(const uint32_t* pSF_Cmd_Data, Serial_Flash_Command& SF_Cmd)
{
    const SF_Id_Word_Row* row = SF_Find_Id_Word_Row(pSF_Cmd_Data);
    const Serial_Flash_Type family = row != nullptr ? row->family : SF_MX;
    SF_Cmd = SF_Command_Of(family);
    return family;
}

// Family of a variant B identification: SF_PMC when D1 is 0x7F, else SF_MX.
inline Serial_Flash_Type Get_Serial_Flash_TYPE_Add(const uint8_t* pSF_Cmd_Data, Serial_Flash_Command& SF_Cmd)
{
    const Serial_Flash_Type family = pSF_Cmd_Data[1] == 0x7F ? SF_PMC : SF_MX;
    SF_Cmd = SF_Command_Of(family);
    return family;
}

#endif
