#ifndef CAMERA_SDK_CALLING_THREAD_BANDS_H
#define CAMERA_SDK_CALLING_THREAD_BANDS_H

#include <algorithm>

#include <opencv2/core.hpp>

// OpenCV shares a per-pixel call (remap, colour conversion) on an image of more than about
// 65536 pixels out to its workers. The camera's threads keep the robot's two cores busy
// already, so that sharing only adds the workers' hand-over and idle spinning to the CPU time
// of every frame, and it takes the pool from the program. Run on bands of fewer pixels, such a
// call stays on the calling thread; every output pixel depends only on its own inputs, so the
// bands give the same image.
template <typename Step>
void inCallingThreadBands(int rows, int cols, Step step)
{
    constexpr int bandPixels = 1 << 15;
    const int bandRows = std::max(1, bandPixels / std::max(1, cols));
    for (int row = 0; row < rows; row += bandRows) step(cv::Range(row, std::min(rows, row + bandRows)));
}

// cv::cvtColor on the calling thread into `dst`, made first as an image of src's size and
// `dstType` (reusing its buffer when it has that shape).
void convertColourOnCallingThread(const cv::Mat& src, cv::Mat& dst, int code, int dstType);

#endif
