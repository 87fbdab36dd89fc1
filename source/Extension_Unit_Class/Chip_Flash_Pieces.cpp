// 4 KB flash pieces through the memory selectors, customer pieces and the extended ID.
#include "Extension_Unit_Class/Chip_Protocol.h"

#include <cstring>

#include "Chip_Profile.h"
#include "Flash_Selectors.h"
#include "Extension_Unit/Little_Endian.h"
#include "Extension_Unit/XU_Platform.h"
#include "Extension_Unit/Library_Log.h"
#include "Extension_Unit/XU_Types.h"

namespace {
// The extended ID is this many bytes, taken at the profile's exid_offset inside its exid_piece.
constexpr size_t kExidSize = 16;
}  // namespace

// Gets the chunk length for memory transfers from the ISP unit in one of two forms. The twice form
// runs two get requests and takes the second answer. The other forms run three requests, with the
// flash's read-ID command as the second one's data. Frame_Data_Length is left untouched whenever
// the function returns early.
int32_t ChipProtocol::Get_Flash_Length_Mes(uint16_t& Frame_Data_Length)
{
    ExtUnit* unit = Isp_Unit();
    if (unit == nullptr)
        return XU_TRANSFER_FAILED;
    const ChipProtocolProfile& chip = Profile();
    const Length_Query& query = chip.length_query;
    if (query.form == Length_Query_Form::Twice_Get_Len) {
        _Windows_UVC_XU_control_ records[2] = {chip.templates.Windows_GET_Piece_Mes_Length_2650[0],
                                               chip.templates.Windows_GET_Piece_Mes_Length_2650[1]};
        for (_Windows_UVC_XU_control_& record : records)
            if (unit->EXT_UNIT_IO(&record) != 0)
                return XU_TRANSFER_FAILED;
        // Only the low 16 bits of the second record's u_rev are used; the first record's answer is
        // ignored.
        Frame_Data_Length = static_cast<uint16_t>(records[1].u_rev & 0xFFFF);
        return XU_OK;
    }

    if (query.clears_2501)
        Write_ISP_Register(0x2501, 0);
    _Windows_UVC_XU_control_ records[3] = {chip.templates.Windows_GET_Piece_Mes_Length[0],
                                           chip.templates.Windows_GET_Piece_Mes_Length[1],
                                           chip.templates.Windows_GET_Piece_Mes_Length[2]};
    // SF_Command_Set is filled by Read_Flash_type, so this byte depends on the flash type read
    // before this call.
    uint8_t read_mode = SF_Command_Set.SF_ReadId;
    records[1].p_data = &read_mode;
    const bool stop_first = query.form == Length_Query_Form::Read_Mode_Stop_First;
    bool failed = false;
    // Outside the stop-first form a failure does not stop the loop: all three requests are still
    // sent and the failure is reported at the end.
    for (size_t i = 0; i < 3; ++i) {
        const bool ok = unit->EXT_UNIT_IO(&records[i]) == 0;
        if (ok)
            continue;
        failed = true;
        if (stop_first)
            return XU_TRANSFER_FAILED;
        // Only a failure of the third request, whose answer is the length, puts the profile's
        // fallback length in its place.
        if (i == 2)
            records[2].u_rev = query.fallback_length;
    }
    // For example, a failed third request with fallback_length 512 still sets the length to 512,
    // but the function returns XU_TRANSFER_FAILED.
    Frame_Data_Length = static_cast<uint16_t>(records[2].u_rev & 0xFFFF);
    return failed ? XU_TRANSFER_FAILED : XU_OK;
}

// Starts from the rule's preset and asks the chip only when the rule says so. A failed query ends
// the call only with failed_query_ends; otherwise the length is what Get_Flash_Length_Mes left,
// the preset or the fallback.
int32_t ChipProtocol::Piece_Chunk_Length(const Chunk_Rule& rule, uint16_t& length)
{
    length = rule.preset;
    if (rule.asked && Get_Flash_Length_Mes(length) != 0) {
        if (rule.failed_query_traced)
            XU_LOG_TRACE("Get_Flash_Length_Mes");
        if (rule.failed_query_ends)
            return XU_TRANSFER_FAILED;
    }
    return XU_OK;
}

// For example, piece 3 with length 512 reads 8 chunks, and the third chunk is addressed at 3 ×
// 4096 + 2 × 512 = 13312.
int32_t ChipProtocol::Read_Chunks(uint16_t index_piece, uint8_t* buffer, uint16_t length)
{
    // 0 would divide by zero and above 4096 no chunk fits the caller's buffer. A length that
    // does not divide 4096 moves the whole chunks that fit; the tail stays as it was.
    if (length == 0 || length > kPieceSize)
        return XU_TRANSFER_FAILED;
    const uint32_t base = static_cast<uint32_t>(index_piece) * kPieceSize;
    const uint32_t chunks = kPieceSize / length;
    for (uint32_t i = 0; i < chunks; ++i) {
        const uint32_t offset = i * length;
        uint8_t address[4];
        Put_Little_Endian(address, base + offset);
        if (Selector_Write(SEL_MEM_INDEX, address, 4) != 0 || Selector_Read(SEL_MEM_DATA, buffer + offset, length) != 0)
            return XU_TRANSFER_FAILED;
    }
    return XU_OK;
}

// Assumes length is nonzero and divides kPieceSize; Write_ISP_Mem_Piece checks the length with
// Chunk_Length_Usable before calling.
int32_t ChipProtocol::Write_Chunks(uint16_t index_piece, const uint8_t* buffer, uint16_t length)
{
    const uint32_t base = static_cast<uint32_t>(index_piece) * kPieceSize;
    for (uint32_t offset = 0; offset < kPieceSize; offset += length) {
        uint8_t address[4];
        Put_Little_Endian(address, base + offset);
        if (Selector_Write(SEL_MEM_INDEX, address, 4) != 0 ||
            Selector_Write(SEL_MEM_DATA, buffer + offset, length) != 0)
            return XU_TRANSFER_FAILED;
        // Each chunk gets kChunkPauseUs before the next address is sent.
        XU_Current_Platform().Usleep(kChunkPauseUs);
    }
    return XU_OK;
}

// Read_Flash_Reg, when the profile asks for it, and Set_Flash_type both run before the length
// query, so the flash command table is loaded before any data moves.
int32_t ChipProtocol::Read_ISP_Mem_Piece(uint16_t index_piece, uint8_t* read_buff)
{
    XU_LOG_TRACE("Read_ISP_Mem_Piece");
    if (read_buff == nullptr)
        return XU_FAILED;
    const ChipProtocolProfile& chip = Profile();
    if (chip.read_runs_flash_reg)
        Read_Flash_Reg();
    if (const int32_t refused = Set_Flash_type(false); refused != 0)
        return refused;
    uint16_t length = 0;
    if (const int32_t refused = Piece_Chunk_Length(chip.read_chunk, length); refused != 0)
        return refused;
    return Read_Chunks(index_piece, read_buff, length);
}

int32_t ChipProtocol::Write_ISP_Mem_Piece(uint16_t index_piece, uint8_t* read_buff)
{
    XU_LOG_TRACE("Write_ISP_Mem_Piece");
    if (read_buff == nullptr)
        return XU_FAILED;
    const ChipProtocolProfile& chip = Profile();
    if (chip.write_runs_flash_reg)
        Write_Flash_Reg();
    if (const int32_t refused = Set_Flash_type(false); refused != 0)
        return refused;
    // Settled before the piece target, which erases the sector: a length that cannot move
    // the whole piece would leave part of it erased and unwritten behind a success.
    uint16_t length = 0;
    if (const int32_t refused = Piece_Chunk_Length(chip.write_chunk, length); refused != 0)
        return refused;
    if (!Chunk_Length_Usable(length))
        return XU_TRANSFER_FAILED;

    uint8_t target[4];
    Put_Little_Endian(target, static_cast<uint32_t>(index_piece) * kPieceSize);
    // Erases the piece's sector at byte address index_piece × kPieceSize; the profile decides
    // whether the request's get-length is checked.
    const int32_t targeted = Selector_Write(SEL_PIECE_TAR_INDEX, target, 4, chip.target_get_len_checked);
    // The pause is taken even when the target write failed, before the failure is reported.
    if (chip.target_pause_us != 0)
        XU_Current_Platform().Usleep(chip.target_pause_us);
    if (targeted != 0)
        return XU_TRANSFER_FAILED;
    return Write_Chunks(index_piece, read_buff, length);
}

// index counts customer pieces, not flash pieces: customer_pieces maps it to the flash piece
// number. Without the permission, or with index beyond customer_piece_count, nothing is sent.
int32_t ChipProtocol::Read_Flash_Piece(uint16_t index, uint8_t* Read_buff)
{
    if (!Permission_id.Is_Support_Customer_Flash_RW() || index >= Profile().customer_piece_count)
        return XU_NOT_SUPPORTED;
    return Read_ISP_Mem_Piece(Profile().customer_pieces[index], Read_buff);
}

int32_t ChipProtocol::Write_Flash_Piece(uint16_t index, uint8_t* Write_buff)
{
    if (!Permission_id.Is_Support_Customer_Flash_RW() || index >= Profile().customer_piece_count)
        return XU_NOT_SUPPORTED;
    return Write_ISP_Mem_Piece(Profile().customer_pieces[index], Write_buff);
}

int32_t ChipProtocol::Read_Exid(uint8_t* val)
{
    if (!Permission_id.Is_Support_Customer_EXID_RW())
        return XU_NOT_SUPPORTED;
    if (val == nullptr)
        return XU_FAILED;
    uint8_t piece[kPieceSize] = {};
    // val receives the 16 bytes whatever the read returned, so callers must check the result
    // before using them.
    const int32_t result = Read_ISP_Mem_Piece(Profile().exid_piece, piece);
    std::memcpy(val, piece + Profile().exid_offset, kExidSize);
    return result;
}

int32_t ChipProtocol::Write_Exid(uint8_t* val)
{
    if (!Permission_id.Is_Support_Customer_EXID_RW())
        return XU_NOT_SUPPORTED;
    if (val == nullptr)
        return XU_FAILED;
    uint8_t piece[kPieceSize] = {};
    // The rest of the piece lies in the firmware area: writing back what was not read
    // would put zeros over firmware.
    if (const int32_t read = Read_ISP_Mem_Piece(Profile().exid_piece, piece); read != 0)
        return read;
    // Only the 16 bytes at exid_offset change; the rest of the piece is written back as it was
    // read.
    std::memcpy(piece + Profile().exid_offset, val, kExidSize);
    return Write_ISP_Mem_Piece(Profile().exid_piece, piece);
}
