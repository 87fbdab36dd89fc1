#ifndef CAMERA_SDK_STEREO_MATCHER_H
#define CAMERA_SDK_STEREO_MATCHER_H

#include <opencv2/calib3d.hpp>

// The camera's matcher by algorithm number, with 32 disparities and 9 x 9 blocks:
// 0 semi-global matching on the colour images, 1 block matching on grey images, any other
// number none (null).
cv::Ptr<cv::StereoMatcher> createStereoMatcher(int algorithm);

// Buffers of one matching thread, reused from frame to frame.
struct StereoMatchScratch {
    cv::Mat greyLeft, greyRight, fixedPoint;
};

// Disparity of a rectified pair in pixels (32-bit float), left image as the reference.
void computeDisparity(cv::StereoMatcher& matcher, int algorithm, const cv::Mat& left, const cv::Mat& right,
                      StereoMatchScratch& scratch, cv::Mat& disparity);

#endif
