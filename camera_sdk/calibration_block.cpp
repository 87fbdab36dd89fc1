#include "calibration_block.h"

#include <algorithm>
#include <string>

#include "calibration_values.h"

bool holdsCalibration(const std::vector<uint8_t>& bytes)
{
    // Read as the camera's loader reads the block, by the same rules: a block that holds a
    // calibration is one the camera loads.
    try {
        CalibValues values;
        YamlRefusal refusal;
        UsableCalib usable;
        return readCalibText(std::string(bytes.begin(), bytes.end()), values, refusal) == YamlRead::Read &&
               usableCalib(values, usable, refusal);
    } catch (...) {
        // Only an allocation can fail here.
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
