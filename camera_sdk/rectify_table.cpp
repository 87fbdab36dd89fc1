#include "rectify_table.h"

#include <algorithm>

#include <opencv2/imgproc.hpp>

#include "recycled_images.h"

void RectifyTable::set(const cv::Mat& mapX, const cv::Mat& mapY)
{
    if (mapX.empty() || mapY.empty()) {
        positions.release();
        cells.release();
        return;
    }
    cv::convertMaps(mapX, mapY, positions, cells, CV_16SC2, false);
}

namespace {

// cv::remap shares an image of more than about 65536 pixels out to OpenCV's workers. Matching
// keeps both cores busy, so that sharing only adds the workers' hand-over and idle spinning
// to the CPU time of every frame; bands below the limit are remapped on the calling thread.
// Every output pixel depends only on its own table entry, so the bands give the same image.
constexpr int bandPixels = 1 << 15;

}  // namespace

void RectifyTable::apply(const cv::Mat& image, cv::Mat& out) const
{
    ownBuffer(out);
    // Tables that could not be made leave nothing to rectify.
    if (empty()) {
        out.release();
        return;
    }
    out.create(positions.size(), image.type());
    const int bandRows = std::max(1, bandPixels / std::max(1, positions.cols));
    for (int row = 0; row < positions.rows; row += bandRows) {
        const cv::Range rows(row, std::min(positions.rows, row + bandRows));
        cv::Mat band = out.rowRange(rows);
        cv::remap(image, band, positions.rowRange(rows), cells.rowRange(rows), cv::INTER_LINEAR,
                  cv::BORDER_CONSTANT, cv::Scalar());
    }
}
