#ifndef KIT_TESTS_EXPOSED_CAMERA_H
#define KIT_TESTS_EXPOSED_CAMERA_H

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bounded_wait.h"
#include "scripted_capture.h"
#include "watched_camera.h"

// A watched StereoCamera whose capture device is a ScriptedCapture owned by the camera, with
// its members visible to the test.
class ExposedCamera : public WatchedCamera {
public:
    explicit ExposedCamera(int deviceNode, bool deviceOpens = true)
        : ExposedCamera(deviceNode, std::make_unique<ScriptedCapture>(deviceOpens))
    {
    }
    explicit ExposedCamera(const std::string& configFile, bool deviceOpens = true)
        : ExposedCamera(configFile, std::make_unique<ScriptedCapture>(deviceOpens))
    {
    }

    // Stops both loops before any base destructor rewrites the object's virtual table under
    // the worker threads, which call the camera's virtual getters.
    ~ExposedCamera() override
    {
        StereoCamera::stopStereoCompute();
        StereoCamera::stopCapture();
    }

    ScriptedCapture* device() const { return static_cast<ScriptedCapture*>(m_capture.get()); }
    bool hasDevice() const { return m_capture != nullptr; }

    // Publishes a frame the way the compute loop does, for tests that run no compute thread.
    void publishComputeFrame(const cv::Mat& first, const cv::Mat& disparity, std::chrono::microseconds timestamp)
    {
        std::lock_guard<std::mutex> lock(m_computeMutex);
        m_computeFrame.first = first.clone();
        m_computeFrame.second = disparity.clone();
        m_computeFrame.timestamp = timestamp;
        ++m_computeSeq;
        m_computeCond.notify_all();
    }

    // Runs the getter on a thread of its own while publishing the frame until the getter has
    // taken one (20 s at most), and returns its answer.
    template <typename Getter>
    bool whilePublishing(const cv::Mat& first, const cv::Mat& disparity, std::chrono::microseconds timestamp,
                         Getter getter)
    {
        m_computing = true;
        std::future<bool> result = std::async(std::launch::async, getter);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (result.wait_for(std::chrono::seconds(0)) != std::future_status::ready &&
               std::chrono::steady_clock::now() < deadline) {
            publishComputeFrame(first, disparity, timestamp);
            std::this_thread::yield();
        }
        m_computing = false;
        return boundedGet(result, "a getter fed with published frames");
    }

    // Installs a calibration (K, D, xi, R, T per camera) straight into the members.
    void installCalibration(const std::vector<cv::Mat>& left, const std::vector<cv::Mat>& right)
    {
        m_leftIntrinsic = left[0].clone();
        m_leftDistortion = left[1].clone();
        m_leftXi = left[2].clone();
        m_leftRotation = left[3].clone();
        m_rightIntrinsic = right[0].clone();
        m_rightDistortion = right[1].clone();
        m_rightXi = right[2].clone();
        m_rightRotation = right[3].clone();
        m_translation = left[4].clone();
    }

    // Identity rectification tables of the given size in both geometries, for tests that
    // publish frames themselves but need the camera to count as rectifying.
    void installIdentityTables(cv::Size size)
    {
        cv::Mat mapX(size, CV_32FC1), mapY(size, CV_32FC1);
        for (int i = 0; i < size.height; ++i) {
            for (int j = 0; j < size.width; ++j) {
                mapX.at<float>(i, j) = static_cast<float>(j);
                mapY.at<float>(i, j) = static_cast<float>(i);
            }
        }
        for (int side = 0; side < 2; ++side) {
            m_perspMap[side][0] = m_longlatMap[side][0] = mapX;
            m_perspMap[side][1] = m_longlatMap[side][1] = mapY;
        }
        convertRectifyTables();
    }

    // Drops the rectification tables again.
    void clearRectifyTables()
    {
        for (int side = 0; side < 2; ++side) {
            for (int axis = 0; axis < 2; ++axis) m_perspMap[side][axis] = m_longlatMap[side][axis] = cv::Mat();
        }
        convertRectifyTables();
    }

    // Publishes a captured pair the way the capture loop does, for benchmarks that run no
    // capture thread; the capture side counts as running from here on.
    void publishCapturePair(const cv::Mat& left, const cv::Mat& right)
    {
        std::lock_guard<std::mutex> lock(m_captureMutex);
        m_captureFrame.first = left.clone();
        m_captureFrame.second = right.clone();
        m_captureRunning = true;
        ++m_captureSeq;
        m_captureCond.notify_all();
    }

    // Announces the pair already published once more, without copying it again.
    void republishCapturePair()
    {
        std::lock_guard<std::mutex> lock(m_captureMutex);
        ++m_captureSeq;
        m_captureCond.notify_all();
    }

    // Announces the frame already published once more, without copying it again.
    void republishComputeFrame()
    {
        std::lock_guard<std::mutex> lock(m_computeMutex);
        ++m_computeSeq;
        m_computeCond.notify_all();
    }

    // Calibration as stored, without the perspective matrix that getCalibParams adds.
    cv::Mat intrinsic(bool right) const { return right ? m_rightIntrinsic : m_leftIntrinsic; }

    using StereoCamera::m_algorithm;
    using StereoCamera::m_computeFrame;
    using StereoCamera::m_computing;
    using StereoCamera::m_matcherCpuNs;
    using StereoCamera::m_depthmode;
    using StereoCamera::m_fisheyeRadius;
    using StereoCamera::m_hFov;
    using StereoCamera::m_ipLastSegment;
    using StereoCamera::m_leftDistortion;
    using StereoCamera::m_leftIntrinsic;
    using StereoCamera::m_leftRotation;
    using StereoCamera::m_leftXi;
    using StereoCamera::m_log;
    using StereoCamera::m_longlatMap;
    using StereoCamera::m_perspMap;
    using StereoCamera::m_posNumber;
    using StereoCamera::m_rectCameraMatrix;
    using StereoCamera::m_rectFrameSize;
    using StereoCamera::m_rightDistortion;
    using StereoCamera::m_rightIntrinsic;
    using StereoCamera::m_rightRotation;
    using StereoCamera::m_rightXi;
    using StereoCamera::m_serialNumber;
    using StereoCamera::m_shareMemory;
    using StereoCamera::m_threshold;
    using StereoCamera::m_translation;
    using StereoCamera::m_transmit;
    using StereoCamera::m_transmode;
    using StereoCamera::m_transrate;

private:
    ExposedCamera(int deviceNode, std::unique_ptr<ScriptedCapture> capture)
        : WatchedCamera(deviceNode, std::move(capture))
    {
    }
    ExposedCamera(const std::string& configFile, std::unique_ptr<ScriptedCapture> capture)
        : WatchedCamera(configFile, std::move(capture))
    {
    }
};

#endif
