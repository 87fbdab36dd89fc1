// Entry point of every test program. OpenCV's own log lines are silenced so that
// tests can compare standard error byte for byte.
#include <gtest/gtest.h>
#include <opencv2/core/utils/logger.hpp>

int main(int argc, char** argv)
{
    cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_SILENT);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
