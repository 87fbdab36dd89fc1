/*
 * Builds rectification maps one output pixel at a time. Each pixel (j, i) becomes a 3D ray
 * according to `mode`, is normalised onto the unit sphere, and is projected with the camera's xi.
 * It is then distorted with k1, k2, p1 and p2, and mapped through K to the source coordinates
 * stored in mapX and mapY at row i, column j.
 */
#include "plain_rectify_map.h"

#include <cmath>

#include "omnidir_rectify.h"

void plainRectifyMap(const cv::Mat& K, const cv::Mat& D, const cv::Mat& R, const cv::Mat& P, double xi, double xi2,
                     cv::Size size, int mode, cv::Mat& mapX, cv::Mat& mapY)
{
    mapX.create(size, CV_32FC1);
    mapY.create(size, CV_32FC1);
    const double fx = K.at<double>(0, 0), fy = K.at<double>(1, 1);
    const double cx = K.at<double>(0, 2), cy = K.at<double>(1, 2), s = K.at<double>(0, 1);
    const double k1 = D.at<double>(0, 0), k2 = D.at<double>(0, 1);
    const double p1 = D.at<double>(0, 2), p2 = D.at<double>(0, 3);

    // The inverses are taken once for all pixels: mode 2 uses the inverse of P*R alone, while the
    // other modes use iP and then iR.
    const cv::Mat iP = P.inv(cv::DECOMP_LU);
    const cv::Mat iR = R.inv(cv::DECOMP_LU);
    const cv::Mat iPR = cv::Mat(P * R).inv(cv::DECOMP_LU);

    for (int i = 0; i < size.height; ++i) {
        for (int j = 0; j < size.width; ++j) {
            double X, Y, Z;
            // Mode 2 sends the homogeneous pixel (j, i, 1) through (PR)^-1 to get the ray
            // directly. Mode 1 reads angles theta and phi from iP and turns them into a direction,
            // which iR rotates.
            if (mode == 2) {
                X = MatRowMul(iPR, j, i, 1, 0);
                Y = MatRowMul(iPR, j, i, 1, 1);
                Z = MatRowMul(iPR, j, i, 1, 2);
            } else if (mode == 1) {
                const double theta = MatRowMul(iP, j, i, 1, 0);
                const double phi = MatRowMul(iP, j, i, 1, 1);
                const double a = -std::cos(theta);
                const double b = -std::sin(theta) * std::cos(phi);
                const double c = std::sin(theta) * std::sin(phi);
                X = MatRowMul(iR, a, b, c, 0);
                Y = MatRowMul(iR, a, b, c, 1);
                Z = MatRowMul(iR, a, b, c, 2);
            } else {
                // The pixel lands on a plane point (u, v), lifted onto the unit sphere by the
                // inverse unified model with xi2. For example, u = v = 0 gives r2 = 0, f = xi2 + 1
                // and the point (0, 0, 1).
                const double u = MatRowMul(iP, j, i, 1, 0);
                const double v = MatRowMul(iP, j, i, 1, 1);
                const double r2 = u * u + v * v;
                const double f = (xi2 + std::sqrt(1 + (1 - xi2 * xi2) * r2)) / (1 + r2);
                X = MatRowMul(iR, f * u, f * v, f - xi2, 0);
                Y = MatRowMul(iR, f * u, f * v, f - xi2, 1);
                Z = MatRowMul(iR, f * u, f * v, f - xi2, 2);
            }

            const double n = std::sqrt(X * X + Y * Y + Z * Z);
            const double Xs = X / n, Ys = Y / n, Zs = Z / n;
            // Unified projection with the camera's xi: a ray with Zs = 1 gives xu = Xs / (1 + xi).
            const double xu = Xs / (Zs + xi), yu = Ys / (Zs + xi);

            const double r2 = xu * xu + yu * yu;
            // Radial factor from k1 and k2 plus tangential terms from p1 and p2, applied to the
            // undistorted point.
            const double c = 1 + k1 * r2 + k2 * (r2 * r2);
            const double xd = xu * c + 2 * p1 * xu * yu + p2 * (r2 + 2 * xu * xu);
            const double yd = yu * c + p1 * (r2 + 2 * yu * yu) + 2 * p2 * xu * yu;

            // The skew s adds yd only into the x coordinate.
            mapX.at<float>(i, j) = static_cast<float>(fx * xd + s * yd + cx);
            mapY.at<float>(i, j) = static_cast<float>(fy * yd + cy);
        }
    }
}
