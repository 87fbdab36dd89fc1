#include "stereo_camera.h"

bool StereoCamera::setCalibParams(std::vector<cv::Mat>, bool) { return false; }
bool StereoCamera::getCalibParams(std::vector<cv::Mat>&, bool) { return false; }
bool StereoCamera::loadCalibParams(std::string) { return false; }
bool StereoCamera::saveCalibParams(std::string) { return false; }
