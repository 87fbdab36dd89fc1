#ifndef CAMERA_SDK_CAPTURE_PASS_H
#define CAMERA_SDK_CAPTURE_PASS_H

#include <opencv2/core.hpp>

// One frame's work in the capture thread: cut the side-by-side frame into its left and right
// halves (columns [0, h) and [h, 2h), h = width / 2) and black out what lies outside each
// fisheye circle. The halves are written into the given images, reusing their buffers.
void splitRawFrame(const cv::Mat& frame, int fisheyeRadius, cv::Mat& left, cv::Mat& right);

#endif
