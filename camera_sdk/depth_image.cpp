#include "depth_image.h"

#include <algorithm>
#include <mutex>

#include "depth_color.h"

namespace {

// Rows are shared out to OpenCV's workers in this many stripes; both passes are plain
// per-pixel arithmetic, so the image is done in a fraction of a frame on two cores.
constexpr int stripes = 8;

}  // namespace

void colourDepthImage(const cv::Mat& disparity, const DepthGeometry& geometry, float minDepth, float maxDepth,
                      cv::Mat& image, cv::Mat& distances)
{
    image.create(disparity.size(), CV_8UC3);
    distances.create(disparity.size(), CV_32FC1);

    // First pass: the distances, kept for the colouring pass, and their range.
    float largest = 0.0f;
    float smallest = 1e11f;
    std::mutex rangeLock;
    cv::parallel_for_(
        cv::Range(0, disparity.rows),
        [&](const cv::Range& rows) {
            float stripeLargest = 0.0f, stripeSmallest = 1e11f;
            for (int i = rows.start; i < rows.end; ++i) {
                const float* d = disparity.ptr<float>(i);
                float* z = distances.ptr<float>(i);
                for (int j = 0; j < disparity.cols; ++j) {
                    if (d[j] <= minDepth) continue;
                    z[j] = geometry.depth(j, d[j]);
                    stripeLargest = std::max(stripeLargest, z[j]);
                    stripeSmallest = std::min(stripeSmallest, z[j]);
                }
            }
            std::lock_guard<std::mutex> guard(rangeLock);
            largest = std::max(largest, stripeLargest);
            smallest = std::min(smallest, stripeSmallest);
        },
        stripes);
    if (largest > maxDepth) largest = maxDepth;
    if (smallest < minDepth) smallest = minDepth;

    cv::parallel_for_(
        cv::Range(0, disparity.rows),
        [&](const cv::Range& rows) {
            for (int i = rows.start; i < rows.end; ++i) {
                const float* d = disparity.ptr<float>(i);
                const float* z = distances.ptr<float>(i);
                cv::Vec3b* out = image.ptr<cv::Vec3b>(i);
                for (int j = 0; j < disparity.cols; ++j) {
                    out[j] = cv::Vec3b(0, 0, 0);
                    if (d[j] <= 0) continue;
                    float distance = d[j] > minDepth ? z[j] : geometry.depth(j, d[j]);
                    if (distance > maxDepth || distance < minDepth) distance = 0;
                    if (distance > 0) out[j] = depthColour(smallest, largest, distance);
                }
            }
        },
        stripes);
}

void floatDepthMap(const cv::Mat& disparity, const DepthGeometry& geometry, float minDepth, float maxDepth,
                   cv::Mat& depth)
{
    depth.create(disparity.size(), CV_32FC1);
    cv::parallel_for_(
        cv::Range(0, disparity.rows),
        [&](const cv::Range& rows) {
            for (int i = rows.start; i < rows.end; ++i) {
                const float* d = disparity.ptr<float>(i);
                float* z = depth.ptr<float>(i);
                for (int j = 0; j < disparity.cols; ++j) {
                    if (d[j] <= minDepth) {
                        z[j] = -1;
                        continue;
                    }
                    const float distance = geometry.depth(j, d[j]);
                    z[j] = distance > maxDepth || distance < minDepth ? 0 : distance;
                }
            }
        },
        stripes);
}
