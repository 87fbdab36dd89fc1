#ifndef KIT_TESTS_XU_LOG_CAPTURE_H
#define KIT_TESTS_XU_LOG_CAPTURE_H

#include <cstdio>
#include <string>

// Points the extension-unit library's log stream at a memory buffer for one scope and
// turns the log off again at its end.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    // Everything written to the log so far.
    std::string text();

private:
    char* buffer = nullptr;
    size_t length = 0;
    FILE* stream = nullptr;
};

#endif
