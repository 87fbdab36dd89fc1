#include "calibration_block.h"

#include <algorithm>
#include <string>

#include <opencv2/core.hpp>

bool holdsCalibration(const std::vector<uint8_t>& bytes)
{
    static const char* const kKeys[] = {
        "SerialNumber",        "PositonNumber", "LeftXi",  "LeftIntrinsicMatrix", "LeftDistortionCoefficients",
        "LeftRotation",        "RightXi",       "RightIntrinsicMatrix", "RightDistortionCoefficients",
        "RightRotation",       "Translation",
    };
    const auto end = std::find(bytes.begin(), bytes.end(), uint8_t{0});
    const std::string text(bytes.begin(), end);
    if (text.empty())
        return false;
    try {
        cv::FileStorage fs(text, cv::FileStorage::READ | cv::FileStorage::MEMORY);
        if (!fs.isOpened())
            return false;
        for (const char* key : kKeys) {
            const cv::FileNode node = fs[key];
            if (!node.isMap() || !node.isNamed())
                return false;
            cv::Mat value;
            node >> value;
            if (value.empty() || value.depth() != CV_64F)
                return false;
        }
        return true;
    } catch (const cv::Exception&) {
        return false;
    }
}
