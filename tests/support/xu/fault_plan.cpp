/*
 * Decides for each emulated query whether it fails and with which errno. take() counts every
 * query. A one-off fault booked for that exact count wins over the match rules. Otherwise the
 * rules are scanned in the order they were added.
 */
#include "fault_plan.h"

#include <algorithm>

namespace {
bool matches(const QueryMatch& match, uint8_t unit, uint8_t selector, uint8_t query)
{
    // An empty field is a wildcard, so a QueryMatch with all three fields empty matches every
    // query.
    return (!match.unit || *match.unit == unit) && (!match.selector || *match.selector == selector) &&
           (!match.query || *match.query == query);
}
}  // namespace

FaultPlan& FaultPlan::failNext(QueryMatch match, std::vector<int> errnos)
{
    rules.push_back(Rule{match, std::deque<int>(errnos.begin(), errnos.end()), false});
    return *this;
}

FaultPlan& FaultPlan::failAtCall(uint64_t nth, int error)
{
    // Stored as an absolute call number, so after 5 queries, nth = 1 fails query 6.
    callFaults.push_back(CallFault{calls + nth, error});
    return *this;
}

FaultPlan& FaultPlan::failAlways(QueryMatch match, int error)
{
    // A single error that take() never pops, so the rule keeps matching.
    rules.push_back(Rule{match, std::deque<int>{error}, true});
    return *this;
}

void FaultPlan::clear()
{
    // The call counter is kept, so later failAtCall calls still count from all queries seen so
    // far.
    rules.clear();
    callFaults.clear();
}

int FaultPlan::take(uint8_t unit, uint8_t selector, uint8_t query)
{
    ++calls;
    // Only the first fault booked for this call number fires, and it is removed once used.
    auto at = std::find_if(callFaults.begin(), callFaults.end(), [&](const CallFault& f) { return f.call == calls; });
    if (at != callFaults.end()) {
        const int error = at->error;
        callFaults.erase(at);
        return error;
    }
    for (Rule& rule : rules) {
        // An exhausted failNext rule stays in the list but is skipped, which lets a later rule
        // match the same query.
        if (rule.errnos.empty() || !matches(rule.match, unit, selector, query))
            continue;
        const int error = rule.errnos.front();
        if (!rule.always)
            rule.errnos.pop_front();
        return error;
    }
    return 0;
}
