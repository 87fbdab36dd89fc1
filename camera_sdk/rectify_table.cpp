/*
 * Turns float remap tables once into cv::remap's fixed-point form, then rectifies images with it,
 * into the caller's reused buffer when it alone holds one.
 */
#include "rectify_table.h"

#include <opencv2/imgproc.hpp>

#include "calling_thread_bands.h"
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

void RectifyTable::apply(const cv::Mat& image, cv::Mat& out) const
{
    ownBuffer(out);
    // Tables that could not be made leave nothing to rectify.
    if (empty()) {
        out.release();
        return;
    }
    out.create(positions.size(), image.type());
    inCallingThreadBands(positions.rows, positions.cols, [&](const cv::Range& rows) {
        cv::Mat band = out.rowRange(rows);
        // Each band gets the whole source image, since its table rows may point at any source row.
        cv::remap(image, band, positions.rowRange(rows), cells.rowRange(rows), cv::INTER_LINEAR,
                  cv::BORDER_CONSTANT, cv::Scalar());
    });
}
