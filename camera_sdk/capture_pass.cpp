#include "capture_pass.h"

#include <cstring>

#include <opencv2/imgproc.hpp>

#include "calling_thread_bands.h"
#include "omnidir_rectify.h"

namespace {

// One row of a half: black before and after the kept span, the span copied. Each byte is
// written once, so the mask costs nothing beyond the copy.
void maskedRow(const uint8_t* source, uint8_t* target, int width, int begin, int end)
{
    std::memset(target, 0, static_cast<size_t>(begin) * 3);
    std::memcpy(target + begin * 3, source + begin * 3, static_cast<size_t>(end - begin) * 3);
    std::memset(target + end * 3, 0, static_cast<size_t>(width - end) * 3);
}

}  // namespace

bool splitRawFrame(const cv::Mat& frame, int fisheyeRadius, cv::Mat& colour, cv::Mat& left, cv::Mat& right)
{
    const cv::Mat* source = &frame;
    if (frame.type() == CV_8UC1) {
        convertColourOnCallingThread(frame, colour, cv::COLOR_GRAY2BGR, CV_8UC3);
        source = &colour;
    } else if (frame.type() != CV_8UC3) {
        return false;
    }
    const cv::Size half(source->cols >> 1, source->rows);
    left.create(half, CV_8UC3);
    right.create(half, CV_8UC3);
    // A frame one column wide has empty halves: nothing to copy.
    if (left.empty()) return true;
    for (int i = 0; i < half.height; ++i) {
        int begin, end;
        fisheyeRowSpan(half, fisheyeRadius, i, begin, end);
        const uint8_t* row = source->ptr<uint8_t>(i);
        maskedRow(row, left.ptr<uint8_t>(i), half.width, begin, end);
        maskedRow(row + half.width * 3, right.ptr<uint8_t>(i), half.width, begin, end);
    }
    return true;
}
