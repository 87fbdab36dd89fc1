/*
 * Builds the largest YAML text of 3x3 matrices that OpenCV writes and that still fits in
 * maxYamlFileBytes, by binary search on the matrix count.
 */
#include "largest_yaml_text.h"

#include <opencv2/core.hpp>

#include "yaml_reader.h"

namespace {

// Writes `count` 3x3 double matrices into an in-memory YAML storage, each with its own value, so
// the text grows with `count`.
std::string matricesText(int count)
{
    cv::FileStorage fs(".yaml", cv::FileStorage::WRITE | cv::FileStorage::MEMORY | cv::FileStorage::FORMAT_YAML);
    for (int key = 0; key < count; ++key)
        fs << "Matrix" + std::to_string(key) << cv::Mat(3, 3, CV_64F, cv::Scalar(123.456789 + key));
    return fs.releaseAndGetString();
}

}  // namespace

std::string largestYamlText()
{
    // The most matrices that fit: fits(low), !fits(high).
    int low = 1, high = 4096;
    // Stops when the bounds are adjacent, which leaves `low` as the largest count that fits.
    while (high - low > 1) {
        const int middle = (low + high) / 2;
        (matricesText(middle).size() <= maxYamlFileBytes ? low : high) = middle;
    }
    return matricesText(low);
}
