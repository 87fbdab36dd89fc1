#ifndef CAMERA_SDK_RECTIFY_SIZE_H
#define CAMERA_SDK_RECTIFY_SIZE_H

#include <string>

#include <opencv2/core.hpp>

// Whether the rectification tables of a rectified size can be made on this machine. cv::remap
// indexes its images with 16-bit numbers, so each side must stay below 32767; and the tables
// (the float x and y tables of both cameras in both geometries, and the remap's own form of
// each) must fit in the memory the machine has free: the kernel hands out more than it has
// and ends the process only when the pages are touched, so an allocation that succeeds
// proves nothing. A refusal puts the reason, naming the size, in `reason` (no newline).
bool rectifyTablesFit(cv::Size size, std::string& reason);

#endif
