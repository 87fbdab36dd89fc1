#ifndef KIT_TESTS_WATCHED_CAMERA_H
#define KIT_TESTS_WATCHED_CAMERA_H

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "stereo_camera.h"

// A StereoCamera whose compute loop's publications a test can wait for, on any capture
// device: the one the camera opens on /dev/videoN, or one the test supplies.
class WatchedCamera : public StereoCamera {
public:
    explicit WatchedCamera(int deviceNode) : StereoCamera(deviceNode) {}

    // The worker threads call the camera's virtual getters, so they must end while this
    // object is still whole, before the base destructor takes it apart.
    ~WatchedCamera() override
    {
        StereoCamera::stopStereoCompute();
        StereoCamera::stopCapture();
    }

    // Waits for the compute loop's next publication (false when compute stops first) and
    // copies it, as the depth getters do.
    bool nextComputeFrame(cv::Mat& first, cv::Mat& disparity, std::chrono::microseconds& timestamp)
    {
        std::unique_lock<std::mutex> lock(m_computeMutex);
        const uint64_t seen = m_computeSeq;
        m_computeCond.wait(lock, [&] { return m_computeSeq != seen || !m_computing; });
        if (m_computeSeq == seen) return false;
        m_computeFrame.first.copyTo(first);
        m_computeFrame.second.copyTo(disparity);
        timestamp = m_computeFrame.timestamp;
        return true;
    }

protected:
    WatchedCamera(int deviceNode, std::unique_ptr<cv::VideoCapture> capture)
        : StereoCamera(deviceNode, std::move(capture))
    {
    }
    WatchedCamera(const std::string& configFile, std::unique_ptr<cv::VideoCapture> capture)
        : StereoCamera(configFile, std::move(capture))
    {
    }
};

#endif
