#include "calibration_block.h"

#include <algorithm>
#include <string>

#include <opencv2/core.hpp>

#include "calibration_values.h"
#include "yaml_file.h"

bool holdsCalibration(const std::vector<uint8_t>& bytes)
{
    std::string why;
    return holdsCalibration(bytes, why);
}

bool holdsCalibration(const std::vector<uint8_t>& bytes, std::string& why)
{
    // Read as the camera's loader reads the block, by the same rules: a block that holds a
    // calibration is one the camera loads.
    try {
        cv::FileStorage fs;
        std::string textProblem;
        switch (openYamlText(std::string(bytes.begin(), bytes.end()), fs, textProblem)) {
        case YamlFileRead::Opened:
            break;
        case YamlFileRead::Missing:
            why = "the file holds no text";
            return false;
        case YamlFileRead::Refused:
            why = "the file " + textProblem;
            return false;
        }
        const CalibValues values = readCalibValues(fs);
        UsableCalib usable;
        const char* badKey = nullptr;
        std::string expected;
        if (usableCalib(values, usable, badKey, expected)) return true;
        why = std::string("the value ") + badKey + (values.has(badKey) ? " must be " + expected : " is missing");
        return false;
    } catch (...) {
        // OpenCV's reader throws more than cv::Exception on malformed input.
        why = "the file is not one OpenCV's YAML reader can read";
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
