#ifndef KIT_TESTS_OUTPUT_CAPTURE_H
#define KIT_TESTS_OUTPUT_CAPTURE_H

#include <string>

// Captures everything written to standard output and standard error, by stdio
// and by iostreams alike, between construction and the call to finish().
class OutputCapture {
public:
    OutputCapture();
    ~OutputCapture();
    void finish();
    const std::string& out() const { return outText; }
    const std::string& err() const { return errText; }

private:
    bool running;
    std::string outText;
    std::string errText;
};

#endif
