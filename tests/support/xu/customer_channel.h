#ifndef KIT_TESTS_XU_CUSTOMER_CHANNEL_H
#define KIT_TESTS_XU_CUSTOMER_CHANNEL_H

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

// One 64-byte customer control of the camera: keeps what the host wrote and answers reads
// from queued replies, else from its responder, else with zeros.
class CustomerChannel {
public:
    static constexpr uint16_t kLength = 64;
    using Responder = std::function<std::vector<uint8_t>(const std::vector<std::vector<uint8_t>>& written)>;

    void queueReply(std::vector<uint8_t> reply) { replies.push_back(std::move(reply)); }
    // Computes a reply from everything written so far.
    void setResponder(Responder responder) { respond = std::move(responder); }

    void write(const uint8_t* data, uint16_t size);
    void read(uint8_t* data, uint16_t size);
    const std::vector<std::vector<uint8_t>>& written() const { return writes; }

private:
    std::deque<std::vector<uint8_t>> replies;
    Responder respond;
    std::vector<std::vector<uint8_t>> writes;
};

// The camera's side of the access-code command: acknowledges a request packet carrying
// `code` with `acknowledgement` in its first two reply bytes, anything else with zeros.
CustomerChannel::Responder accessCodeResponder(std::vector<uint8_t> code, std::vector<uint8_t> acknowledgement);

// One record of the camera's debug read-out.
struct DebugRecord {
    uint8_t index;
    std::vector<uint8_t> label;   // up to 16 bytes
    uint32_t size;                // as the camera sends it, even when above 11
    std::vector<uint32_t> values; // up to 11
};
// The camera's side of the debug read-out: a zero request answers the index list; a request
// of all-k bytes answers record k (big-endian size and values).
CustomerChannel::Responder debugReadoutResponder(std::vector<DebugRecord> records);

#endif
