// Entry point of every test program. OpenCV's own log lines are silenced so that
// tests can compare standard error byte for byte.
#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/core/utils/logger.hpp>

int main(int argc, char** argv)
{
    cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_SILENT);
#ifdef KIT_TSAN_BUILD
    // The sanitizer cannot follow OpenCV's uninstrumented pool; keep OpenCV on the calling thread.
    cv::setNumThreads(0);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
