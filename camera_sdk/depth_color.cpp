#include "depth_color.h"

#include <cmath>

namespace {

// Rounded half away from zero, as the colour map is defined.
unsigned char channel(float value) { return cv::saturate_cast<unsigned char>(std::round(value)); }

}  // namespace

cv::Vec<unsigned char, 3> getclolor(float min, float max, float value)
{
    if (min == max) return cv::Vec<unsigned char, 3>(0, 0, 0);
    const float mid = min + (max - min) / 2;
    if (value <= mid) {
        return cv::Vec<unsigned char, 3>(channel((mid - value) / (mid - min) * 255),
                                         channel((value - min) / (mid - min) * 255), 0);
    }
    return cv::Vec<unsigned char, 3>(0, channel((max - value) / (max - mid) * 255),
                                     channel((value - mid) / (max - mid) * 255));
}

namespace {
bool inRange(float min, float max, float value) { return value >= min && value <= max; }
}  // namespace

unsigned char getBlueSegVal(float min, float max, float value)
{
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
