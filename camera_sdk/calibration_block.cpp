#include "calibration_block.h"

#include <algorithm>
#include <string>

#include "calibration_values.h"

bool holdsCalibration(const std::vector<uint8_t>& bytes, std::string& why)
{
    // Read as the camera's loader reads the block, by the same rules: a block that holds a
    // calibration is one the camera loads.
    try {
        CalibValues values;
        YamlRefusal refusal;
        UsableCalib usable;
        if (readCalibText(std::string(bytes.begin(), bytes.end()), values, refusal) == YamlRead::Refused) {
            why = refusal.place.line == 0 ? "the file " + refusal.reason : yamlRefusalWhy(refusal);
            return false;
        }
        if (usableCalib(values, usable, refusal)) return true;
        why = values.has(refusal.key) ? yamlRefusalWhy(refusal) : "the value " + refusal.key + " is missing";
        return false;
    } catch (...) {
        // Only an allocation can fail here.
        why = "there is not memory enough to read it";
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
