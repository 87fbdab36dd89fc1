#ifndef CAMERA_SDK_DEPTH_IMAGE_H
#define CAMERA_SDK_DEPTH_IMAGE_H

#include <opencv2/core.hpp>

#include "depth_geometry.h"

// The coloured depth image of a disparity map (32-bit float pixels), turned half a turn as
// the camera shows it (row i, column j of the map at row rows-1-i, column cols-1-j): every
// pixel whose distance lies in [minDepth, maxDepth] gets the colour map's colour over the
// range of the distances of the pixels with a disparity above minDepth (clamped to
// [minDepth, maxDepth]); every other pixel is black. `distances` is scratch of the caller.
void colourDepthImage(const cv::Mat& disparity, const DepthGeometry& geometry, float minDepth, float maxDepth,
                      cv::Mat& image, cv::Mat& distances);

// The float depth map: the distance where it lies in [minDepth, maxDepth], 0 where it lies
// outside, -1 where the disparity is minDepth or less.
void floatDepthMap(const cv::Mat& disparity, const DepthGeometry& geometry, float minDepth, float maxDepth,
                   cv::Mat& depth);

#endif
