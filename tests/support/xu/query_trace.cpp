/*
 * Filters the recorded query list by unit and selector and keeps the recorded order.
 */
#include "query_trace.h"

#include <linux/usb/video.h>

std::vector<TraceEntry> QueryTrace::of(uint8_t unit, uint8_t selector) const
{
    std::vector<TraceEntry> found;
    for (const TraceEntry& entry : list) {
        if (entry.unit == unit && entry.selector == selector)
            found.push_back(entry);
    }
    return found;
}

std::vector<std::vector<uint8_t>> QueryTrace::writes(uint8_t unit, uint8_t selector) const
{
    std::vector<std::vector<uint8_t>> found;
    for (const TraceEntry& entry : list) {
        // Only answered SET_CUR queries count, so a refused write leaves no payload in the result.
        if (entry.unit == unit && entry.selector == selector && entry.query == UVC_SET_CUR && entry.error == 0)
            found.push_back(entry.bytes);
    }
    return found;
}
