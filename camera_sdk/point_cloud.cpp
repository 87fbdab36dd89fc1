/*
 * Both point-cloud getters return false and leave points and timestamp untouched.
 */
#include "stereo_camera.h"

bool StereoCamera::getPointCloud(std::vector<cv::Vec<float, 3>>&, std::chrono::microseconds&) { return false; }
bool StereoCamera::getPointCloud(std::vector<PCL>&, std::chrono::microseconds&) { return false; }
