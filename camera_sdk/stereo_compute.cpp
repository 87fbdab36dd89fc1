// The compute thread and the depth getters.
#include "stereo_camera.h"

#include <unistd.h>

#include <exception>

#include "compute_thread_marker.h"
#include "depth_color.h"
#include "depth_geometry.h"
#include "stereo_matcher.h"

namespace {

// A pass that got no pair (capture stopped, no tables) or failed waits this long before
// the next, so the thread never spins a core.
constexpr useconds_t failedPassBackoffUs = 5000;

// The translation is in millimetres, so a norm of 120 gives 0.12 m; an empty translation gives 0.
float baselineMetres(const cv::Mat& translation)
{
    return translation.empty() ? 0.0f : static_cast<float>(0.001 * cv::norm(translation));
}

}  // namespace

bool StereoCamera::startStereoCompute()
{
    // Only one compute thread may run; a second start fails without touching the running one.
    if (m_computeThread) {
        m_log->runTimeError("Stereo compute is already running!\n");
        return false;
    }
    usleep(5000);
    m_log->runTimeInfo("Start stereo computing ...\n");
    // Set before the thread starts, so the loop's first check of the flag passes.
    m_computing = true;
    m_computeThread.reset(new std::thread(&StereoCamera::computeLoop, this));
    return true;
}

bool StereoCamera::stopStereoCompute()
{
    m_computing = false;
    // Wake the compute thread where it waits for a captured pair, and every caller
    // waiting for a disparity; taking each lock first means no waiter misses the flag.
    { std::lock_guard<std::mutex> lock(m_captureMutex); }
    m_captureCond.notify_all();
    { std::lock_guard<std::mutex> lock(m_computeMutex); }
    m_computeCond.notify_all();
    // With no thread running, a stop still clears the flag, wakes the waiters and reports success.
    if (!m_computeThread) return true;
    m_computeThread->join();
    m_computeThread.reset();
    m_log->runTimeInfo("Stop stereo compute done.\n");
    return true;
}

void StereoCamera::computeLoop()
{
    const ComputeThreadMarker marker(this);
    // With no matcher, each pass publishes an empty disparity next to the rectified image.
    cv::Ptr<cv::StereoMatcher> matcher = createStereoMatcher(m_algorithm);
    StereoMatchScratch scratch;
    cv::Mat left, right, rectFirst, disparity;
    std::chrono::microseconds timestamp(0);

    while (m_computing) {
        try {
            if (!getRectStereoFrame(left, right, rectFirst, timestamp)) {
                usleep(failedPassBackoffUs);
                continue;
            }
            if (matcher) {
                computeDisparity(*matcher, m_algorithm, left, right, scratch, disparity);
            } else {
                disparity.release();
            }
            // All three parts are published under one lock, and the sequence number tells waiters
            // that the set is new.
            std::lock_guard<std::mutex> lock(m_computeMutex);
            rectFirst.copyTo(m_computeFrame.first);
            disparity.copyTo(m_computeFrame.second);
            m_computeFrame.timestamp = timestamp;
            ++m_computeSeq;
            m_computeCond.notify_all();
            usleep(1000);
        } catch (const std::exception& error) {
            // A bad frame or table must not end the thread: the camera keeps computing.
            m_log->runTimeError("Stereo compute pass failed: %s\n", error.what());
            usleep(failedPassBackoffUs);
        }
    }
    matcher.release();
    m_log->runTimeInfo("Exit compute disparity worker ...\n");
}

bool StereoCamera::waitComputePublication(std::unique_lock<std::mutex>& lock)
{
    // Only a publication after this call counts: a frame that was already there does not end the
    // wait. The result is false when stopping ends the wait with nothing new.
    const uint64_t seen = m_computeSeq;
    m_computeCond.wait(lock, [&] { return m_computeSeq != seen || !m_computing; });
    return m_computeSeq != seen;
}

bool StereoCamera::getDepthFrame(cv::Mat& depthImage, bool, std::chrono::microseconds& timestamp)
{
    if (!m_computing) return false;
    // Per-thread buffers are reused from call to call, so a caller's thread does not allocate them
    // again for each frame.
    thread_local cv::Mat disparity, rectFirst, distances;
    {
        std::unique_lock<std::mutex> lock(m_computeMutex);
        if (!waitComputePublication(lock)) return false;
        m_computeFrame.second.copyTo(disparity);
        m_computeFrame.first.copyTo(rectFirst);
        timestamp = m_computeFrame.timestamp;
    }
    // An empty disparity means the compute thread had no matcher.
    if (disparity.empty()) return false;

    depthImage.create(disparity.size(), CV_8UC3);
    depthImage.setTo(cv::Scalar::all(0));
    thread_local DepthGeometry geometry;
    // Prepared again on each call, so a change of depth mode, translation or camera matrix applies
    // to the next frame.
    geometry.prepare(m_depthmode, baselineMetres(m_translation), disparity.cols,
                     m_rectCameraMatrix.empty() ? 0.0 : m_rectCameraMatrix.at<double>(0, 0),
                     longlatSpan(m_longlatFov, m_lensFov));

    // First pass: the range of the distances, kept for the colouring pass.
    distances.create(disparity.size(), CV_32FC1);
    float largest = 0.0f;
    float smallest = 1e11f;
    for (int i = 0; i < disparity.rows; ++i) {
        const float* d = disparity.ptr<float>(i);
        float* z = distances.ptr<float>(i);
        for (int j = 0; j < disparity.cols; ++j) {
            if (d[j] <= m_minDepth) continue;
            z[j] = geometry.depth(j, d[j]);
            if (z[j] > largest) largest = z[j];
            if (z[j] < smallest) smallest = z[j];
        }
    }
    // The colour range is clamped to the depth bounds, so colours spread only over distances that
    // are drawn.
    if (largest > m_maxDepth) largest = m_maxDepth;
    if (smallest < m_minDepth) smallest = m_minDepth;

    for (int i = 0; i < disparity.rows; ++i) {
        const float* d = disparity.ptr<float>(i);
        const float* z = distances.ptr<float>(i);
        cv::Vec3b* out = depthImage.ptr<cv::Vec3b>(i);
        for (int j = 0; j < disparity.cols; ++j) {
            if (d[j] <= 0) continue;
            // Pixels with a disparity above 0 but not above m_minDepth were skipped in the first
            // pass, so their distance is computed here.
            float distance = d[j] > m_minDepth ? z[j] : geometry.depth(j, d[j]);
            // A distance outside the bounds becomes 0 and the pixel stays black.
            if (distance > m_maxDepth || distance < m_minDepth) distance = 0;
            if (distance > 0) out[j] = getclolor(smallest, largest, distance);
        }
    }
    // Flipping both axes turns the colour image through 180 degrees.
    cv::flip(depthImage, depthImage, -1);

    // The rectified image and the colour image go to the stream side by side only in transmit mode
    // 4 with perspective depth.
    if (m_transmit && m_transmode == 4 && m_depthmode == 2) {
        thread_local cv::Mat joined;
        cv::hconcat(rectFirst, depthImage, joined);
        writeStream(joined);
    }
    return !depthImage.empty();
}

bool StereoCamera::getDepthFrame(cv::Mat& disparity, cv::Mat& depth)
{
    depth.create(disparity.size(), CV_32FC1);
    // A depth of -1 marks a pixel with no depth. Input that is empty or not float comes back with
    // every pixel at -1.
    depth.setTo(cv::Scalar::all(-1));
    if (disparity.empty() || disparity.type() != CV_32FC1) return !depth.empty();

    thread_local DepthGeometry geometry;
    geometry.prepare(m_depthmode, baselineMetres(m_translation), disparity.cols,
                     m_rectCameraMatrix.empty() ? 0.0 : m_rectCameraMatrix.at<double>(0, 0),
                     longlatSpan(m_longlatFov, m_lensFov));
    for (int i = 0; i < disparity.rows; ++i) {
        const float* d = disparity.ptr<float>(i);
        float* z = depth.ptr<float>(i);
        for (int j = 0; j < disparity.cols; ++j) {
            // A pixel whose disparity is at or below m_minDepth keeps -1, while a computed
            // distance outside the bounds becomes 0.
            if (d[j] <= m_minDepth) continue;
            float distance = geometry.depth(j, d[j]);
            if (distance > m_maxDepth || distance < m_minDepth) distance = 0;
            z[j] = distance;
        }
    }
    return !depth.empty();
}
