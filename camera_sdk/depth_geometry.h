#ifndef CAMERA_SDK_DEPTH_GEOMETRY_H
#define CAMERA_SDK_DEPTH_GEOMETRY_H

#include <vector>

// Distance from disparity in the two rectified geometries the camera builds.
//
// Long-lat images span `span` radians on both axes, centred on the optical axis: column u
// looks at the angle start + u * span / W from the baseline's far end, start = (pi - span) / 2.
// A point seen at column j in the first image and j - d in the second lies at
// B * sin(start + (j - d) * span / W) / sin(d * span / W) from the first camera (law of sines
// in the triangle of the two centres and the point): a distance along the ray.
// Perspective images give the depth along the optical axis, f * B / d.
class DepthGeometry {
public:
    static constexpr int longlatMode = 1;
    static constexpr int perspectiveMode = 2;

    // Rebuilds the per-column and per-disparity tables only when a parameter changed, so a
    // thread that keeps one object computes them once.
    void prepare(int mode, float baseline, int width, double focal, double span);

    // Distance in metres for a pixel at `column` with `disparity` pixels (> 0).
    float depth(int column, float disparity) const;

    // The distances of one row of `cols` pixels: z[j] = depth(j, d[j]) where d[j] > 0, and 0
    // where it is not. One call per row keeps the per-pixel work a plain loop.
    void rowDepths(const float* d, float* z, int cols) const;

private:
    float directLonglat(int column, float disparity) const;

    int mode = 0;
    float baseline = 0;
    int width = 0;
    double focal = 0;
    double span = 0;
    double start = 0;
    std::vector<double> sinStart, cosStart;
    // cot(d * span / W) for d in sixteenths of a pixel, the matcher's own resolution.
    std::vector<double> cotDisparity;
};

// The angle the long-lat images span: longlatFov / lensFov of pi radians.
double longlatSpan(double longlatFovDegrees, double lensFovDegrees);

#endif
