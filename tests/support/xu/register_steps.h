#ifndef KIT_TESTS_XU_REGISTER_STEPS_H
#define KIT_TESTS_XU_REGISTER_STEPS_H

#include <cstdint>
#include <ostream>
#include <vector>

#include "query_trace.h"

// One ISP register access as the camera saw it: W a,v or R a.
struct SeenStep {
    bool write;
    uint16_t address;
    uint8_t value;  // 0 for reads
    uint64_t timeUs; // virtual time of its first query
    bool operator==(const SeenStep& other) const
    {
        return write == other.write && address == other.address && value == other.value;
    }
};
inline SeenStep Wr(uint16_t address, uint8_t value) { return {true, address, value, 0}; }
inline SeenStep Rd(uint16_t address) { return {false, address, 0, 0}; }
std::ostream& operator<<(std::ostream& os, const SeenStep& step);

// The register accesses in a trace (address on selector 2, value on selector 3 of `unit`).
std::vector<SeenStep> registerSteps(const QueryTrace& trace, uint8_t unit);

// Concatenation, for spelling expected step lists out of blocks.
std::vector<SeenStep> operator+(std::vector<SeenStep> a, const std::vector<SeenStep>& b);

#endif
