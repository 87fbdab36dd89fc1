#include "depth_image.h"

#include <vector>

#include <opencv2/core/hal/intrin.hpp>

#include "depth_color.h"

namespace {

// getclolor's rounding (halves away from zero, into 0..255) for any float, without a branch:
// negative and not-a-number values give 0, values past 255 give 255.
inline unsigned char channelByte(float value)
{
    const float clamped = value > 0 ? (value < 256.0f ? value : 256.0f) : 0.0f;
    const int whole = static_cast<int>(clamped);
    const int rounded = whole + (clamped - static_cast<float>(whole) >= 0.5f ? 1 : 0);
    return static_cast<unsigned char>(rounded < 255 ? rounded : 255);
}

// One row of the colour map, with the same single-precision steps as getclolor.
struct ColourRange {
    float smallest, largest, mid, lowSpan, highSpan, minDepth, maxDepth;
    bool flat;

    ColourRange(float smallest, float largest, float minDepth, float maxDepth)
        : smallest(smallest), largest(largest), mid(smallest + (largest - smallest) / 2), lowSpan(mid - smallest),
          highSpan(largest - mid), minDepth(minDepth), maxDepth(maxDepth), flat(smallest == largest)
    {
    }
};

void colourPixels(const float* z, cv::Vec3b* out, int begin, int end, const ColourRange& c)
{
    for (int j = begin; j < end; ++j) {
        const float v = z[j];
        const bool shown = !c.flat && v > 0 && v >= c.minDepth && v <= c.maxDepth;
        const bool low = v <= c.mid;
        out[j][0] = shown && low ? channelByte((c.mid - v) / c.lowSpan * 255) : 0;
        out[j][1] = shown ? channelByte(low ? (v - c.smallest) / c.lowSpan * 255 : (c.largest - v) / c.highSpan * 255)
                          : 0;
        out[j][2] = shown && !low ? channelByte((v - c.mid) / c.highSpan * 255) : 0;
    }
}

#if CV_SIMD128
// channelByte on four lanes; the packs that follow saturate into 0..255.
inline cv::v_int32x4 channelLanes(const cv::v_float32x4& value)
{
    const cv::v_float32x4 clamped = cv::v_min(cv::v_max(value, cv::v_setzero_f32()), cv::v_setall_f32(256.0f));
    const cv::v_int32x4 whole = cv::v_trunc(clamped);
    const cv::v_float32x4 fraction = clamped - cv::v_cvt_f32(whole);
    // A true lane is all ones (-1): subtracting it adds one.
    return whole - cv::v_reinterpret_as_s32(fraction >= cv::v_setall_f32(0.5f));
}

// Four pixels' channels as 32-bit integers.
inline void colourLanes(const cv::v_float32x4& v, const ColourRange& c, cv::v_int32x4& blue, cv::v_int32x4& green,
                        cv::v_int32x4& red)
{
    const cv::v_float32x4 zero = cv::v_setzero_f32(), scale = cv::v_setall_f32(255.0f);
    const cv::v_float32x4 mid = cv::v_setall_f32(c.mid), lowSpan = cv::v_setall_f32(c.lowSpan);
    const cv::v_float32x4 highSpan = cv::v_setall_f32(c.highSpan);
    const cv::v_float32x4 shown = (v > zero) & (v >= cv::v_setall_f32(c.minDepth)) &
                                  (v <= cv::v_setall_f32(c.maxDepth));
    const cv::v_float32x4 low = v <= mid;
    // A pixel needs the low half's quotients or the high half's, never both: the operands are
    // chosen first, so each lane still divides exactly as one pixel does, twice instead of
    // four times.
    const cv::v_float32x4 span = cv::v_select(low, lowSpan, highSpan);
    const cv::v_float32x4 outer = cv::v_select(low, mid - v, v - mid) / span * scale;  // blue or red
    const cv::v_float32x4 inner =
        cv::v_select(low, v - cv::v_setall_f32(c.smallest), cv::v_setall_f32(c.largest) - v) / span * scale;
    blue = channelLanes(cv::v_select(shown & low, outer, zero));
    green = channelLanes(cv::v_select(shown, inner, zero));
    red = channelLanes(cv::v_select(shown & low, zero, cv::v_select(shown, outer, zero)));
}
#endif

void colourRow(const float* z, cv::Vec3b* out, int cols, const ColourRange& c)
{
    int j = 0;
#if CV_SIMD128
    if (!c.flat) {
        for (; j + 16 <= cols; j += 16) {
            cv::v_int32x4 b[4], g[4], r[4];
            for (int k = 0; k < 4; ++k) colourLanes(cv::v_load(z + j + 4 * k), c, b[k], g[k], r[k]);
            const cv::v_uint8x16 blue = cv::v_pack_u(cv::v_pack(b[0], b[1]), cv::v_pack(b[2], b[3]));
            const cv::v_uint8x16 green = cv::v_pack_u(cv::v_pack(g[0], g[1]), cv::v_pack(g[2], g[3]));
            const cv::v_uint8x16 red = cv::v_pack_u(cv::v_pack(r[0], r[1]), cv::v_pack(r[2], r[3]));
            cv::v_store_interleave(out[j].val, blue, green, red);
        }
    }
#endif
    colourPixels(z, out, j, cols, c);
}

// Widens [smallest, largest] to the distances z[j] of the pixels whose disparity d[j] lies
// above the gate.
void gatedRange(const float* d, const float* z, int cols, float gate, float& smallest, float& largest)
{
    int j = 0;
#if CV_SIMD128
    cv::v_float32x4 low = cv::v_setall_f32(smallest), high = cv::v_setall_f32(largest);
    const cv::v_float32x4 gates = cv::v_setall_f32(gate);
    for (; j + 4 <= cols; j += 4) {
        const cv::v_float32x4 distance = cv::v_load(z + j);
        const cv::v_float32x4 gated = cv::v_load(d + j) > gates;
        low = cv::v_min(low, cv::v_select(gated, distance, low));
        high = cv::v_max(high, cv::v_select(gated, distance, high));
    }
    smallest = cv::v_reduce_min(low);
    largest = cv::v_reduce_max(high);
#endif
    for (; j < cols; ++j) {
        const bool gated = d[j] > gate;
        largest = gated && z[j] > largest ? z[j] : largest;
        smallest = gated && z[j] < smallest ? z[j] : smallest;
    }
}

// to[cols - 1 - j] = from[j].
void reversedRow(const float* from, float* to, int cols)
{
    int j = 0;
#if CV_SIMD128
    for (; j + 4 <= cols; j += 4) cv::v_store(to + cols - 4 - j, cv::v_reverse(cv::v_load(from + j)));
#endif
    for (; j < cols; ++j) to[cols - 1 - j] = from[j];
}

}  // namespace

// Both getters run on the calling thread alone: on the robot's two cores the matching lanes
// keep both busy, so stripes on OpenCV's workers only add their hand-over to every image
// (more CPU per image for a fraction of a millisecond less wall time), and the pool stays
// the program's.
void colourDepthImage(const cv::Mat& disparity, const DepthGeometry& geometry, float minDepth, float maxDepth,
                      cv::Mat& image, cv::Mat& distances)
{
    image.create(disparity.size(), CV_8UC3);
    distances.create(disparity.size(), CV_32FC1);

    // First pass: the distance of every pixel with a disparity, kept for the colouring pass,
    // and the range of those whose disparity passes the gate.
    float largest = 0.0f;
    float smallest = 1e11f;
    thread_local std::vector<float> row;
    row.resize(static_cast<size_t>(disparity.cols));
    for (int i = 0; i < disparity.rows; ++i) {
        const float* d = disparity.ptr<float>(i);
        geometry.rowDepths(d, row.data(), disparity.cols);
        gatedRange(d, row.data(), disparity.cols, minDepth, smallest, largest);
        // The half turn, done here on the distances: the colouring then writes the image in
        // its final place.
        reversedRow(row.data(), distances.ptr<float>(disparity.rows - 1 - i), disparity.cols);
    }
    if (largest > maxDepth) largest = maxDepth;
    if (smallest < minDepth) smallest = minDepth;

    // Second pass: a pixel with a distance inside the limits gets its colour, every other
    // pixel is black (no disparity leaves a distance of 0).
    const ColourRange range(smallest, largest, minDepth, maxDepth);
    for (int i = 0; i < disparity.rows; ++i) {
        colourRow(distances.ptr<float>(i), image.ptr<cv::Vec3b>(i), disparity.cols, range);
    }
}

void floatDepthMap(const cv::Mat& disparity, const DepthGeometry& geometry, float minDepth, float maxDepth,
                   cv::Mat& depth)
{
    depth.create(disparity.size(), CV_32FC1);
    for (int i = 0; i < disparity.rows; ++i) {
        const float* d = disparity.ptr<float>(i);
        float* z = depth.ptr<float>(i);
        geometry.rowDepths(d, z, disparity.cols);
        for (int j = 0; j < disparity.cols; ++j) {
            const float distance = z[j] > maxDepth || z[j] < minDepth ? 0.0f : z[j];
            z[j] = d[j] <= minDepth ? -1.0f : distance;
        }
    }
}
