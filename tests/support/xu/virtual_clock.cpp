/*
 * Advances the virtual clock by each requested pause and records it.
 */
#include "virtual_clock.h"

#include <numeric>

void VirtualClock::pause(uint64_t microseconds)
{
    now += microseconds;
    asked.push_back(microseconds);
}

uint64_t VirtualClock::totalPausedUs() const
{
    return std::accumulate(asked.begin(), asked.end(), uint64_t{0});
}
