#ifndef KIT_TESTS_RIG_TRUTH_H
#define KIT_TESTS_RIG_TRUTH_H

#include <vector>

#include <opencv2/core.hpp>

#include "stereo_camera.h"

// The synthetic rig's true distances, to judge the depth the camera class computes from its
// frames, in 464 x 400 rectified images.
extern const cv::Size kRigRectifiedSize;

// Direction, in the rectified frame of the first camera, that a pixel of the rectified
// images looks along (depthmode 1: long-lat, 2: perspective).
cv::Vec3d rigPixelDirection(int depthmode, int i, int j);

// What the depth map should hold at a pixel: the distance along the ray in long-lat images,
// the depth along the optical axis in perspective ones.
double rigTrueDepth(int depthmode, int i, int j);

// The true disparity, in pixels, of every pixel of the first camera's long-lat image: how
// far left the surface point that the pixel sees lies in the second camera's long-lat image
// (0 where the pixel sees no surface).
cv::Mat rigLonglatDisparity();

// Median of the values; 1 (every value wrong) when there are none.
double medianOf(std::vector<double> values);

// |measured - truth| / truth; 1 where there is no truth.
double relativeError(double measured, double truth);

struct DepthMapAccuracy {
    double coverage;     // share of pixels with a depth
    double medianError;  // median relative error of those pixels
};

// A float depth map of the rectified size against the rig's truth.
DepthMapAccuracy depthMapAccuracy(const cv::Mat& depth, int depthmode);

// Median relative error of points against the distance the rig has along each point's ray.
double cloudMedianError(const std::vector<cv::Vec3f>& points);
double cloudMedianError(const std::vector<PCL>& points);

#endif
