#ifndef KIT_TESTS_XU_FAULT_PLAN_H
#define KIT_TESTS_XU_FAULT_PLAN_H

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

// What a fault rule looks at; an empty field matches anything.
struct QueryMatch {
    std::optional<uint8_t> unit;
    std::optional<uint8_t> selector;
    std::optional<uint8_t> query;
};

// Errors the emulated driver returns instead of answering: per query code, per selector,
// at the Nth query, or for good. Rules are tried in the order added; the first rule that
// matches a query and still has an error left gives that query its error.
class FaultPlan {
public:
    // The next matching queries fail with these errnos, one each, in order.
    FaultPlan& failNext(QueryMatch match, std::vector<int> errnos);
    // The Nth query from now on (1 = the next one) fails with errno.
    FaultPlan& failAtCall(uint64_t nth, int error);
    // Every matching query fails with errno until clear().
    FaultPlan& failAlways(QueryMatch match, int error);
    void clear();

    // The error for the query about to be answered (0 = none); counts the query.
    int take(uint8_t unit, uint8_t selector, uint8_t query);

private:
    struct Rule {
        QueryMatch match;
        std::deque<int> errnos;
        bool always = false;
    };
    struct CallFault {
        uint64_t call;
        int error;
    };
    std::vector<Rule> rules;
    std::vector<CallFault> callFaults;
    uint64_t calls = 0;
};

#endif
