#include "rectify_table.h"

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

void RectifyTable::apply(const cv::Mat& image, cv::Mat& out) const
{
    ownBuffer(out);
    cv::remap(image, out, positions, cells, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar());
}
