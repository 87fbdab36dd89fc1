/*
 * Renders a synthetic two-camera fisheye rig by casting each pixel's ray into a scene of
 * axis-aligned textured boxes, and gives the true distance along any ray. UnifiedLens::lift turns
 * a pixel into a unit ray in the camera frame. render rotates that ray into the rig frame with
 * toRig and colours it from the nearest box that firstHit finds. frame caches one rendering per
 * raw size under a mutex, and instance holds the one rig, whose constructor fixes the lenses and
 * poses. calibration exports the same parameters in the order the camera class reads them.
 */
#include "stereo_rig.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>

#include <opencv2/calib3d.hpp>

namespace {

// ---- Unified lens -------------------------------------------------------------------------

void distort(const UnifiedLens& lens, double xu, double yu, double& xd, double& yd)
{
    // Radial factor 1 + k1 r² + k2 r⁴ plus tangential terms in p1 and p2; for camera 0 at (0.5,
    // 0): r2 = 0.25, radial = 0.99275, and the p2 term gives xd ≈ 0.49615.
    const double k1 = lens.D[0], k2 = lens.D[1], p1 = lens.D[2], p2 = lens.D[3];
    const double r2 = xu * xu + yu * yu;
    const double radial = 1 + k1 * r2 + k2 * r2 * r2;
    xd = xu * radial + 2 * p1 * xu * yu + p2 * (r2 + 2 * xu * xu);
    yd = yu * radial + p1 * (r2 + 2 * yu * yu) + 2 * p2 * xu * yu;
}

// ---- Scene --------------------------------------------------------------------------------

struct Box {
    // Opposite corners in the rig frame, in metres; seed picks the box's texture.
    cv::Vec3d low, high;
    uint32_t seed;
    bool inside;  // the room: seen from within
};

// The room comes first and contains both camera centres, so a ray from either camera meets a wall
// unless a nearer box blocks it.
const Box sceneBoxes[] = {
    {{-0.55, -0.45, -0.35}, {0.60, 0.35, 0.85}, 11, true},   // room: walls, floor, ceiling
    {{0.04, -0.03, 0.37}, {0.20, 0.13, 0.53}, 23, false},    // box ahead, right
    {{-0.23, -0.11, 0.25}, {-0.13, -0.01, 0.35}, 37, false}, // small box ahead, left, nearest
    {{-0.48, 0.04, -0.01}, {-0.36, 0.16, 0.11}, 41, false},  // box beside the cameras
    {{0.30, -0.30, 0.10}, {0.42, -0.18, 0.30}, 53, false},   // box up and right
};

// Hashes an integer lattice point and a seed to a value in [0, 1] from the low 16 bits; unsigned
// arithmetic wraps, so every input gives a defined result.
double lattice(int x, int y, uint32_t seed)
{
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xffffu) / 65535.0;
}

double valueNoise(double x, double y, uint32_t seed)
{
    // std::floor keeps negative coordinates on the correct cell: x = -0.3 gives ix = -1 and tx =
    // 0.7.
    const double fx = std::floor(x), fy = std::floor(y);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    const double tx = x - fx, ty = y - fy;
    // Smoothstep weights 3t² - 2t³ blend the four corner values, so the noise is continuous and
    // stays in [0, 1]; x = 2.5 gives sx = 0.5, the mean of the two neighbours.
    const double sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    const double top = lattice(ix, iy, seed) * (1 - sx) + lattice(ix + 1, iy, seed) * sx;
    const double bottom = lattice(ix, iy + 1, seed) * (1 - sx) + lattice(ix + 1, iy + 1, seed) * sx;
    return top * (1 - sy) + bottom * sy;
}

// Blotches of 3 cm, 1.2 cm and 5 mm: enough structure for the matcher at every distance.
double texture(double a, double b, uint32_t seed)
{
    // The weights sum to 1, so the result stays in [0, 1]; the seed offsets keep the three scales
    // independent.
    return 0.5 * valueNoise(a / 0.03, b / 0.03, seed) + 0.3 * valueNoise(a / 0.012, b / 0.012, seed + 101) +
           0.2 * valueNoise(a / 0.005, b / 0.005, seed + 202);
}

// Distance to the box along the ray and the axis of the face hit; false when missed.
bool hitBox(const Box& box, const cv::Vec3d& origin, const cv::Vec3d& dir, double& t, int& axis)
{
    // Slab test: the ray is inside the box between the latest entry and the earliest exit over the
    // three axes.
    double tNear = -std::numeric_limits<double>::infinity(), tFar = std::numeric_limits<double>::infinity();
    int nearAxis = 0, farAxis = 0;
    for (int k = 0; k < 3; ++k) {
        // A ray parallel to a pair of faces never crosses them, so it hits only if the origin
        // already lies between them.
        if (std::abs(dir[k]) < 1e-12) {
            if (origin[k] < box.low[k] || origin[k] > box.high[k]) return false;
            continue;
        }
        double t0 = (box.low[k] - origin[k]) / dir[k], t1 = (box.high[k] - origin[k]) / dir[k];
        // t0 becomes the entry and t1 the exit whatever the sign of dir[k].
        if (t0 > t1) std::swap(t0, t1);
        if (t0 > tNear) {
            tNear = t0;
            nearAxis = k;
        }
        if (t1 < tFar) {
            tFar = t1;
            farAxis = k;
        }
    }
    // The intervals of the three axes do not overlap, so the ray passes beside the box.
    if (tNear > tFar) return false;
    // From inside the room tNear is negative; the wall seen is the exit face. From the origin
    // along (0, 0, 1) this gives t = 0.85 on axis 2.
    if (box.inside) {
        t = tFar;
        axis = farAxis;
        return tFar > 0;
    }
    t = tNear;
    axis = nearAxis;
    // A non-positive entry means the box is behind the origin or contains it, and both count as a
    // miss.
    return tNear > 0;
}

bool firstHit(const cv::Vec3d& origin, const cv::Vec3d& dir, double& t, const Box*& hitBoxPtr, int& axis)
{
    // Keeps the nearest hit. The strict < lets the earlier box win a tie. axis is written only on
    // a hit.
    t = std::numeric_limits<double>::infinity();
    hitBoxPtr = nullptr;
    for (const Box& box : sceneBoxes) {
        double boxT;
        int boxAxis;
        if (hitBox(box, origin, dir, boxT, boxAxis) && boxT < t) {
            t = boxT;
            hitBoxPtr = &box;
            axis = boxAxis;
        }
    }
    return hitBoxPtr != nullptr;
}

cv::Matx33d rotation(double rx, double ry, double rz)
{
    cv::Matx33d r;
    // The vector is an axis-angle rotation in radians.
    cv::Rodrigues(cv::Vec3d(rx, ry, rz), r);
    return r;
}

// Returns a Mat with its own copy of the data rather than a header on the temporary Matx.
cv::Mat matOf(const cv::Matx33d& m) { return cv::Mat(m).clone(); }

}  // namespace

bool UnifiedLens::lift(double u, double v, cv::Vec3d& ray) const
{
    // Unpacks K, including the skew s, which couples x to y.
    const double fx = K(0, 0), s = K(0, 1), cx = K(0, 2), fy = K(1, 1), cy = K(1, 2);
    // Inverts K: y first, because x depends on it through the skew.
    const double yd = (v - cy) / fy;
    const double xd = (u - cx - s * yd) / fx;
    double xu = xd, yu = yd;
    // Fixed-point inversion of the distortion: each step moves the undistorted guess by the
    // residual of its distorted image.
    for (int iteration = 0; iteration < 50; ++iteration) {
        double x, y;
        distort(*this, xu, yu, x, y);
        xu -= x - xd;
        yu -= y - yd;
    }
    double x, y;
    distort(*this, xu, yu, x, y);
    // Pixels where the 50 steps did not settle to 1e-9 get no ray.
    if (std::abs(x - xd) > 1e-9 || std::abs(y - yd) > 1e-9) return false;

    // Inverse of the sphere projection: the point of the unit sphere seen at (xu, yu).
    const double r2 = xu * xu + yu * yu;
    // Solves for f so that (f xu, f yu, f - xi) lies on the unit sphere. The root is real unless
    // xi > 1 and r² > 1 / (xi² - 1); for xi = 1.2 that is r > 1.51.
    const double under = 1 + (1 - xi * xi) * r2;
    if (under < 0) return false;
    const double f = (xi + std::sqrt(under)) / (1 + r2);
    ray = cv::Vec3d(f * xu, f * yu, f - xi);
    // Past the sphere's visible limit the projection folds back on itself.
    return ray[2] + xi > 0 && ray[2] > -1 / xi;
}

UnifiedLens UnifiedLens::scaled(double s) const
{
    UnifiedLens lens = *this;
    // Only rows 0 and 1 scale: fx, skew, cx, fy and cy. For s = 0.5, fx 420 becomes 210 and cx
    // 465.5 becomes 232.75, while the row (0, 0, 1) stays.
    for (int c = 0; c < 3; ++c) {
        lens.K(0, c) *= s;
        lens.K(1, c) *= s;
    }
    return lens;
}

StereoRig::StereoRig()
{
    // Lenses of about 222 degrees: the edge of the view lands near radius 450 of the 928 x 800 half.
    cameras[0].lens = {cv::Matx33d(420.0, 0.0, 465.5, 0.0, 421.5, 401.0, 0.0, 0.0, 1.0),
                       cv::Vec4d(-0.03, 0.004, 0.0004, -0.0003), 1.2};
    // The second lens differs slightly in K, D and xi, so the two halves are not copies.
    cameras[1].lens = {cv::Matx33d(418.0, 0.0, 462.0, 0.0, 419.0, 398.5, 0.0, 0.0, 1.0),
                       cv::Vec4d(-0.028, 0.0035, -0.0002, 0.0005), 1.15};
    // Small rectifying rotations in radians, one per camera.
    cameras[0].toRig = rotation(0.010, -0.020, 0.005);
    cameras[1].toRig = rotation(-0.008, 0.015, -0.010);
    cameras[0].centre = cv::Vec3d(0, 0, 0);
    // The baseline is 25 mm along the rig's x axis.
    cameras[1].centre = cv::Vec3d(0.025, 0, 0);
}

const StereoRig& StereoRig::instance()
{
    // A function-local static is built once, on the first call, even with concurrent callers.
    static const StereoRig rig;
    return rig;
}

std::vector<cv::Mat> StereoRig::calibration(bool right) const
{
    const RigCamera& camera = cameras[right ? 1 : 0];
    // First centre minus second, in millimetres: (0 - 0.025) * 1000 gives (-25, 0, 0).
    const cv::Vec3d t = (cameras[0].centre - cameras[1].centre) * 1000.0;
    // Five independent Mats in the order K (3x3), D (1x4), xi (1x1), R (3x3), T (3x1).
    return {matOf(camera.lens.K), cv::Mat(cv::Matx14d(camera.lens.D(0), camera.lens.D(1), camera.lens.D(2),
                                                      camera.lens.D(3)))
                                      .clone(),
            (cv::Mat_<double>(1, 1) << camera.lens.xi), matOf(camera.toRig), cv::Mat(t).clone()};
}

// 0.025 m for this rig.
double StereoRig::baselineMetres() const { return cv::norm(cameras[1].centre - cameras[0].centre); }

double StereoRig::distance(const cv::Vec3d& origin, const cv::Vec3d& direction) const
{
    double t;
    const Box* box;
    int axis;
    // Returns 0 on a miss; the room normally catches every ray from a camera centre.
    return firstHit(origin, direction, t, box, axis) ? t : 0.0;
}

cv::Vec3d StereoRig::colour(const cv::Vec3d& origin, const cv::Vec3d& direction) const
{
    double t;
    const Box* box;
    int axis = 0;
    if (!firstHit(origin, direction, t, box, axis)) return cv::Vec3d(0, 0, 0);
    const cv::Vec3d p = origin + t * direction;
    // The two coordinates lying in the plane of the hit face serve as texture coordinates; a face
    // across the z axis uses (x, y).
    const double a = p[(axis + 1) % 3], b = p[(axis + 2) % 3];
    // Each face of each box gets its own seed, so neighbouring faces look different to the
    // matcher.
    const uint32_t seed = box->seed * 7 + static_cast<uint32_t>(axis);
    // Each channel lies in [40, 240], so a surface is never black; black means a miss.
    return cv::Vec3d(40 + 200 * texture(a, b, seed), 40 + 200 * texture(a, b, seed + 1000),
                     40 + 200 * texture(a, b, seed + 2000));
}

StereoRig::Frame StereoRig::render(cv::Size rawSize) const
{
    const int half = rawSize.width / 2;
    // The scale is relative to the 1856-wide frame the calibration describes: 928 gives 0.5.
    const double scale = rawSize.width / 1856.0;
    Frame frame;
    frame.sideBySide = cv::Mat::zeros(rawSize, CV_8UC3);
    // Only the first camera's half gets true distances.
    frame.leftDistance = cv::Mat::zeros(rawSize.height, half, CV_32FC1);
    // The rectified images have a quarter of the full frame's width, so its pixels are fine
    // enough alone; the half-size frame takes 2 x 2 samples per pixel against aliasing.
    const std::vector<cv::Vec2d> offsets = rawSize.width >= 1856
                                               ? std::vector<cv::Vec2d>{{0.0, 0.0}}
                                               : std::vector<cv::Vec2d>{{-0.25, -0.25}, {0.25, -0.25}, {-0.25, 0.25}, {0.25, 0.25}};
    const int samples = static_cast<int>(offsets.size());
    // The cameras render one after the other; parallel_for_ splits the rows into disjoint ranges,
    // so threads never write the same pixel.
    for (int index = 0; index < 2; ++index) {
        const RigCamera& camera = cameras[index];
        const UnifiedLens lens = camera.lens.scaled(scale);
        // colRange is a view, so pixels written here land in frame.sideBySide.
        cv::Mat image = frame.sideBySide.colRange(index * half, (index + 1) * half);
        cv::parallel_for_(cv::Range(0, rawSize.height), [&](const cv::Range& rows) {
            for (int v = rows.start; v < rows.end; ++v) {
                for (int u = 0; u < half; ++u) {
                    cv::Vec3d sum(0, 0, 0);
                    int lifted = 0;
                    for (const cv::Vec2d& offset : offsets) {
                        cv::Vec3d ray;
                        // A sample that lifts to no ray adds nothing.
                        if (!lens.lift(u + offset[0], v + offset[1], ray)) continue;
                        sum += colour(camera.centre, camera.toRig * ray);
                        ++lifted;
                    }
                    // A pixel is written only when every sample lifted, so the rim of the fisheye
                    // circle stays black instead of taking a partial average.
                    if (lifted == samples) {
                        image.at<cv::Vec3b>(v, u) = cv::Vec3b(cv::saturate_cast<uchar>(sum[0] / samples),
                                                              cv::saturate_cast<uchar>(sum[1] / samples),
                                                              cv::saturate_cast<uchar>(sum[2] / samples));
                    }
                    cv::Vec3d ray;
                    // The distance comes from the pixel centre alone, with no offset, whatever the
                    // sample pattern.
                    if (index == 0 && lens.lift(u, v, ray)) {
                        frame.leftDistance.at<float>(v, u) =
                            static_cast<float>(distance(camera.centre, camera.toRig * ray));
                    }
                }
            }
        });
    }
    return frame;
}

const StereoRig::Frame& StereoRig::frame(cv::Size rawSize) const
{
    // The lock makes concurrent first requests for a size wait for one rendering rather than
    // render twice.
    static std::mutex renderLock;
    std::lock_guard<std::mutex> guard(renderLock);
    for (const auto& rendered : frames) {
        if (rendered.first == rawSize) return rendered.second;
    }
    // frames is a std::list, so references to earlier frames stay valid when a new size is
    // appended.
    frames.emplace_back(rawSize, render(rawSize));
    return frames.back().second;
}
