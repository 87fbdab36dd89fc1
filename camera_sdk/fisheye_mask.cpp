// Fisheye masks: the lens images a disc; what lies outside it is stray light and sensor
// noise that must not reach the matcher, so it is set to black.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "omnidir_rectify.h"

namespace {

// The mask writes into an image only when it has the size the mask was computed for
// and three 8-bit channels; anything else would be written out of bounds.
bool maskable(const cv::Mat& image, cv::Size size) { return image.type() == CV_8UC3 && image.size() == size; }

// Blacks the columns [begin, end) of one row.
void blackColumns(cv::Mat& image, int row, int begin, int end)
{
    if (begin >= end) return;
    std::memset(image.ptr<uint8_t>(row) + begin * 3, 0, static_cast<size_t>(end - begin) * 3);
}

void blackPixel(cv::Mat& image, int row, int col)
{
    uint8_t* pixel = image.ptr<uint8_t>(row) + col * 3;
    pixel[0] = pixel[1] = pixel[2] = 0;
}

}  // namespace

void fisheyeRowSpan(cv::Size size, int radius, int row, int& begin, int& end)
{
    const int cx = size.width >> 1;
    const int cy = size.height >> 1;
    const int64_t radiusSquared = static_cast<int64_t>(radius) * radius;
    const int64_t dy = cy - row;
    // A row farther from the centre than the radius misses the circle: no square root of a
    // negative number, the whole row is black.
    begin = end = size.width;
    if (radius < 0 || dy * dy > radiusSquared) return;
    const float root = std::sqrt(static_cast<float>(radiusSquared - dy * dy));
    // Half widths past the image keep the whole row; the clamp also keeps the conversion to
    // int in range.
    const int e = root >= static_cast<float>(size.width) ? size.width : static_cast<int>(root);
    begin = cx - e < 0 ? 0 : cx - e;
    end = cx + e + 1 > size.width ? size.width : cx + e + 1;
}

int convertRawFisheyeImage(int radius, cv::Mat& first, cv::Mat& second)
{
    const cv::Size size = first.size();
    const bool maskFirst = maskable(first, size);
    const bool maskSecond = maskable(second, size);
    for (int i = 0; i < size.height; ++i) {
        int keepBegin, keepEnd;
        fisheyeRowSpan(size, radius, i, keepBegin, keepEnd);
        if (maskFirst) {
            blackColumns(first, i, 0, keepBegin);
            blackColumns(first, i, keepEnd, size.width);
        }
        if (maskSecond) {
            blackColumns(second, i, 0, keepBegin);
            blackColumns(second, i, keepEnd, size.width);
        }
    }
    return 0;
}

int convertRawFisheyeImage(cv::Mat& first, cv::Mat& second, float a, float b, float c, float d)
{
    const cv::Size size = first.size();
    const bool maskFirst = maskable(first, size);
    const bool maskSecond = maskable(second, size);
    const float halfWidth = static_cast<float>(size.width >> 1);
    const float halfHeight = static_cast<float>(size.height >> 1);
    const float centreCol = halfWidth + c, centreRow = halfHeight + d;
    const float axisCol = halfWidth + b, axisRow = halfHeight + a;
    // An ellipse without a positive extent on both axes encloses nothing; dividing by its
    // axes would give infinities or NaN, which no comparison could sort reliably.
    const bool empty = !(axisCol > 0 && axisRow > 0);

    for (int i = 0; i < size.height; ++i) {
        for (int j = 0; j < size.width; ++j) {
            bool outside = empty;
            if (!empty) {
                const float u = (j - centreCol) / axisCol;
                const float v = (i - centreRow) / axisRow;
                outside = !(u * u + v * v <= 1);
            }
            if (!outside) continue;
            if (maskFirst) blackPixel(first, i, j);
            if (maskSecond) blackPixel(second, i, j);
        }
    }
    return 0;
}
