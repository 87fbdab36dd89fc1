/*
 * Converts colour band by band, so each cv::cvtColor call stays on the calling thread.
 */
#include "calling_thread_bands.h"

#include <opencv2/imgproc.hpp>

void convertColourOnCallingThread(const cv::Mat& src, cv::Mat& dst, int code, int dstType)
{
    dst.create(src.size(), dstType);
    inCallingThreadBands(src.rows, src.cols, [&](const cv::Range& rows) {
        cv::Mat band = dst.rowRange(rows);
        cv::cvtColor(src.rowRange(rows), band, code);
    });
}
