/*
 * Emulates one 64-byte customer control and two camera-side commands for it. Every write is
 * recorded in order. Each read takes the oldest queued reply, else asks the responder with the
 * whole write history, else gives zeros. The access-code responder checks the write two back from
 * the read, and the debug responder keys on the first byte of the latest write.
 */
#include "customer_channel.h"

#include <algorithm>
#include <cstring>

void CustomerChannel::write(const uint8_t* data, uint16_t size)
{
    // Each write is stored as its own vector, even a zero-length one, so responders can index back
    // through the history by position.
    writes.emplace_back(data, data + size);
}

void CustomerChannel::read(uint8_t* data, uint16_t size)
{
    std::vector<uint8_t> reply;
    if (!replies.empty()) {
        reply = std::move(replies.front());
        replies.pop_front();
    } else if (respond) {
        reply = respond(writes);
    }
    // A short reply is zero-padded and a long one truncated, so exactly size bytes are always
    // copied out.
    reply.resize(size, 0);
    std::memcpy(data, reply.data(), size);
}

CustomerChannel::Responder accessCodeResponder(std::vector<uint8_t> code, std::vector<uint8_t> acknowledgement)
{
    return [code, acknowledgement](const std::vector<std::vector<uint8_t>>& written) {
        std::vector<uint8_t> reply(CustomerChannel::kLength, 0);
        // The request packet comes two writes before the read: 0x41 0xBE, the code, 0x01 fill.
        if (written.size() < 2)
            return reply;
        const std::vector<uint8_t>& request = written[written.size() - 2];
        // The request must hold 0x41 0xBE plus the whole code; a shorter or different one leaves
        // the reply all zeros.
        const bool carriesCode = request.size() >= 2 + code.size() && request[0] == 0x41 && request[1] == 0xBE &&
                                 std::equal(code.begin(), code.end(), request.begin() + 2);
        if (carriesCode)
            std::copy(acknowledgement.begin(), acknowledgement.end(), reply.begin());
        return reply;
    };
}

namespace {
// Stores value most significant byte first at out[at] to out[at+3]; 0x01020304 becomes 01 02 03
// 04.
void putBigEndian(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    out[at] = static_cast<uint8_t>(value >> 24);
    out[at + 1] = static_cast<uint8_t>(value >> 16);
    out[at + 2] = static_cast<uint8_t>(value >> 8);
    out[at + 3] = static_cast<uint8_t>(value);
}
}  // namespace

CustomerChannel::Responder debugReadoutResponder(std::vector<DebugRecord> records)
{
    return [records](const std::vector<std::vector<uint8_t>>& written) {
        std::vector<uint8_t> reply(CustomerChannel::kLength, 0);
        if (written.empty() || written.back().empty())
            return reply;
        // Only the first byte of the latest write picks the record, and the rest of the request is
        // not checked.
        const uint8_t k = written.back()[0];
        if (k == 0) {
            // The list holds one index per byte in record order, capped at the 64 reply bytes.
            for (size_t i = 0; i < records.size() && i < reply.size(); ++i)
                reply[i] = records[i].index;
            return reply;
        }
        // Every record with a matching index is written into the same reply, so a later duplicate
        // overwrites the fields it covers.
        for (const DebugRecord& record : records) {
            if (record.index != k)
                continue;
            // Layout is label in bytes 0 to 15, size in 16 to 19, and values from 20; eleven
            // values end at 20 + 4 * 11 = 64, the full reply.
            std::copy_n(record.label.begin(), std::min<size_t>(record.label.size(), 16), reply.begin());
            putBigEndian(reply, 16, record.size);
            for (size_t i = 0; i < record.values.size() && i < 11; ++i)
                putBigEndian(reply, 20 + 4 * i, record.values[i]);
        }
        return reply;
    };
}
