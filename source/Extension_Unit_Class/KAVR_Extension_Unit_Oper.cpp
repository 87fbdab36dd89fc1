/*
 * Sends vendor commands to a camera's extension unit through ExtUnit put_Property and get_Property
 * calls: each operation writes a request, pauses where the camera needs time, then reads the reply
 * into the caller's buffer or a local packet. All operations share one signature, so
 * Run_Customer_Function can take one from a table row by id, after the IDENTIFY_CODE permission
 * lists that id, and send it to unit3 or unit4 by the row's Guid_index. A non-null return means
 * success. The two debug read-outs instead return the file-wide g_debug_text, which each call
 * empties and rebuilds, and debug records arrive in network byte order until DataCode converts
 * them.
 */
#include "Extension_Unit_Class/KAVR_Extension_Unit_Oper.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "Extension_Unit_Class/Access_Settings.h"
#include "Extension_Unit/XU_Platform.h"
#include "Extension_Unit/Library_Log.h"

namespace {

// Pauses the camera needs between request and reply.
constexpr uint32_t kReplyWaitUs = 50000;
// KAVR_DEBUG_2 pauses this long twice after the index request, then once after each record request
// and once after each record reply; KAVR_DEBUG uses the shorter pause below.
constexpr uint32_t kDebugWaitUs = 30000;
constexpr uint32_t kOldDebugWaitUs = 20000;
// Every debug and access packet is this size, whatever len the caller passes.
constexpr uint32_t kPacketSize = 64;
constexpr uint8_t kAccessRequestTag = 0x41;
constexpr uint8_t kAccessCodeMarker = 0xBE;
constexpr uint8_t kAccessFill = 0x01;
constexpr uint32_t kAccessCodeSize = 16;
constexpr uint32_t kDebugLabelSize = 16;
constexpr uint32_t kDebugValueCount = 11;

// Returned as the success value and never read through; nullptr means the operation refused.
void* const kDone = reinterpret_cast<void*>(1);

void Wait(uint32_t microseconds)
{
    XU_Current_Platform().Usleep(microseconds);
}

// The debug read-out's text: appends stop at the end of the buffer, which stays terminated.
class Debug_Text {
public:
    // Emptying the buffer here means every debug call starts with fresh text instead of appending
    // to the last call's output.
    explicit Debug_Text(char* buffer) : text(buffer) { text[0] = '\0'; }
    void Append(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        // used never exceeds size - 1, so once the buffer is full it keeps its terminator and
        // further appends are dropped.
        if (used >= KAVR_DEBUG_TEXT_SIZE - 1)
            return;
        va_list args;
        va_start(args, format);
        // vsnprintf writes at most the remaining room, terminator included, but returns the full
        // length it wanted; with 10 bytes left and a 25-character result, 9 characters land and
        // the min below caps used at the last index.
        const int written = vsnprintf(text + used, KAVR_DEBUG_TEXT_SIZE - used, format, args);
        va_end(args);
        // A negative result, which signals an encoding error, leaves used unchanged.
        if (written > 0)
            used = std::min<uint32_t>(used + static_cast<uint32_t>(written), KAVR_DEBUG_TEXT_SIZE - 1);
    }

private:
    char* text;
    uint32_t used = 0;
};

// Shared by both debug read-outs and returned to their callers; its content lasts only until the
// next debug call.
char g_debug_text[KAVR_DEBUG_TEXT_SIZE];

// The label of a debug record: up to its first zero byte, at most 16 characters.
int Label_Length(const Debug_Struct& record)
{
    // The bound of 16 keeps an unterminated label from running past str; callers print it with
    // %.*s.
    return static_cast<int>(strnlen(record.str, kDebugLabelSize));
}

// Asks the camera for its list of debug record indexes: a request of zeros, then the reply,
// with the given pauses after each.
void Read_Debug_Indexes(ExtUnit* pXu, uint8_t index, uint8_t (&indexes)[kPacketSize],
                        std::initializer_list<uint32_t> waits_after_set, std::initializer_list<uint32_t> waits_after_get)
{
    // The index request is all zeros; the reply overwrites indexes with up to 64 record numbers.
    uint8_t request[kPacketSize] = {};
    pXu->put_Property(index, kPacketSize, request);
    for (uint32_t wait : waits_after_set)
        Wait(wait);
    pXu->get_Property(index, kPacketSize, indexes);
    for (uint32_t wait : waits_after_get)
        Wait(wait);
}

// Selects record k by filling the whole request with k. The record is cleared before the reply
// lands, so no stale stack bytes stay in it.
void Read_Debug_Record(ExtUnit* pXu, uint8_t index, uint8_t k, Debug_Struct& record, uint32_t wait)
{
    uint8_t request[kPacketSize];
    std::memset(request, k, sizeof request);
    pXu->put_Property(index, kPacketSize, request);
    Wait(wait);
    std::memset(&record, 0, sizeof record);
    pXu->get_Property(index, kPacketSize, reinterpret_cast<uint8_t*>(&record));
    Wait(wait);
}

}  // namespace

// Converts size and each val in place from network to host order; a null record does nothing.
// Converting twice would swap the values back on little-endian hosts.
void DataCode(Debug_Struct* record)
{
    if (record == nullptr)
        return;
    record->size = ntohl(record->size);
    for (uint32_t& value : record->val)
        value = ntohl(value);
}

// Write only: the request goes out from dest_data, no reply is read, and kDone is returned without
// checking put_Property's result.
void* I2C_W(ExtUnit* pXu, uint8_t index, uint8_t* dest_data, uint8_t len, IDENTIFY_CODE*)
{
    if (pXu == nullptr || dest_data == nullptr)
        return nullptr;
    pXu->put_Property(index, len, dest_data);
    return kDone;
}

// The request and its reply share dest_data: the reply read after the 50 ms pause overwrites the
// request.
void* I2C_R(ExtUnit* pXu, uint8_t index, uint8_t* dest_data, uint8_t len, IDENTIFY_CODE*)
{
    if (pXu == nullptr || dest_data == nullptr)
        return nullptr;
    pXu->put_Property(index, len, dest_data);
    Wait(kReplyWaitUs);
    pXu->get_Property(index, len, dest_data);
    return kDone;
}

// Clears dest_data between the write and the read, with no pause, so only reply bytes remain. It
// returns nullptr even after a reply, so the result lies only in dest_data.
void* UART_W(ExtUnit* pXu, uint8_t index, uint8_t* dest_data, uint8_t len, IDENTIFY_CODE*)
{
    if (pXu == nullptr || dest_data == nullptr)
        return nullptr;
    pXu->put_Property(index, len, dest_data);
    std::memset(dest_data, 0, len);
    pXu->get_Property(index, len, dest_data);
    return nullptr;
}

// Same exchange as UART_W.
void* UART_R(ExtUnit* pXu, uint8_t index, uint8_t* dest_data, uint8_t len, IDENTIFY_CODE* pPer)
{
    return UART_W(pXu, index, dest_data, len, pPer);
}

void* Communication(ExtUnit* pXu, uint8_t index, uint8_t* dest_data, uint8_t len, IDENTIFY_CODE* pPer)
{
    if (pXu == nullptr || dest_data == nullptr)
        return nullptr;
    UART_R(pXu, index, dest_data, len, pPer);
    // The reply is logged as text up to its first zero byte or len bytes, whichever comes first.
    const int text_length = static_cast<int>(strnlen(reinterpret_cast<const char*>(dest_data), len));
    Log_Line("\n\n User_fuction_run1 PRINT %.*s\n", text_length, reinterpret_cast<const char*>(dest_data));
    return nullptr;
}

void* KAVR_CUSTOMER(ExtUnit* pXu, uint8_t index, uint8_t* dest_data, uint8_t len, IDENTIFY_CODE*)
{
    if (pXu == nullptr || dest_data == nullptr)
        return nullptr;
    pXu->put_Property(index, len, dest_data);
    // u8_GS lies in the packet's second byte; a shorter packet expects no reply.
    const bool reply_expected = len > offsetof(_Data_Pack_, u8_GS) && reinterpret_cast<pData_Pack>(dest_data)->u8_GS != 0;
    if (reply_expected) {
        Wait(kReplyWaitUs);
        pXu->get_Property(index, len, dest_data);
    }
    return kDone;
}

// Three exchanges: a packet carrying tag, marker and the 16 code bytes, then a packet with only
// the tag, then a 64-byte read. The read is compared with the acknowledgement from
// Current_Access_Settings.
void* QELN_AP(ExtUnit* pXu, uint8_t index, uint8_t* dest_data, uint8_t len, IDENTIFY_CODE*)
{
    // The command carries 16 code bytes: a shorter buffer is refused rather than read past.
    if (pXu == nullptr || dest_data == nullptr || len < kAccessCodeSize)
        return nullptr;
    uint8_t packet[kPacketSize];
    // Bytes 18 to 63, after the tag, the marker and the 16 code bytes, keep this fill value.
    std::memset(packet, kAccessFill, sizeof packet);
    packet[0] = kAccessRequestTag;
    packet[1] = kAccessCodeMarker;
    std::memcpy(packet + 2, dest_data, kAccessCodeSize);
    pXu->put_Property(index, kPacketSize, packet);
    std::memset(packet, 0, sizeof packet);
    packet[0] = kAccessRequestTag;
    pXu->put_Property(index, kPacketSize, packet);
    std::memset(packet, 0, sizeof packet);
    pXu->get_Property(index, kPacketSize, packet);
    const auto& acknowledgement = Current_Access_Settings().acknowledgement;
    // Compares only as many leading reply bytes as the acknowledgement holds; the remaining bytes
    // are ignored.
    const bool acknowledged = std::equal(acknowledgement.begin(), acknowledgement.end(), packet);
    return acknowledged ? kDone : nullptr;
}

// For each listed record this logs the label and the first value, then appends "Output:" plus the
// label, then up to 11 zero-padded values separated by tabs, then CRLF. A null pXu returns the
// emptied text.
void* KAVR_DEBUG_2(ExtUnit* pXu, uint8_t index, uint8_t*, uint8_t, IDENTIFY_CODE*)
{
    Debug_Text text(g_debug_text);
    if (pXu == nullptr)
        return g_debug_text;
    uint8_t indexes[kPacketSize] = {};
    Read_Debug_Indexes(pXu, index, indexes, {kDebugWaitUs, kDebugWaitUs}, {});
    // The list ends at the first zero index, or after all 64 entries if none is zero.
    for (uint8_t k : indexes) {
        if (k == 0)
            break;
        Log_Line("Log indexf: %d\r\n", k);
        Debug_Struct record;
        Read_Debug_Record(pXu, index, k, record, kDebugWaitUs);
        const int label_length = Label_Length(record);
        Log_Line("Log output: %.*s\r\n", label_length, record.str);
        text.Append("Output:%.*s", label_length, record.str);
        // Converted only after the label is used; size and val read earlier would still be in
        // network order.
        DataCode(&record);
        Log_Line("Size: %d\r\n", static_cast<int>(record.size));
        Log_Line("Val: 0x%08x %d \r\n", record.val[0], static_cast<int>(record.val[0]));
        // The record holds 11 values whatever size the camera claims.
        const uint32_t count = std::min<uint32_t>(record.size, kDebugValueCount);
        for (uint32_t i = 0; i < count; ++i)
            text.Append("\t%08d", static_cast<int>(record.val[i]));
        text.Append("\r\n");
    }
    return g_debug_text;
}

// The older read-out: it uses one 20 ms pause per step, appends one label per line, and neither
// logs nor converts values.
void* KAVR_DEBUG(ExtUnit* pXu, uint8_t index, uint8_t*, uint8_t, IDENTIFY_CODE*)
{
    Debug_Text text(g_debug_text);
    if (pXu == nullptr)
        return g_debug_text;
    uint8_t indexes[kPacketSize] = {};
    // One pause after the zero request and one after the index reply.
    Read_Debug_Indexes(pXu, index, indexes, {kOldDebugWaitUs}, {kOldDebugWaitUs});
    for (uint8_t k : indexes) {
        if (k == 0)
            break;
        Debug_Struct record;
        Read_Debug_Record(pXu, index, k, record, kOldDebugWaitUs);
        text.Append("Output:%.*s\r\n", Label_Length(record), record.str);
    }
    return g_debug_text;
}

void* Run_Customer_Function(const KAVR_Customer_Table& table, IDENTIFY_CODE* permission, ExtUnit* unit3,
                            ExtUnit* unit4, uint16_t id, uint8_t* pdata, uint8_t len)
{
    // Is_Customer_Fun returns the id itself or 0, so id 0 is always refused.
    if (permission == nullptr || permission->Is_Customer_Fun(id) == 0)
        return nullptr;
    // With duplicate ids the first matching row wins.
    auto row = std::find_if(table.begin(), table.end(),
                            [id](const KAVR_Customer_Passageway& r) { return r.id == id; });
    if (row == table.end() || row->TarFun == nullptr)
        return nullptr;
    // Guid_index 2 selects unit3 and 3 selects unit4; any other value, or a null unit, refuses the
    // call.
    ExtUnit* unit = row->Guid_index == 2 ? unit3 : row->Guid_index == 3 ? unit4 : nullptr;
    if (unit == nullptr)
        return nullptr;
    // Only the low byte of Passageway_index reaches the operation: 0x0105 becomes 0x05.
    return row->TarFun(unit, static_cast<uint8_t>(row->Passageway_index & 0xFF), pdata, len, permission);
}
