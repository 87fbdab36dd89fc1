#ifndef KIT_TESTS_BOUNDED_WAIT_H
#define KIT_TESTS_BOUNDED_WAIT_H

#include <chrono>
#include <cstdlib>
#include <future>
#include <iostream>

// The result of a call that runs on a thread of its own, awaited for at most 20 s. A call
// still running then is a hang of the code under test: the program ends with a message
// naming it at once (a future of std::async would otherwise block its test for ever, and
// the fault would only show as the ctest timeout).
template <typename T>
T boundedGet(std::future<T>& result, const char* what)
{
    if (result.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        std::cerr << "FAILED: " << what << " did not return within 20 s" << std::endl;
        std::abort();
    }
    return result.get();
}

#endif
