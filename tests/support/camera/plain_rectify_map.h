#ifndef KIT_TESTS_PLAIN_RECTIFY_MAP_H
#define KIT_TESTS_PLAIN_RECTIFY_MAP_H

#include <opencv2/core.hpp>

// The rectification table build written pixel by pixel exactly as the camera model states it:
// inverses by LU, every row product a MatRowMul, nothing shared between pixels, one thread.
// The kit's own build must give the same tables bit for bit.
void plainRectifyMap(const cv::Mat& K, const cv::Mat& D, const cv::Mat& R, const cv::Mat& P, double xi, double xi2,
                     cv::Size size, int mode, cv::Mat& mapX, cv::Mat& mapY);

#endif
