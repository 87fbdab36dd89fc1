#include "calibration_block.h"

#include <algorithm>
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

bool blankBlock(const std::vector<uint8_t>& block)
{
    const auto all = [&block](uint8_t value) {
        return std::all_of(block.begin(), block.end(), [value](uint8_t byte) { return byte == value; });
    };
    return all(0x00) || all(0xFF);
}
