#ifndef KIT_TESTS_XU_QUERY_TRACE_H
#define KIT_TESTS_XU_QUERY_TRACE_H

#include <cstddef>
#include <cstdint>
#include <vector>

// One extension-unit query as the camera's driver saw it.
struct TraceEntry {
    uint8_t unit;
    uint8_t selector;
    uint8_t query;
    uint16_t size;
    // SET_CUR: the bytes sent; GET_CUR and GET_LEN: the bytes answered; empty when refused.
    std::vector<uint8_t> bytes;
    uint64_t timeUs;  // virtual time of the query
    int error;        // 0 when answered, else the errno the caller got
};

// The ordered record of every query that reached the emulated camera.
class QueryTrace {
public:
    void add(TraceEntry entry) { list.push_back(std::move(entry)); }
    const std::vector<TraceEntry>& entries() const { return list; }
    size_t size() const { return list.size(); }
    const TraceEntry& operator[](size_t index) const { return list.at(index); }
    void clear() { list.clear(); }
    // The queries of one unit and selector, in order.
    std::vector<TraceEntry> of(uint8_t unit, uint8_t selector) const;
    // The SET_CUR payloads of one unit and selector, in order.
    std::vector<std::vector<uint8_t>> writes(uint8_t unit, uint8_t selector) const;

private:
    std::vector<TraceEntry> list;
};

#endif
