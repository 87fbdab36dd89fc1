#ifndef CAMERA_SDK_DEPTH_COLOR_H
#define CAMERA_SDK_DEPTH_COLOR_H

#include <opencv2/core.hpp>

// The depth colour map: near (min) blue, the middle of the range green, far (max) red,
// as (blue, green, red); black when min equals max.
cv::Vec<unsigned char, 3> getclolor(float min, float max, float value);

// One channel of getclolor's colour, 0 for values outside [min, max].
unsigned char getBlueSegVal(float min, float max, float value);
unsigned char getGreenSegVal(float min, float max, float value);
unsigned char getRedSegVal(float min, float max, float value);

#endif
