#include "calibration_block.h"

#include <string>

#include <opencv2/core.hpp>

#include "calibration_values.h"
#include "yaml_file.h"

bool holdsCalibration(const std::vector<uint8_t>& bytes)
{
    // Read as the camera's loader reads the block, by the same rules: a block that holds a
    // calibration is one the camera loads.
    try {
        cv::FileStorage fs;
        std::string why;
        if (openYamlText(std::string(bytes.begin(), bytes.end()), fs, why) != YamlFileRead::Opened) return false;
        UsableCalib usable;
        const char* badKey = nullptr;
        std::string expected;
        return usableCalib(readCalibValues(fs), usable, badKey, expected);
    } catch (...) {
        // OpenCV's reader throws more than cv::Exception on malformed input.
        return false;
    }
}
