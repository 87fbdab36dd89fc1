#ifndef CAMERA_SDK_CAPTURE_PASS_H
#define CAMERA_SDK_CAPTURE_PASS_H

#include <opencv2/core.hpp>

// One frame's work in the capture thread: cut the side-by-side frame into its left and right
// halves (columns [0, h) and [h, 2h), h = width / 2) and black out what lies outside each
// fisheye circle. A grey frame (a camera set to a monochrome format) is turned into B, G, R
// first, in `colour`; any other kind than 8-bit grey or 8-bit B, G, R is refused (false),
// since everything after capture indexes the halves as 8-bit three-channel images. The
// halves are written into the given images, reusing their buffers.
bool splitRawFrame(const cv::Mat& frame, int fisheyeRadius, cv::Mat& colour, cv::Mat& left, cv::Mat& right);

#endif
