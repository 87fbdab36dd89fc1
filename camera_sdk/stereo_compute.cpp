#include "stereo_camera.h"

bool StereoCamera::startStereoCompute() { return false; }

bool StereoCamera::stopStereoCompute()
{
    m_computing = false;
    if (m_computeThread && m_computeThread->joinable()) m_computeThread->join();
    return true;
}

bool StereoCamera::getDepthFrame(cv::Mat&, bool, std::chrono::microseconds&) { return false; }
bool StereoCamera::getDepthFrame(cv::Mat&, cv::Mat&) { return false; }
