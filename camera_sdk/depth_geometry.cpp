#include "depth_geometry.h"

#include <algorithm>
#include <cmath>

#include <opencv2/core/hal/intrin.hpp>

namespace {
constexpr double pi = 3.141592653589793;
// Sixteenths of a pixel covered by the table: every disparity the 32-disparity matchers give.
constexpr int tableSixteenths = 64 * 16;
}  // namespace

double longlatSpan(double longlatFovDegrees, double lensFovDegrees) { return longlatFovDegrees / lensFovDegrees * pi; }

void DepthGeometry::prepare(int newMode, float newBaseline, int newWidth, double newFocal, double newSpan)
{
    if (newMode == mode && newBaseline == baseline && newWidth == width && newFocal == focal && newSpan == span) return;
    mode = newMode;
    baseline = newBaseline;
    width = newWidth;
    focal = newFocal;
    span = newSpan;
    start = (pi - span) / 2;
    sinStart.clear();
    cosStart.clear();
    cotDisparity.clear();
    if (mode != longlatMode || width <= 0) return;

    sinStart.resize(width);
    cosStart.resize(width);
    for (int j = 0; j < width; ++j) {
        const double angle = start + j * span / width;
        sinStart[j] = std::sin(angle);
        cosStart[j] = std::cos(angle);
    }
    cotDisparity.resize(tableSixteenths);
    for (int k = 1; k < tableSixteenths; ++k) {
        cotDisparity[k] = 1.0 / std::tan(k / 16.0 * span / width);
    }
}

float DepthGeometry::directLonglat(int column, float disparity) const
{
    const double seen = start + static_cast<double>(column - disparity) * span / width;
    return static_cast<float>(baseline * std::sin(seen) / std::sin(disparity * span / width));
}

float DepthGeometry::depth(int column, float disparity) const
{
    if (mode == perspectiveMode) return static_cast<float>(focal * baseline / disparity);
    if (mode != longlatMode || width <= 0) return 0;
    // sin(A - delta) / sin(delta) = sin A * cot delta - cos A, with A per column and delta
    // per disparity: no trigonometry per pixel.
    const float sixteenths = disparity * 16;
    const int k = static_cast<int>(sixteenths);
    if (k == sixteenths && k > 0 && k < tableSixteenths && column >= 0 && column < width) {
        return static_cast<float>(baseline * (sinStart[column] * cotDisparity[k] - cosStart[column]));
    }
    return directLonglat(column, disparity);
}

void DepthGeometry::rowDepths(const float* d, float* z, int cols) const
{
    if (mode == perspectiveMode) {
        const double product = focal * baseline;
        int j = 0;
#if CV_SIMD128_64F
        // Every lane is computed in double, as one pixel is, and the unused ones dropped.
        const cv::v_float64x2 numerator = cv::v_setall_f64(product);
        for (; j + 4 <= cols; j += 4) {
            const cv::v_float32x4 disparity = cv::v_load(d + j);
            const cv::v_float32x4 distance = cv::v_cvt_f32(numerator / cv::v_cvt_f64(disparity),
                                                           numerator / cv::v_cvt_f64_high(disparity));
            cv::v_store(z + j, cv::v_select(disparity > cv::v_setzero_f32(), distance, cv::v_setzero_f32()));
        }
#endif
        for (; j < cols; ++j) {
            const float distance = static_cast<float>(product / d[j]);
            z[j] = d[j] > 0 ? distance : 0.0f;
        }
        return;
    }
    if (mode != longlatMode || width <= 0) {
        for (int j = 0; j < cols; ++j) z[j] = d[j] > 0 ? depth(j, d[j]) : 0.0f;
        return;
    }
    // depth() for the long-lat geometry, its table step inlined: the matchers' disparities are
    // whole sixteenths, so the direct formula serves only values off that grid.
    const double* sinA = sinStart.data();
    const double* cosA = cosStart.data();
    const double* cot = cotDisparity.data();
    for (int j = 0; j < cols; ++j) {
        const float disparity = d[j];
        if (!(disparity > 0)) {
            z[j] = 0.0f;
            continue;
        }
        const float sixteenths = disparity * 16;
        const int k = static_cast<int>(std::min(sixteenths, static_cast<float>(tableSixteenths)));
        if (k == sixteenths && k < tableSixteenths && j < width) {
            z[j] = static_cast<float>(baseline * (sinA[j] * cot[k] - cosA[j]));
        } else {
            z[j] = directLonglat(j, disparity);
        }
    }
}
