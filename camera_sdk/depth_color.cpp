/*
 * Wraps depthColour as getclolor and gives each of its channels alone, zeroed outside [min, max].
 */
#include "depth_color.h"

cv::Vec<unsigned char, 3> getclolor(float min, float max, float value) { return depthColour(min, max, value); }

namespace {
bool inRange(float min, float max, float value) { return value >= min && value <= max; }
}  // namespace

unsigned char getBlueSegVal(float min, float max, float value)
{
    // The range test includes both ends. When min is greater than max, every value is out of range
    // and gives 0.
    return inRange(min, max, value) ? getclolor(min, max, value)[0] : 0;
}

unsigned char getGreenSegVal(float min, float max, float value)
{
    return inRange(min, max, value) ? getclolor(min, max, value)[1] : 0;
}

unsigned char getRedSegVal(float min, float max, float value)
{
    return inRange(min, max, value) ? getclolor(min, max, value)[2] : 0;
}
