// Remap tables of the unified camera model: a ray is put on the unit sphere, projected
// from a point xi behind the sphere's centre and distorted (two radial, two tangential terms).
#include "omnidir_rectify.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <opencv2/core/hal/intrin.hpp>
#include <opencv2/core/utility.hpp>

namespace {

constexpr double kPi = 3.141592653589793;

// The 3x3 matrices of one table build, read once so that the per-pixel loop touches
// no cv::Mat. Row products keep the association of MatRowMul, ((a0*x + a1*y) + a2*z),
// so every entry is bit-identical to the per-pixel algorithm.
struct Matrix3 {
    double m[9];

    explicit Matrix3(const cv::Mat& mat)
    {
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) m[r * 3 + c] = mat.at<double>(r, c);
        }
    }
    double row(int r, double a, double b, double c) const
    {
        return m[r * 3] * a + m[r * 3 + 1] * b + m[r * 3 + 2] * c;
    }
};

struct LensModel {
    double fx, fy, cx, cy, s;
    double k1, k2, p1, p2;
    double xi;
};

// A sine and cosine pair kept for the last angle asked for: along a long-lat row one of
// the two angles repeats, and the same bits give the same sine and cosine.
class SinCosCache {
public:
    SinCosCache() : bits(0), valid(false), sine(0.0), cosine(0.0) {}
    void get(double angle, double& s, double& c)
    {
        uint64_t angleBits;
        std::memcpy(&angleBits, &angle, sizeof(angleBits));
        if (!valid || angleBits != bits) {
            sine = std::sin(angle);
            cosine = std::cos(angle);
            bits = angleBits;
            valid = true;
        }
        s = sine;
        c = cosine;
    }

private:
    uint64_t bits;
    bool valid;
    double sine, cosine;
};

// Projects the ray (X, Y, Z) through the lens and stores its pixel in the two tables.
inline void projectRay(const LensModel& lens, double X, double Y, double Z, float& mapX, float& mapY)
{
    const double n = std::sqrt(X * X + Y * Y + Z * Z);
    const double Xs = X / n, Ys = Y / n, Zs = Z / n;
    const double xu = Xs / (Zs + lens.xi), yu = Ys / (Zs + lens.xi);

    const double r2 = xu * xu + yu * yu;
    const double r4 = r2 * r2;
    const double c = 1 + lens.k1 * r2 + lens.k2 * r4;
    const double xd = xu * c + 2 * lens.p1 * xu * yu + lens.p2 * (r2 + 2 * xu * xu);
    const double yd = yu * c + lens.p1 * (r2 + 2 * yu * yu) + 2 * lens.p2 * xu * yu;

    mapX = static_cast<float>(lens.fx * xd + lens.s * yd + lens.cx);
    mapY = static_cast<float>(lens.fy * yd + lens.cy);
}

// The rays of one table row, projected together.
struct RowRays {
    explicit RowRays(int width) : X(width), Y(width), Z(width) {}
    std::vector<double> X, Y, Z;
};

// projectRay over a row, two rays per instruction where the processor has double-precision
// vectors. The vector steps are the scalar ones in the same order, each correctly rounded, so
// the tables do not depend on which path filled them.
void projectRow(const LensModel& lens, const RowRays& rays, float* mapX, float* mapY)
{
    const int width = static_cast<int>(rays.X.size());
    int j = 0;
#if CV_SIMD128_64F
    const cv::v_float64x2 one = cv::v_setall_f64(1.0), two = cv::v_setall_f64(2.0);
    const cv::v_float64x2 xi = cv::v_setall_f64(lens.xi);
    const cv::v_float64x2 k1 = cv::v_setall_f64(lens.k1), k2 = cv::v_setall_f64(lens.k2);
    const cv::v_float64x2 p1 = cv::v_setall_f64(lens.p1), p2 = cv::v_setall_f64(lens.p2);
    const cv::v_float64x2 fx = cv::v_setall_f64(lens.fx), fy = cv::v_setall_f64(lens.fy);
    const cv::v_float64x2 cx = cv::v_setall_f64(lens.cx), cy = cv::v_setall_f64(lens.cy);
    const cv::v_float64x2 s = cv::v_setall_f64(lens.s);
    for (; j + 2 <= width; j += 2) {
        const cv::v_float64x2 X = cv::v_load(&rays.X[j]), Y = cv::v_load(&rays.Y[j]), Z = cv::v_load(&rays.Z[j]);
        const cv::v_float64x2 n = cv::v_sqrt(X * X + Y * Y + Z * Z);
        const cv::v_float64x2 Xs = X / n, Ys = Y / n, Zs = Z / n;
        const cv::v_float64x2 xu = Xs / (Zs + xi), yu = Ys / (Zs + xi);

        const cv::v_float64x2 r2 = xu * xu + yu * yu;
        const cv::v_float64x2 r4 = r2 * r2;
        const cv::v_float64x2 c = one + k1 * r2 + k2 * r4;
        const cv::v_float64x2 xd = xu * c + two * p1 * xu * yu + p2 * (r2 + two * xu * xu);
        const cv::v_float64x2 yd = yu * c + p1 * (r2 + two * yu * yu) + two * p2 * xu * yu;

        double pixelX[2], pixelY[2];
        cv::v_store(pixelX, fx * xd + s * yd + cx);
        cv::v_store(pixelY, fy * yd + cy);
        mapX[j] = static_cast<float>(pixelX[0]);
        mapX[j + 1] = static_cast<float>(pixelX[1]);
        mapY[j] = static_cast<float>(pixelY[0]);
        mapY[j + 1] = static_cast<float>(pixelY[1]);
    }
#endif
    for (; j < width; ++j) projectRay(lens, rays.X[j], rays.Y[j], rays.Z[j], mapX[j], mapY[j]);
}

// Fills rows [range.start, range.end) of both tables; rows are independent, so any split
// of the rows over threads gives the same tables.
class RectifyRows : public cv::ParallelLoopBody {
public:
    RectifyRows(const LensModel& lens, const Matrix3& target, const Matrix3& rotation, double xi2, int mode,
                cv::Mat& mapX, cv::Mat& mapY)
        : lens(lens), target(target), rotation(rotation), xi2(xi2), mode(mode), mapX(mapX), mapY(mapY)
    {
    }

    void operator()(const cv::Range& range) const override
    {
        RowRays rays(mapX.cols);
        for (int i = range.start; i < range.end; ++i) {
            switch (mode) {
            case 0: sphericalRays(i, rays); break;
            case 1: longlatRays(i, rays); break;
            default: perspectiveRays(i, rays); break;
            }
            projectRow(lens, rays, mapX.ptr<float>(i), mapY.ptr<float>(i));
        }
    }

private:
    // target is (P*R)^-1.
    void perspectiveRays(int i, RowRays& rays) const
    {
        const double y = i;
        for (int j = 0; j < mapX.cols; ++j) {
            const double x = j;
            rays.X[j] = target.row(0, x, y, 1);
            rays.Y[j] = target.row(1, x, y, 1);
            rays.Z[j] = target.row(2, x, y, 1);
        }
    }

    // target is P^-1 and gives the two angles; rotation is R^-1.
    void longlatRays(int i, RowRays& rays) const
    {
        const double y = i;
        SinCosCache thetaCache, phiCache;
        for (int j = 0; j < mapX.cols; ++j) {
            const double x = j;
            double sinTheta, cosTheta, sinPhi, cosPhi;
            thetaCache.get(target.row(0, x, y, 1), sinTheta, cosTheta);
            phiCache.get(target.row(1, x, y, 1), sinPhi, cosPhi);
            const double a = -cosTheta, b = -sinTheta * cosPhi, c = sinTheta * sinPhi;
            rays.X[j] = rotation.row(0, a, b, c);
            rays.Y[j] = rotation.row(1, a, b, c);
            rays.Z[j] = rotation.row(2, a, b, c);
        }
    }

    // target is P^-1 and gives a point of the plane lifted onto the sphere of xi2; rotation is R^-1.
    void sphericalRays(int i, RowRays& rays) const
    {
        const double y = i;
        for (int j = 0; j < mapX.cols; ++j) {
            const double x = j;
            const double u = target.row(0, x, y, 1), v = target.row(1, x, y, 1);
            const double r2 = u * u + v * v;
            const double f = (xi2 + std::sqrt(1 + (1 - xi2 * xi2) * r2)) / (1 + r2);
            const double a = f * u, b = f * v, c = f - xi2;
            rays.X[j] = rotation.row(0, a, b, c);
            rays.Y[j] = rotation.row(1, a, b, c);
            rays.Z[j] = rotation.row(2, a, b, c);
        }
    }

    const LensModel& lens;
    const Matrix3& target;
    const Matrix3& rotation;
    double xi2;
    int mode;
    cv::Mat& mapX;
    cv::Mat& mapY;
};

bool isDoubleMatrix(const cv::Mat& m, int rows, int cols)
{
    return m.type() == CV_64FC1 && m.dims == 2 && m.rows == rows && m.cols == cols;
}

}  // namespace

double MatRowMul(cv::Mat m, double a, double b, double c, int row)
{
    return m.at<double>(row, 0) * a + m.at<double>(row, 1) * b + m.at<double>(row, 2) * c;
}

int initRectifyMap(cv::Mat K, cv::Mat D, cv::Mat R, cv::Mat P, double xi, double xi2, cv::Size size, int mode,
                   cv::Mat& mapX, cv::Mat& mapY)
{
    // Calibration reaches this point from files and the camera's flash: refuse what the
    // model cannot use rather than read past a matrix.
    if (!isDoubleMatrix(K, 3, 3) || !isDoubleMatrix(D, 1, 4) || !isDoubleMatrix(R, 3, 3) || !isDoubleMatrix(P, 3, 3) ||
        size.width <= 0 || size.height <= 0 || mode < 0 || mode > 2) {
        mapX.release();
        mapY.release();
        return 0;
    }

    mapX.create(size, CV_32FC1);
    mapY.create(size, CV_32FC1);

    LensModel lens;
    lens.fx = K.at<double>(0, 0);
    lens.fy = K.at<double>(1, 1);
    lens.cx = K.at<double>(0, 2);
    lens.cy = K.at<double>(1, 2);
    lens.s = K.at<double>(0, 1);
    lens.k1 = D.at<double>(0, 0);
    lens.k2 = D.at<double>(0, 1);
    lens.p1 = D.at<double>(0, 2);
    lens.p2 = D.at<double>(0, 3);
    lens.xi = xi;

    const cv::Mat targetInverse = mode == 2 ? cv::Mat(P * R).inv(cv::DECOMP_LU) : P.inv(cv::DECOMP_LU);
    const Matrix3 target(targetInverse);
    const Matrix3 rotation(R.inv(cv::DECOMP_LU));

    cv::parallel_for_(cv::Range(0, size.height), RectifyRows(lens, target, rotation, xi2, mode, mapX, mapY));
    return 1;
}

cv::Mat perspectiveCameraMatrix(cv::Size rectSize, double hFovDegrees)
{
    const double halfWidth = rectSize.width / 2.0;
    const double halfHeight = rectSize.height / 2.0;
    const double f = halfWidth / std::tan(hFovDegrees * kPi / 180 / 2);
    return (cv::Mat_<double>(3, 3) << f, 0, halfWidth - 0.5, 0, f, halfHeight - 0.5, 0, 0, 1);
}

cv::Mat longlatCameraMatrix(cv::Size rectSize, double longlatFovDegrees, double lensFovDegrees)
{
    const double a = longlatFovDegrees / lensFovDegrees * kPi;
    const double w = rectSize.width, h = rectSize.height;
    return (cv::Mat_<double>(3, 3) << w / a, 0, -w * (kPi - a) / (2 * a), 0, h / a, -h * (kPi - a) / (2 * a), 0, 0, 1);
}
