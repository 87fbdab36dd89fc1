#ifndef KIT_TESTS_FRAME_PATTERNS_H
#define KIT_TESTS_FRAME_PATTERNS_H

#include <opencv2/core.hpp>

class ExposedCamera;

// A raw frame of noise that differs for every index, so each delivered frame is recognisable.
cv::Mat numberedFrame(cv::Size rawSize, int index);

// The fisheye mask computed from its definition: every pixel outside the circle of the
// given radius around the image centre (width >> 1, height >> 1) becomes black.
cv::Mat maskedByDefinition(const cv::Mat& half, int radius);

// Sets the camera up for the synthetic rig: raw size, 464 x 400 rectified images, the rig's
// calibration of both cameras, and a device that delivers the rig's frame at `fps`
// (0: as fast as read).
void prepareRigCamera(ExposedCamera& camera, cv::Size rawSize, double fps);

// A device that delivers numbered frames of the given raw size at `fps`.
void prepareNumberedCamera(ExposedCamera& camera, cv::Size rawSize, double fps);

#endif
