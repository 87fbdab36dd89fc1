#ifndef XU_CAMERA_CHIP_PROFILE_H
#define XU_CAMERA_CHIP_PROFILE_H

#include <cstddef>
#include <cstdint>

#include "Extension_Unit/Extension_Unit_Request.h"
#include "Extension_Unit_Class/Serial_Flash_Command.h"
#include "Extension_Unit_Class/KAVR_Extension_Unit_Oper.h"
#include "Extension_Unit_Integrate/Extension_Unit_Base_Class.h"

// Everything that sets one chip protocol class apart, as read-only data. ChipProtocol is
// the one mechanism; each named class binds one of the profiles at the bottom of this file.

// ---- Register step lists: W a,v / R a, run through the object's own register access.
enum class Step_Kind : uint8_t { Write, Read };

struct Register_Step {
    Step_Kind kind;
    uint16_t address;
    uint8_t value;  // written value; unused for reads
};

constexpr Register_Step W(uint16_t address, uint8_t value) { return {Step_Kind::Write, address, value}; }
constexpr Register_Step R(uint16_t address) { return {Step_Kind::Read, address, 0}; }

// A run of consecutive steps.
struct Step_Block {
    const Register_Step* steps;
    size_t count;
};
template <size_t N>
constexpr Step_Block Block_Of(const Register_Step (&steps)[N])
{
    return {steps, N};
}

// A sequence: blocks sent back to back. No blocks: the sequence sends nothing.
struct Step_Sequence {
    const Step_Block* blocks;
    size_t count;
};
template <size_t N>
constexpr Step_Sequence Sequence_Of(const Step_Block (&blocks)[N])
{
    return {blocks, N};
}
constexpr Step_Sequence No_Steps{nullptr, 0};

// ---- Flash status-register sequences: one per operation and flash family (0 to 5); a
// family at or above SF_UNKNOW sends nothing.
enum Flash_Reg_Operation : uint8_t {
    Flash_Reg_Read = 0,      // before a piece read
    Flash_Reg_Write = 1,     // before a piece write
    Flash_Reg_Download = 2,  // once at the start of a download
};
constexpr size_t FLASH_REG_OPERATIONS = 3;
constexpr size_t FLASH_REG_FAMILIES = 6;

struct Flash_Reg_Table {
    Step_Sequence sequence[FLASH_REG_OPERATIONS][FLASH_REG_FAMILIES];
    bool traced;  // trace line naming the operation on entry and before returning
};

// ---- Reset: a write list; the first failed write ends it with failure_code.
struct Reset_Form {
    Step_Block writes;
    int32_t failure_code;
};

// ---- Flash identification.
enum class Flash_Id_Form : uint8_t {
    Selectors,       // variant A: commands 0x9F, 0x90, 0xAB through selectors 7, 8, 23
    Transfer_Engine, // variant B through ISP registers 0x2C24..0x2C2A (D0..D2 only)
    Byte_Port,       // variant B through ISP registers 0x2020..0x2025, run twice
};

// ---- Chunk-length query (Get_Flash_Length_Mes).
enum class Length_Query_Form : uint8_t {
    Read_Mode_Stop_First,  // read mode on 16, GET_LEN of 15; the first failure ends it
    Read_Mode_All_Run,     // the same three transfers always run; the answer or the fallback is stored
    Twice_Get_Len,         // GET_LEN of 15 twice; the first failure ends it
};

struct Length_Query {
    Length_Query_Form form;
    bool clears_2501;          // ISP register 0x2501 := 0 first (result not looked at)
    uint16_t fallback_length;  // All_Run: the value stored when the GET_LEN of 15 fails
};

// How a piece operation comes by its chunk length.
struct Chunk_Rule {
    uint16_t preset;           // length before (or without) the query
    bool asked;                // runs Get_Flash_Length_Mes
    bool failed_query_ends;    // a failed query ends the operation with -3 before anything is erased
    bool failed_query_traced;  // a failed query writes a trace line
};

// ---- Download facts (firmware download and ROM-code switch).

// What Set_Rom_Code sends after the signature test.
enum class Rom_Code_Form : uint8_t {
    Block_Then_Reset,  // command set, length query, ROM-code block, 10 ms, reset
    Block_Only,        // command set, ROM-code block, 10 ms; the chip keeps running
    Reset_Only,        // only the reset
};

// How the download comes by its chunk length after the command set.
enum class Download_Length : uint8_t {
    Asked,             // Get_Flash_Length_Mes; a failed query ends the download with -3
    Asked_Then_Fixed,  // the query runs, its answer is replaced by chunk_length
    Rom_Code_Fixed,    // the class's own Set_Rom_Code runs (result not looked at); chunk_length
};

// The keyed line a download writes to the library log, if any.
enum class Download_Log : uint8_t {
    None,
    Sector_Get_Len,    // "return_": the GET_LEN result of each erased sector
    Program_Address,   // "i_control": the address write of each programmed chunk but chunk 0
    Chunk_Index,       // "index": the chunk number after each read-back
};

struct Download_Facts {
    // Image signature: byte at offset sig_offset must be one of sig0[0..1], the next one of
    // sig1[0..1] (both entries equal when only one value is allowed).
    uint32_t sig_offset;
    uint8_t sig0[2];
    uint8_t sig1[2];
    uint32_t area_size;        // flash range erased and written from address 0
    double progress_divisor;   // steps per percent; fixed, whatever chunk length the device gives
    Rom_Code_Form rom_code;
    Download_Length length;
    uint16_t chunk_length;     // the fixed forms' chunk length
    uint16_t buffer_size;      // the send and read-back buffers
    bool resets_on_refusal;    // the download resets the chip before refusing an image
    bool runs_flash_reg;       // DownLoad_Flash_Reg before the command set
    bool early_step;           // a progress step before the command set (after DownLoad_Flash_Reg)
    uint32_t erase_pause_us;   // pause after each erased sector
    Download_Log log;
};

struct ChipProtocolProfile {
    const char* model_name;                // This_is()
    Chip_Enum chip;                        // the chip kind this class drives
    uint8_t isp_unit;                      // 3 or 4
    XU_Request_Templates templates;        // the class's read-only request templates
    Reset_Form reset;
    Flash_Id_Form flash_id;
    // SPCA2281: an SF_PMC flash is driven in normal operation with the SF_MX set.
    bool pmc_runs_as_mx;
    int32_t unknown_flash_code;            // Set_Flash_type's refusal of SF_UNKNOW
    const Flash_Reg_Table* flash_reg;
    Length_Query length_query;
    bool read_runs_flash_reg;              // Read_Flash_Reg before every piece read
    bool write_runs_flash_reg;             // Write_Flash_Reg before every piece write
    Chunk_Rule read_chunk;
    Chunk_Rule write_chunk;
    bool target_get_len_checked;           // a failed GET_LEN of selector 13 ends a write
    uint32_t target_pause_us;              // pause after the piece target's SET_CUR
    const uint8_t* customer_pieces;        // Allow_Read_Flash_Piece_index
    size_t customer_piece_count;
    uint16_t exid_piece;
    uint16_t exid_offset;
    const KAVR_Customer_Passageway* customer_table;
    size_t customer_table_size;
    Download_Facts download;
};

extern const ChipProtocolProfile SPCA2620_Profile;
extern const ChipProtocolProfile SPCA2650_Profile;
extern const ChipProtocolProfile SPCA2282_Profile;
extern const ChipProtocolProfile SPCA2281_Profile;
extern const ChipProtocolProfile SPCA2085_Profile;
extern const ChipProtocolProfile SPCA2092_Profile;

// The flash status-register tables (Flash_Status_Sequences.cpp).
extern const Flash_Reg_Table SPCA2650_Flash_Reg;
extern const Flash_Reg_Table SPCA2281_Flash_Reg;
extern const Flash_Reg_Table SPCA2085_Flash_Reg;
extern const Flash_Reg_Table No_Flash_Reg;

#endif
