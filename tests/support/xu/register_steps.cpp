/*
 * Rebuilds ISP register accesses from a query trace: selector 2 sets the address, and each
 * selector 3 write or read becomes a step at that address.
 */
#include "register_steps.h"

#include <iomanip>

#include <linux/usb/video.h>

std::ostream& operator<<(std::ostream& os, const SeenStep& step)
{
    // Prints such as W 0x2034,0x1 or R 0x2041; the value is cast to int so it prints as a number,
    // not a character.
    os << (step.write ? "W " : "R ") << std::hex << "0x" << step.address;
    if (step.write)
        os << ",0x" << static_cast<int>(step.value);
    return os << std::dec;
}

std::vector<SeenStep> registerSteps(const QueryTrace& trace, uint8_t unit)
{
    std::vector<SeenStep> steps;
    uint16_t address = 0;
    uint64_t started = 0;
    for (const TraceEntry& e : trace.entries()) {
        if (e.unit != unit)
            continue;
        // A GET_LEN on selector 2 marks the start of an access, and the steps that follow carry
        // that time.
        if (e.selector == 2 && e.query == UVC_GET_LEN)
            started = e.timeUs;
        if (e.selector == 2 && e.query == UVC_SET_CUR && e.bytes.size() == 2)
            address = static_cast<uint16_t>(e.bytes[0] | (e.bytes[1] << 8));
        if (e.selector == 3 && e.query == UVC_SET_CUR)
            steps.push_back({true, address, e.bytes.empty() ? uint8_t{0} : e.bytes[0], started});
        if (e.selector == 3 && e.query == UVC_GET_CUR)
            steps.push_back({false, address, 0, started});
    }
    return steps;
}

std::vector<SeenStep> operator+(std::vector<SeenStep> a, const std::vector<SeenStep>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
