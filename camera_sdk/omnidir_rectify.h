#ifndef CAMERA_SDK_OMNIDIR_RECTIFY_H
#define CAMERA_SDK_OMNIDIR_RECTIFY_H

#include <opencv2/core.hpp>

// Remap tables and fisheye masks of the unified (omnidirectional) camera model.

// m(row,0)*a + m(row,1)*b + m(row,2)*c for a matrix of doubles with at least three columns.
double MatRowMul(cv::Mat m, double a, double b, double c, int row);

// (Re)creates mapX and mapY (CV_32FC1, size) so that remapping a fisheye image through them gives
// the rectified view. mode: 0 spherical with parameter xi2, 1 long-lat, 2 perspective. Returns 1.
int initRectifyMap(cv::Mat K, cv::Mat D, cv::Mat R, cv::Mat P, double xi, double xi2, cv::Size size, int mode,
                   cv::Mat& mapX, cv::Mat& mapY);

// Blacks out every pixel of both 8-bit three-channel images outside the circle of the given radius
// around the image centre. Returns 0.
int convertRawFisheyeImage(int radius, cv::Mat& first, cv::Mat& second);

// The columns [begin, end) of a row that the circle of the given radius around the image
// centre keeps; begin == end == width for a row that misses the circle.
void fisheyeRowSpan(cv::Size size, int radius, int row, int& begin, int& end);

// The same with an ellipse: centre offset (c, d), semi-axes enlarged by (b, a). Returns 0.
int convertRawFisheyeImage(cv::Mat& first, cv::Mat& second, float a, float b, float c, float d);

// Target camera matrix P of the perspective rectification for a horizontal field of view in degrees.
cv::Mat perspectiveCameraMatrix(cv::Size rectSize, double hFovDegrees);

// Target camera matrix K' of the long-lat rectification: the image spans longlatFov/lensFov of pi
// radians on both axes, centred on the optical axis.
cv::Mat longlatCameraMatrix(cv::Size rectSize, double longlatFovDegrees, double lensFovDegrees);

#endif
