// The compute thread and the depth getters.
#include "stereo_camera.h"

#include <unistd.h>

#include <atomic>
#include <exception>

#include "compute_thread_marker.h"
#include "depth_geometry.h"
#include "depth_image.h"
#include "stereo_matcher.h"

namespace {

// A pass that got no pair (capture stopped, no tables) or failed waits this long before
// the next, so the thread never spins a core.
constexpr useconds_t failedPassBackoffUs = 5000;

float baselineMetres(const cv::Mat& translation)
{
    return translation.empty() ? 0.0f : static_cast<float>(0.001 * cv::norm(translation));
}

}  // namespace

bool StereoCamera::startStereoCompute()
{
    if (m_computeThread) {
        m_log->runTimeError("Stereo compute is already running!\n");
        return false;
    }
    usleep(5000);
    m_log->runTimeInfo("Start stereo computing ...\n");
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
    if (!m_computeThread) return true;
    m_computeThread->join();
    m_computeThread.reset();
    m_log->runTimeInfo("Stop stereo compute done.\n");
    return true;
}

// Matching one pair takes longer than a camera frame on the robot's two cores, so two
// lanes match in turn, each with its own matcher and buffers: while one matches a pair the
// other takes the next. Every pair is matched exactly as alone, and each lane publishes only
// after the other lane has published any earlier pair it holds, so disparities come out in
// the order of their pairs.
struct StereoCamera::MatchLanes {
    static constexpr int count = 2;
    uint64_t lastTaken = 0;  // guarded by m_captureMutex
    // Publication number of the pair each lane holds until it is published, 0 when none.
    std::atomic<uint64_t> holding[count];

    MatchLanes()
    {
        for (std::atomic<uint64_t>& held : holding) held = 0;
    }
};

void StereoCamera::runMatchLane(MatchLanes& lanes, int index)
{
    std::atomic<uint64_t>& mine = lanes.holding[index];
    std::atomic<uint64_t>& other = lanes.holding[1 - index];
    ComputeThreadMarker marker(this, &lanes.lastTaken, &mine);
    cv::Ptr<cv::StereoMatcher> matcher = createStereoMatcher(m_algorithm);
    StereoMatchScratch scratch;
    cv::Mat left, right, rectFirst, disparity;
    std::chrono::microseconds timestamp(0);

    while (m_computing) {
        try {
            if (!getRectStereoFrame(left, right, rectFirst, timestamp)) {
                mine = 0;
                usleep(failedPassBackoffUs);
                continue;
            }
            if (matcher) {
                computeDisparity(*matcher, m_algorithm, left, right, scratch, disparity);
            } else {
                disparity.release();
            }
            while (m_computing && other != 0 && other < mine) usleep(200);
            std::lock_guard<std::mutex> lock(m_computeMutex);
            rectFirst.copyTo(m_computeFrame.first);
            disparity.copyTo(m_computeFrame.second);
            m_computeFrame.timestamp = timestamp;
            ++m_computeSeq;
            mine = 0;
            m_computeCond.notify_all();
            usleep(1000);
        } catch (const std::exception& error) {
            // A bad frame or table must not end the lane: the camera keeps computing.
            mine = 0;
            m_log->runTimeError("Stereo compute pass failed: %s\n", error.what());
            usleep(failedPassBackoffUs);
        }
    }
    matcher.release();
}

void StereoCamera::computeLoop()
{
    MatchLanes lanes;
    // The compute thread runs one lane, a worker of OpenCV's pool the other (where OpenCV
    // has no free worker the lanes run one after the other on this thread).
    cv::parallel_for_(
        cv::Range(0, MatchLanes::count),
        [&](const cv::Range& range) {
            for (int index = range.start; index < range.end; ++index) runMatchLane(lanes, index);
        },
        MatchLanes::count);
    m_log->runTimeInfo("Exit compute disparity worker ...\n");
}

bool StereoCamera::waitComputePublication(std::unique_lock<std::mutex>& lock)
{
    const uint64_t seen = m_computeSeq;
    m_computeCond.wait(lock, [&] { return m_computeSeq != seen || !m_computing; });
    return m_computeSeq != seen;
}

void StereoCamera::prepareDepthGeometry(DepthGeometry& geometry, int width) const
{
    geometry.prepare(m_depthmode, baselineMetres(m_translation), width,
                     m_rectCameraMatrix.empty() ? 0.0 : m_rectCameraMatrix.at<double>(0, 0),
                     longlatSpan(m_longlatFov, m_lensFov));
}

bool StereoCamera::getDepthFrame(cv::Mat& depthImage, bool, std::chrono::microseconds& timestamp)
{
    if (!m_computing) return false;
    thread_local cv::Mat disparity, rectFirst, distances;
    const bool streamed = m_transmit && m_transmode == 4 && m_depthmode == 2;
    {
        std::unique_lock<std::mutex> lock(m_computeMutex);
        if (!waitComputePublication(lock)) return false;
        m_computeFrame.second.copyTo(disparity);
        // Only the stream shows the first image beside the depth.
        if (streamed) m_computeFrame.first.copyTo(rectFirst);
        timestamp = m_computeFrame.timestamp;
    }
    if (disparity.empty()) return false;

    thread_local DepthGeometry geometry;
    prepareDepthGeometry(geometry, disparity.cols);
    colourDepthImage(disparity, geometry, m_minDepth, m_maxDepth, depthImage, distances);
    cv::flip(depthImage, depthImage, -1);

    if (streamed) {
        thread_local cv::Mat joined;
        cv::hconcat(rectFirst, depthImage, joined);
        writeStream(joined);
    }
    return !depthImage.empty();
}

bool StereoCamera::getDepthFrame(cv::Mat& disparity, cv::Mat& depth)
{
    if (disparity.empty() || disparity.type() != CV_32FC1) {
        depth.create(disparity.size(), CV_32FC1);
        depth.setTo(cv::Scalar::all(-1));
        return !depth.empty();
    }
    thread_local DepthGeometry geometry;
    prepareDepthGeometry(geometry, disparity.cols);
    floatDepthMap(disparity, geometry, m_minDepth, m_maxDepth, depth);
    return !depth.empty();
}
