#include "output_capture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>

OutputCapture::OutputCapture() : running(true)
{
    std::cout.flush();
    std::cerr.flush();
    fflush(nullptr);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
}

OutputCapture::~OutputCapture() { finish(); }

void OutputCapture::finish()
{
    if (!running) return;
    running = false;
    std::cout.flush();
    std::cerr.flush();
    fflush(nullptr);
    errText = testing::internal::GetCapturedStderr();
    outText = testing::internal::GetCapturedStdout();
    // A write that failed into the capture (a test limiting file sizes) leaves the streams
    // in a failed state that would swallow every later test's output.
    std::cout.clear();
    std::cerr.clear();
}
