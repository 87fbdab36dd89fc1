#ifndef KIT_TESTS_XU_VIRTUAL_CLOCK_H
#define KIT_TESTS_XU_VIRTUAL_CLOCK_H

#include <cstdint>
#include <vector>

// Time as the emulated camera sees it: pauses the library asks for advance it at once and
// are recorded, so tests assert pauses instead of sleeping them.
class VirtualClock {
public:
    uint64_t nowUs() const { return now; }
    void pause(uint64_t microseconds);
    // Every pause in the order asked, in microseconds (a pause of s seconds is s * 1000000).
    const std::vector<uint64_t>& pauses() const { return asked; }
    uint64_t totalPausedUs() const;
    void clearPauses() { asked.clear(); }

private:
    uint64_t now = 0;
    std::vector<uint64_t> asked;
};

#endif
