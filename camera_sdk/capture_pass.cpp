#include "capture_pass.h"

#include <opencv2/imgproc.hpp>

#include "omnidir_rectify.h"

bool splitRawFrame(const cv::Mat& frame, int fisheyeRadius, cv::Mat& colour, cv::Mat& left, cv::Mat& right)
{
    const cv::Mat* source = &frame;
    if (frame.type() == CV_8UC1) {
        cv::cvtColor(frame, colour, cv::COLOR_GRAY2BGR);
        source = &colour;
    } else if (frame.type() != CV_8UC3) {
        return false;
    }
    const int half = source->cols >> 1;
    source->colRange(0, half).copyTo(left);
    source->colRange(half, 2 * half).copyTo(right);
    convertRawFisheyeImage(fisheyeRadius, left, right);
    return true;
}
