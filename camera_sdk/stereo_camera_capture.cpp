// The capture thread and the getters of the captured pair.
#include "stereo_camera.h"

#include <unistd.h>

#include <cstdlib>

#include <opencv2/imgproc.hpp>

#include "capture_pass.h"
#include "compute_thread_marker.h"
#include "frame_share.h"
#include "omnidir_rectify.h"

namespace {

// An empty read means the device has nothing to give (unplugged, not streaming); a short
// pause keeps the loop from burning a core until it recovers or capture stops.
constexpr useconds_t emptyReadBackoffUs = 2000;

bool calibrationComplete(const cv::Mat* const (&matrices)[9])
{
    for (const cv::Mat* m : matrices) {
        if (m->empty()) return false;
    }
    return true;
}

// The calibration describes the halves of a 1856 x 800 frame; the tables need it at the
// current frame size. A copy is scaled so the stored calibration stays as loaded.
cv::Mat scaledCameraMatrix(const cv::Mat& intrinsic, float scale)
{
    cv::Mat scaled = intrinsic.clone();
    scaled.rowRange(0, 2) *= scale;
    return scaled;
}

}  // namespace

void StereoCamera::buildRectifyTables(float scale)
{
    const cv::Mat* const calibration[9] = {&m_leftXi,        &m_rightXi,        &m_leftRotation,
                                           &m_rightRotation, &m_leftIntrinsic,  &m_rightIntrinsic,
                                           &m_leftDistortion, &m_rightDistortion, &m_translation};
    if (m_rectFrameSize.width <= 0 || m_rectFrameSize.height <= 0 || !calibrationComplete(calibration)) return;

    const cv::Mat intrinsic[2] = {scaledCameraMatrix(m_leftIntrinsic, scale),
                                  scaledCameraMatrix(m_rightIntrinsic, scale)};
    const cv::Mat* distortion[2] = {&m_leftDistortion, &m_rightDistortion};
    const cv::Mat* rotation[2] = {&m_leftRotation, &m_rightRotation};
    const double xi[2] = {m_leftXi.at<double>(0, 0), m_rightXi.at<double>(0, 0)};

    m_rectCameraMatrix = perspectiveCameraMatrix(m_rectFrameSize, m_hFov);
    const cv::Mat longlat = longlatCameraMatrix(m_rectFrameSize, m_longlatFov, m_lensFov);
    for (int camera = 0; camera < 2; ++camera) {
        initRectifyMap(intrinsic[camera], *distortion[camera], *rotation[camera], m_rectCameraMatrix, xi[camera],
                       xi[camera], m_rectFrameSize, 2, m_perspMap[camera][0], m_perspMap[camera][1]);
    }
    for (int camera = 0; camera < 2; ++camera) {
        initRectifyMap(intrinsic[camera], *distortion[camera], *rotation[camera], longlat, xi[camera], 0,
                       m_rectFrameSize, 1, m_longlatMap[camera][0], m_longlatMap[camera][1]);
    }
}

bool StereoCamera::startCapture(bool transmit, bool shareMemory)
{
    // One reader of the device at a time.
    if (m_captureThread) {
        m_log->runTimeError("Capture is already running!\n");
        return false;
    }
    if (transmit) m_transmit = true;
    if (shareMemory) m_shareMemory = true;

    const float scale = static_cast<float>(m_rawFrameSize.load().width) / 1856.0f;
    buildRectifyTables(scale);
    m_log->runTimeInfo("Initialize parameters OK!\n");

    m_captureRunning = true;
    m_captureThread.reset(new std::thread(&StereoCamera::captureLoop, this, scale));
    return true;
}

void StereoCamera::captureLoop(float scale)
{
    FrameShareSegment share;
    if (m_shareMemory) {
        const FrameShareSegment::Result opened = share.open(9000 + getPosNumber(), m_rawFrameSize.load(), scale);
        if (opened == FrameShareSegment::Result::CreateFailed) {
            m_log->runTimeError("share memory alloc create failed!\n");
            std::exit(1);
        }
        if (opened == FrameShareSegment::Result::AttachFailed) {
            m_log->runTimeError("share memory shmat failed!\n");
            std::exit(1);
        }
    }

    cv::Mat frame;
    if (m_capture) {
        for (int i = 0; i < 10; ++i) {
            m_capture->read(frame);
            if (!frame.empty()) m_rawFrameSize.store(frame.size());
        }
    }
    m_log->runTimeInfo("Start capture ...\n");
    usleep(50 * 1000);
    if (m_transmit && m_transmode != -1) openStream();

    // Reused across passes: the halves are the only per-frame images the loop owns.
    cv::Mat left, right;
    while (m_opened) {
        const double start = static_cast<double>(cv::getTickCount());
        if (!m_capture || !m_capture->read(frame) || frame.empty()) {
            usleep(emptyReadBackoffUs);
            continue;
        }
        splitRawFrame(frame, m_fisheyeRadius, left, right);
        if (m_shareMemory) share.offer(left);
        m_frameRate = static_cast<float>(cv::getTickFrequency() /
                                         static_cast<float>(static_cast<double>(cv::getTickCount()) - start));

        std::lock_guard<std::mutex> lock(m_captureMutex);
        left.copyTo(m_captureFrame.first);
        right.copyTo(m_captureFrame.second);
        m_captureFrame.timestamp = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::system_clock::now().time_since_epoch());
        ++m_captureSeq;
        m_captureCond.notify_all();
        // Keeps woken getters off the lock for a moment, as the camera's consumers expect.
        usleep(1000);
    }

    m_log->runTimeInfo("Exit capture frame worker ...\n");
    if (m_shareMemory) share.close(*m_log);
    {
        std::lock_guard<std::mutex> lock(m_captureMutex);
        m_captureRunning = false;
    }
    m_captureCond.notify_all();
}

bool StereoCamera::stopCapture()
{
    m_opened = false;
    if (m_captureThread) {
        m_captureThread->join();
        m_captureThread.reset();
        m_log->runTimeInfo("Stop get frame done.\n");
    }
    return true;
}

bool StereoCamera::waitCapturePublication(std::unique_lock<std::mutex>& lock)
{
    ComputeThreadMarker* compute = ComputeThreadMarker::of(this);
    const uint64_t seenOnEntry = m_captureSeq;
    // A matching lane waits for a pair no lane has taken yet (read afresh, as the other lane
    // may take one meanwhile); any other caller waits for the next publication.
    const auto fresh = [&] { return compute ? m_captureSeq != *compute->lastTaken : m_captureSeq != seenOnEntry; };
    // A lane must also leave when compute stops even if the capture loop stalls, or stopping
    // compute would hang.
    const auto computeStopping = [&] { return compute && !m_computing; };
    m_captureCond.wait(lock, [&] { return fresh() || !m_captureRunning || computeStopping(); });
    if (!fresh()) return false;
    if (compute) {
        *compute->lastTaken = m_captureSeq;
        *compute->holding = m_captureSeq;
    }
    return true;
}

bool StereoCamera::getRawFrame(cv::Mat& frame, std::chrono::microseconds& timestamp)
{
    std::unique_lock<std::mutex> lock(m_captureMutex);
    if (!waitCapturePublication(lock)) return false;
    if (m_captureFrame.first.empty() || m_captureFrame.second.empty()) return false;
    cv::hconcat(m_captureFrame.first, m_captureFrame.second, frame);
    timestamp = m_captureFrame.timestamp;
    if (m_transmit && m_transmode == 0) writeStream(m_captureFrame.second);
    if (m_transmit && m_transmode == 1) writeStream(frame);
    return !frame.empty();
}

bool StereoCamera::getStereoFrame(cv::Mat& left, cv::Mat& right, std::chrono::microseconds& timestamp)
{
    std::unique_lock<std::mutex> lock(m_captureMutex);
    if (!waitCapturePublication(lock)) return false;
    m_captureFrame.first.copyTo(left);
    m_captureFrame.second.copyTo(right);
    timestamp = m_captureFrame.timestamp;
    return !left.empty() && !right.empty();
}

bool StereoCamera::remapPair(const cv::Mat (&maps)[2][2], const cv::Mat& left, const cv::Mat& right,
                             cv::Mat& outLeft, cv::Mat& outRight)
{
    // Remapping through an empty table throws; no tables simply means no rectified pair.
    if (maps[0][0].empty() || maps[1][0].empty()) return false;
    cv::remap(left, outLeft, maps[0][0], maps[0][1], cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar());
    cv::remap(right, outRight, maps[1][0], maps[1][1], cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar());
    return !outLeft.empty() && !outRight.empty();
}

bool StereoCamera::getRectStereoFrame(cv::Mat& left, cv::Mat& right, cv::Mat& rectFirst,
                                      std::chrono::microseconds& timestamp)
{
    // Scratch halves of this thread, reused from frame to frame.
    thread_local cv::Mat first, second;
    if (!getStereoFrame(first, second, timestamp)) return false;
    if (m_perspMap[0][0].empty()) return false;
    cv::remap(first, rectFirst, m_perspMap[0][0], m_perspMap[0][1], cv::INTER_LINEAR, cv::BORDER_CONSTANT,
              cv::Scalar());
    const bool paired = remapPair(m_depthmode == 2 ? m_perspMap : m_longlatMap, first, second, left, right);
    return paired && !rectFirst.empty();
}

bool StereoCamera::getRectStereoFrame(cv::Mat& left, cv::Mat& right, cv::Mat& rectFirst)
{
    std::chrono::microseconds timestamp(0);
    return getRectStereoFrame(left, right, rectFirst, timestamp);
}

bool StereoCamera::getRectStereoFrame(cv::Mat& left, cv::Mat& right)
{
    thread_local cv::Mat first, second;
    std::chrono::microseconds timestamp(0);
    if (!getStereoFrame(first, second, timestamp)) return false;
    if (!remapPair(m_perspMap, first, second, left, right)) return false;
    if (m_transmit && m_transmode == 2) writeStream(right);
    if (m_transmit && m_transmode == 3) {
        thread_local cv::Mat joined;
        cv::hconcat(left, right, joined);
        writeStream(joined);
    }
    return true;
}
