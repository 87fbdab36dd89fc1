#include "capture_pass.h"

#include "omnidir_rectify.h"

void splitRawFrame(const cv::Mat& frame, int fisheyeRadius, cv::Mat& left, cv::Mat& right)
{
    const int half = frame.cols >> 1;
    frame.colRange(0, half).copyTo(left);
    frame.colRange(half, 2 * half).copyTo(right);
    convertRawFisheyeImage(fisheyeRadius, left, right);
}
