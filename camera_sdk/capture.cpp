/*
 * StereoCamera's capture entry points: only stopCapture does work, while starting capture and
 * every frame getter return false.
 */
#include "stereo_camera.h"

bool StereoCamera::startCapture(bool, bool) { return false; }

bool StereoCamera::stopCapture()
{
    // m_opened is cleared first. The join then waits for the capture thread, when one exists and
    // is joinable.
    m_opened = false;
    if (m_captureThread && m_captureThread->joinable()) m_captureThread->join();
    return true;
}

bool StereoCamera::getRawFrame(cv::Mat&, std::chrono::microseconds&) { return false; }
bool StereoCamera::getStereoFrame(cv::Mat&, cv::Mat&, std::chrono::microseconds&) { return false; }
bool StereoCamera::getRectStereoFrame(cv::Mat&, cv::Mat&, cv::Mat&) { return false; }
bool StereoCamera::getRectStereoFrame(cv::Mat&, cv::Mat&) { return false; }
bool StereoCamera::getRectStereoFrame(cv::Mat&, cv::Mat&, cv::Mat&, std::chrono::microseconds&) { return false; }
