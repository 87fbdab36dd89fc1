#ifndef CAMERA_SDK_DEPTH_COLOR_H
#define CAMERA_SDK_DEPTH_COLOR_H

#include <opencv2/core.hpp>

// The depth colour map: near (min) blue, the middle of the range green, far (max) red,
// as (blue, green, red); black when min equals max.
cv::Vec<unsigned char, 3> getclolor(float min, float max, float value);

namespace depth_color_detail {

// Nearest integer, halves away from zero, as a byte; exact for the colour map's range.
inline unsigned char channel(float value)
{
    const float magnitude = value < 0 ? -value : value;
    int rounded = static_cast<int>(magnitude);
    if (magnitude - static_cast<float>(rounded) >= 0.5f) ++rounded;
    if (value < 0) rounded = -rounded;
    return static_cast<unsigned char>(rounded < 0 ? 0 : (rounded > 255 ? 255 : rounded));
}

}  // namespace depth_color_detail

// getclolor's colour, inline for the per-pixel colouring of a depth image.
inline cv::Vec<unsigned char, 3> depthColour(float min, float max, float value)
{
    using depth_color_detail::channel;
    if (min == max) return cv::Vec<unsigned char, 3>(0, 0, 0);
    const float mid = min + (max - min) / 2;
    if (value <= mid) {
        return cv::Vec<unsigned char, 3>(channel((mid - value) / (mid - min) * 255),
                                         channel((value - min) / (mid - min) * 255), 0);
    }
    return cv::Vec<unsigned char, 3>(0, channel((max - value) / (max - mid) * 255),
                                     channel((value - mid) / (max - mid) * 255));
}

// One channel of getclolor's colour, 0 for values outside [min, max].
unsigned char getBlueSegVal(float min, float max, float value);
unsigned char getGreenSegVal(float min, float max, float value);
unsigned char getRedSegVal(float min, float max, float value);

#endif
