// Entry point of the test programs of the real path: they run under umockdev's preload
// library, and OpenCV's own log lines are silenced so that tests compare output exactly.
#include <gtest/gtest.h>
#include <opencv2/core/utils/logger.hpp>

#include "umockdev_environment.h"

int main(int argc, char** argv)
{
    reexecUnderUmockdev(argv);
    cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_SILENT);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
