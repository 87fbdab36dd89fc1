/*
 * Creates the camera's stereo matcher for an algorithm number and computes a float disparity map
 * with it. The same number must reach both functions, because computeDisparity uses it to choose
 * between passing the images as given and first converting both to grey in the scratch buffers.
 */
#include "stereo_matcher.h"

#include <opencv2/imgproc.hpp>

#include "calling_thread_bands.h"

namespace {
constexpr int numDisparities = 32;
constexpr int blockSize = 9;
}  // namespace

cv::Ptr<cv::StereoMatcher> createStereoMatcher(int algorithm)
{
    if (algorithm == 0) {
        // The smoothness penalties grow with 3 channels and the 81-pixel block, so P1 = 1944 and
        // P2 = 7776, which keeps P2 above P1 as semi-global matching needs.
        const int p1 = 8 * 3 * blockSize * blockSize;
        const int p2 = 32 * 3 * blockSize * blockSize;
        return cv::StereoSGBM::create(0, numDisparities, blockSize, p1, p2, 0, 0, 0, 0, 0, cv::StereoSGBM::MODE_SGBM);
    }
    if (algorithm == 1) {
        cv::Ptr<cv::StereoBM> bm = cv::StereoBM::create(numDisparities, blockSize);
        bm->setPreFilterCap(31);
        bm->setMinDisparity(0);
        bm->setTextureThreshold(10);
        bm->setUniquenessRatio(15);
        bm->setSpeckleWindowSize(100);
        bm->setSpeckleRange(32);
        bm->setDisp12MaxDiff(1);
        return bm;
    }
    return cv::Ptr<cv::StereoMatcher>();
}

void computeDisparity(cv::StereoMatcher& matcher, int algorithm, const cv::Mat& left, const cv::Mat& right,
                      StereoMatchScratch& scratch, cv::Mat& disparity)
{
    // Block matching takes single-channel images only, so the colour pair is converted first.
    if (algorithm == 1) {
        convertColourOnCallingThread(left, scratch.greyLeft, cv::COLOR_BGR2GRAY, CV_8UC1);
        convertColourOnCallingThread(right, scratch.greyRight, cv::COLOR_BGR2GRAY, CV_8UC1);
        matcher.compute(scratch.greyLeft, scratch.greyRight, scratch.fixedPoint);
    } else {
        matcher.compute(left, right, scratch.fixedPoint);
    }
    // The matchers give sixteenths of a pixel.
    scratch.fixedPoint.convertTo(disparity, CV_32F, 0.0625);
}
