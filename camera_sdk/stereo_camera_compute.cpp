// The compute thread and the depth getters.
#include "stereo_camera.h"

#include <time.h>
#include <unistd.h>

#include <chrono>
#include <exception>
#include <functional>
#include <thread>

#include "depth_geometry.h"
#include "depth_image.h"
#include "recycled_images.h"
#include "stereo_matcher.h"

namespace {

// A pass that got no pair (capture stopped, no tables) or failed waits this long before
// the next, so the thread never spins a core.
constexpr useconds_t failedPassBackoffUs = 5000;

// Six frame intervals at 30 fps: a device that sends nothing for that long has stalled.
constexpr std::chrono::milliseconds stalledCaptureWake{200};

int64_t threadCpuNs()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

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
    m_computeLoopRunning = true;
    m_computeThread.reset(new std::thread(&StereoCamera::computeLoop, this));
    return true;
}

bool StereoCamera::stopStereoCompute()
{
    m_computing = false;
    // Wake every caller waiting for a disparity; taking the lock first means no waiter
    // misses the flag.
    { std::lock_guard<std::mutex> lock(m_computeMutex); }
    m_computeCond.notify_all();
    if (!m_computeThread) return true;
    // A lane waiting for a captured pair ends with the next pair. Only when the device has
    // delivered nothing for a while are the capture waiters woken, again and again until the
    // loop has ended: a lane that saw the flag still set just before it was cleared may start
    // its wait after any single wake-up. While pairs come, the program's own capture getters
    // are never sent away.
    uint64_t seen = 0;
    auto lastPair = std::chrono::steady_clock::now();
    while (m_computeLoopRunning) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const auto now = std::chrono::steady_clock::now();
        bool woke = false;
        {
            // Checked and woken under one lock: no pair is published in between, so the
            // wake-up never follows a fresh pair.
            std::lock_guard<std::mutex> lock(m_captureMutex);
            if (m_captureSeq != seen) {
                seen = m_captureSeq;
                lastPair = now;
            } else if (now - lastPair >= stalledCaptureWake) {
                ++m_captureWakeups;
                lastPair = now;
                woke = true;
            }
        }
        if (woke) m_captureCond.notify_all();
    }
    m_computeThread->join();
    m_computeThread.reset();
    m_log->runTimeInfo("Stop stereo compute done.\n");
    return true;
}

// Matching one pair takes about a camera frame's time on one core, so two lanes match, each
// with its own matcher: the compute thread and a helper thread that the compute thread
// starts and joins. One lane at a time takes the next pair (the other is matching), so every
// pair is taken by exactly one lane and none is lost while a lane is free; each pair is
// matched exactly as alone, and disparities are published in the order of their pairs. Both
// are plain threads of the camera: OpenCV's own pool stays free for the parallel calls of
// the kit and of the program.
struct StereoCamera::MatchJob {
    cv::Mat left, right, rectFirst;
    std::chrono::microseconds timestamp{0};
    uint64_t order = 0;  // 1 for the first pair compute took, then counting
};

struct StereoCamera::MatchLane {
    explicit MatchLane(int algorithm) : matcher(createStereoMatcher(algorithm)) {}
    cv::Ptr<cv::StereoMatcher> matcher;
    StereoMatchScratch scratch;
    // Images of the lane's earlier pairs, written again once nobody holds them.
    RecycledImages rectified, disparities;
};

struct StereoCamera::MatchLanes {
    std::mutex taking;  // held by the lane that waits for and takes the next pair
    uint64_t taken = 0;  // guarded by taking
    std::mutex lock;
    std::condition_variable changed;
    uint64_t finished = 0;  // order of the last pair published (or given up), guarded by lock
};

void StereoCamera::matchAndPublish(MatchLanes& lanes, MatchLane& lane, MatchJob& job)
{
    // Without a matcher the disparity published is empty.
    cv::Mat disparity = lane.matcher ? lane.disparities.take() : cv::Mat();
    bool matched = true;
    try {
        const int64_t cpuStart = threadCpuNs();
        if (lane.matcher) computeDisparity(*lane.matcher, m_algorithm, job.left, job.right, lane.scratch, disparity);
        m_matcherCpuNs += threadCpuNs() - cpuStart;
    } catch (const std::exception& error) {
        // A bad pair must not end computing: it is left out and the lanes go on.
        matched = false;
        m_log->runTimeError("Stereo compute pass failed: %s\n", error.what());
    }
    {
        std::unique_lock<std::mutex> turn(lanes.lock);
        lanes.changed.wait(turn, [&] { return lanes.finished + 1 == job.order; });
    }
    if (matched) {
        // Nobody else holds the job's images, and the lane writes them again only once
        // nobody does: publication can take them over instead of copying them.
        std::lock_guard<std::mutex> lock(m_computeMutex);
        m_computeFrame.first = job.rectFirst;
        m_computeFrame.second = disparity;
        m_computeFrame.timestamp = job.timestamp;
        ++m_computeSeq;
        m_computeCond.notify_all();
        usleep(1000);
    }
    {
        std::lock_guard<std::mutex> turn(lanes.lock);
        lanes.finished = job.order;
        lanes.changed.notify_all();
    }
    lane.rectified.give(std::move(job.rectFirst));
    lane.rectified.give(std::move(job.left));
    lane.rectified.give(std::move(job.right));
    lane.disparities.give(std::move(disparity));
}

void StereoCamera::matchLane(MatchLanes& lanes)
{
    MatchLane lane(m_algorithm);
    while (m_computing) {
        MatchJob job;
        job.rectFirst = lane.rectified.take();
        job.left = lane.rectified.take();
        job.right = lane.rectified.take();
        bool got = false;
        {
            std::lock_guard<std::mutex> taking(lanes.taking);
            if (!m_computing) break;
            try {
                // Without tables no pair can come; the getter would only repeat its error line.
                got = rectifyTablesReady() &&
                      getRectStereoFrame(job.left, job.right, job.rectFirst, job.timestamp);
            } catch (const std::exception& error) {
                m_log->runTimeError("Stereo compute pass failed: %s\n", error.what());
            }
            if (got) job.order = ++lanes.taken;
        }
        if (!got) {
            usleep(failedPassBackoffUs);
            continue;
        }
        // A derived getter may hand out an image it goes on writing; publication needs one
        // that only the lane holds.
        if (!soleOwner(job.rectFirst)) job.rectFirst = job.rectFirst.clone();
        matchAndPublish(lanes, lane, job);
    }
}

void StereoCamera::computeLoop()
{
    MatchLanes lanes;
    std::thread helper(&StereoCamera::matchLane, this, std::ref(lanes));
    matchLane(lanes);
    helper.join();
    m_log->runTimeInfo("Exit compute disparity worker ...\n");
    m_computeLoopRunning = false;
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
    if (tablesMissing({&depthImage})) return false;
    cv::Mat disparity, rectFirst;
    const bool streamed = m_transmit && m_transmode == 4 && m_depthmode == 2;
    {
        std::unique_lock<std::mutex> lock(m_computeMutex);
        if (!waitComputePublication(lock)) return false;
        // A published image is written again only once nobody holds it, so holding it is
        // enough; only the stream shows the first image beside the depth.
        disparity = m_computeFrame.second;
        if (streamed) rectFirst = m_computeFrame.first;
        timestamp = m_computeFrame.timestamp;
    }
    if (disparity.empty() || disparity.type() != CV_32FC1) return false;

    thread_local DepthGeometry geometry;
    thread_local cv::Mat distances;
    prepareDepthGeometry(geometry, disparity.cols);
    // Written in place only where the caller alone holds the image: what the caller kept of
    // an earlier frame stays as it was.
    ownBuffer(depthImage);
    colourDepthImage(disparity, geometry, m_minDepth, m_maxDepth, depthImage, distances);

    if (streamed) {
        cv::Mat joined;
        cv::hconcat(rectFirst, depthImage, joined);
        writeStream(joined);
    }
    return !depthImage.empty();
}

bool StereoCamera::getDepthFrame(cv::Mat& disparity, cv::Mat& depth)
{
    if (disparity.empty() || disparity.type() != CV_32FC1) {
        depth.release();
        return false;
    }
    thread_local DepthGeometry geometry;
    prepareDepthGeometry(geometry, disparity.cols);
    // In place only where the caller alone holds the map (and it is not the disparity).
    cv::Mat map;
    if (&depth != &disparity && soleOwner(depth)) map = std::move(depth);
    floatDepthMap(disparity, geometry, m_minDepth, m_maxDepth, map);
    depth = std::move(map);
    return !depth.empty();
}
