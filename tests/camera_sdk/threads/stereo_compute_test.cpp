/*
 * Tests the stereo compute stage on top of capture: published disparity against the OpenCV
 * matchers run directly on the same rectified pair, start and stop log lines, depth getters when
 * no matcher or no compute runs, prompt stops while lanes wait or work, pair order and uniqueness,
 * and the ownership of the published perspective image. Derived cameras override the four-argument
 * getRectStereoFrame, which the compute lanes call for each pair, to record, delay or keep what it
 * returns. Capture must be started before compute, and compute is stopped before capture.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include "exposed_camera.h"
#include "frame_patterns.h"
#include "output_capture.h"

namespace {

// Each half of a 928 x 400 side-by-side frame is 464 x 400, the size the rectified and depth
// images are expected to have.
const cv::Size kHalfSize(928, 400);

// Matched verbatim in captured output, so the ANSI colour codes and the trailing newline passed in
// must match the camera's exactly.
std::string infoLine(const std::string& text) { return "\033[32m[StereoCamera][INFO] " + text + "\033[0m"; }
std::string errorLine(const std::string& text) { return "\033[1m\033[31m[StereoCamera][ERROR] " + text + "\033[0m"; }

// Records every rectified pair the compute loop takes, by timestamp.
class RecordingCamera : public ExposedCamera {
public:
    RecordingCamera() : ExposedCamera(0) {}

    bool getRectStereoFrame(cv::Mat& left, cv::Mat& right, cv::Mat& rectFirst,
                            std::chrono::microseconds& timestamp) override
    {
        // Clones are stored because the returned matrices may share buffers the camera writes into
        // later.
        const bool ok = ExposedCamera::getRectStereoFrame(left, right, rectFirst, timestamp);
        if (ok) {
            std::lock_guard<std::mutex> guard(lock);
            // Keyed by timestamp: a pair taken twice overwrites its entry, so the map stays
            // smaller than the count of takes.
            pairs[timestamp.count()] = {left.clone(), right.clone()};
            ++taken;
        }
        return ok;
    }
    using ExposedCamera::getRectStereoFrame;

    // The map's operator[] inserts an empty pair for an unknown timestamp, so an empty result
    // means no recorded pair carries that timestamp.
    std::pair<cv::Mat, cv::Mat> pairAt(std::chrono::microseconds timestamp)
    {
        std::lock_guard<std::mutex> guard(lock);
        return pairs[timestamp.count()];
    }

    // Pairs taken in all, and how many of them were different pairs.
    std::pair<int, size_t> takenAndDistinct()
    {
        std::lock_guard<std::mutex> guard(lock);
        return {taken, pairs.size()};
    }

private:
    std::mutex lock;
    std::map<int64_t, std::pair<cv::Mat, cv::Mat>> pairs;
    // Counts every successful take, repeats included; compared with pairs.size() to detect a pair
    // matched twice.
    int taken = 0;
};

// The matchers with their settings written out (SGBM: P1 1944, P2 7776), built here on their own.
cv::Mat referenceDisparity(int algorithm, const cv::Mat& left, const cv::Mat& right)
{
    // P1 and P2 follow 8 and 32 times channels times block area: 8 * 3 * 9 * 9 = 1944 and 32 * 3 *
    // 9 * 9 = 7776 for 3-channel input and block size 9.
    cv::Mat fixedPoint, disparity;
    if (algorithm == 0) {
        cv::Ptr<cv::StereoSGBM> sgbm =
            cv::StereoSGBM::create(0, 32, 9, 1944, 7776, 0, 0, 0, 0, 0, cv::StereoSGBM::MODE_SGBM);
        sgbm->compute(left, right, fixedPoint);
    } else {
        cv::Ptr<cv::StereoBM> bm = cv::StereoBM::create(32, 9);
        bm->setPreFilterCap(31);
        bm->setMinDisparity(0);
        bm->setTextureThreshold(10);
        bm->setUniquenessRatio(15);
        bm->setSpeckleWindowSize(100);
        bm->setSpeckleRange(32);
        bm->setDisp12MaxDiff(1);
        cv::Mat greyLeft, greyRight;
        // StereoBM accepts only single-channel 8-bit images, so the colour pair is converted
        // first, unlike the SGBM branch.
        cv::cvtColor(left, greyLeft, cv::COLOR_BGR2GRAY);
        cv::cvtColor(right, greyRight, cv::COLOR_BGR2GRAY);
        bm->compute(greyLeft, greyRight, fixedPoint);
    }
    // Both matchers output 16-bit fixed point with 4 fractional bits, so a raw 160 becomes 10.0
    // pixels of disparity.
    fixedPoint.convertTo(disparity, CV_32F, 1.0 / 16);
    return disparity;
}

// Runs both loops until the first disparity is published, takes it and stops them again.
bool firstPublication(ExposedCamera& camera, cv::Mat& first, cv::Mat& disparity,
                      std::chrono::microseconds& timestamp)
{
    // Short-circuit: compute is started only if capture started, and a frame is awaited only if
    // both did.
    const bool started = camera.startCapture(false, false) && camera.startStereoCompute();
    const bool taken = started && camera.nextComputeFrame(first, disparity, timestamp);
    // Stops run whether or not a frame was taken, compute first so no lane is left waiting on
    // stopped capture.
    camera.stopStereoCompute();
    camera.stopCapture();
    return taken;
}

}  // namespace

TEST(StereoComputeTest, PublishedDisparityEqualsADirectRunOfTheMatcher)
{
    // Algorithm 0 is checked against SGBM and any other value against BM in referenceDisparity.
    for (int algorithm : {0, 1}) {
        for (int depthmode : {1, 2}) {
            SCOPED_TRACE("algorithm " + std::to_string(algorithm) + ", depth mode " + std::to_string(depthmode));
            RecordingCamera camera;
            prepareRigCamera(camera, kHalfSize, 0);
            camera.m_algorithm = algorithm;
            camera.m_depthmode = depthmode;
            cv::Mat first, disparity;
            std::chrono::microseconds timestamp(0);
            ASSERT_TRUE(firstPublication(camera, first, disparity, timestamp));

            // The disparity's timestamp must equal the timestamp of a pair the compute lanes
            // actually took.
            const std::pair<cv::Mat, cv::Mat> pair = camera.pairAt(timestamp);
            ASSERT_FALSE(pair.first.empty()) << "the disparity is dated with its pair's timestamp";
            ASSERT_EQ(disparity.type(), CV_32FC1);
            // A NORM_INF of 0 demands every disparity value to be identical, not merely close.
            EXPECT_EQ(cv::norm(disparity, referenceDisparity(algorithm, pair.first, pair.second), cv::NORM_INF), 0);
            EXPECT_EQ(first.size(), cv::Size(464, 400));
        }
    }
}

TEST(StereoComputeTest, StartAndStopWriteTheirLines)
{
    OutputCapture output;
    {
        ExposedCamera camera(0);
        prepareRigCamera(camera, kHalfSize, 0);
        ASSERT_TRUE(camera.startCapture(false, false));
        ASSERT_TRUE(camera.startStereoCompute());
        // The second start must fail and write the error line that the expected list checks for.
        EXPECT_FALSE(camera.startStereoCompute()) << "one compute thread at a time";
        cv::Mat depth;
        std::chrono::microseconds timestamp(0);
        EXPECT_TRUE(camera.getDepthFrame(depth, true, timestamp));
        EXPECT_TRUE(camera.stopStereoCompute());
        camera.stopCapture();
    }
    output.finish();
    const std::string out = output.out();
    const std::string expected[] = {
        infoLine("Start stereo computing ...\n"), errorLine("Stereo compute is already running!\n"),
        infoLine("Exit compute disparity worker ...\n"), infoLine("Stop stereo compute done.\n")};
    // The search resumes after each found line, so the four lines must appear in this order; a
    // missing line leaves the cursor in place so later lines are still checked.
    size_t at = 0;
    for (const std::string& line : expected) {
        const size_t found = out.find(line, at);
        EXPECT_NE(found, std::string::npos) << "missing or out of order: " << line;
        if (found != std::string::npos) at = found + line.size();
    }
}

TEST(StereoComputeTest, StopWithoutStartWritesNothing)
{
    ExposedCamera camera(0);
    OutputCapture output;
    // With nothing started, stop still reports success and writes no line.
    EXPECT_TRUE(camera.stopStereoCompute());
    output.finish();
    EXPECT_EQ(output.out(), "");
}

TEST(StereoComputeTest, WithoutMatcherDepthGettersReturnFalse)
{
    ExposedCamera camera(0);
    prepareRigCamera(camera, kHalfSize, 0);
    // With algorithm 2 the depth getters must fail rather than block on a disparity that never
    // comes.
    camera.m_algorithm = 2;
    ASSERT_TRUE(camera.startCapture(false, false));
    ASSERT_TRUE(camera.startStereoCompute());
    cv::Mat depth;
    std::chrono::microseconds timestamp(0);
    EXPECT_FALSE(camera.getDepthFrame(depth, true, timestamp));
    std::vector<cv::Vec3f> points;
    EXPECT_FALSE(camera.getPointCloud(points, timestamp));
    camera.stopStereoCompute();
    camera.stopCapture();
}

TEST(StereoComputeTest, DepthGettersReturnAtOnceWhenComputeDoesNotRun)
{
    ExposedCamera camera(0);
    cv::Mat depth;
    std::chrono::microseconds timestamp(0);
    // Nothing was started, so each getter must return false immediately; a blocking getter would
    // hang the test.
    EXPECT_FALSE(camera.getDepthFrame(depth, true, timestamp));
    std::vector<cv::Vec3f> points;
    std::vector<PCL> coloured;
    EXPECT_FALSE(camera.getPointCloud(points, timestamp));
    EXPECT_FALSE(camera.getPointCloud(coloured, timestamp));
}

TEST(StereoComputeTest, ComputeSurvivesMissingTablesAndStopsPromptly)
{
    // No calibration: the pairs cannot be rectified and every pass fails without throwing.
    ExposedCamera camera(0);
    // Frames come but no calibration is set, so every rectification attempt fails.
    prepareNumberedCamera(camera, kHalfSize, 0);
    camera.setRectFrameSize(cv::Size(464, 400));
    ASSERT_TRUE(camera.startCapture(false, false));
    ASSERT_TRUE(camera.startStereoCompute());
    // Started on another thread so it can be blocked in the getter while the test thread stops
    // compute.
    auto waiter = std::async(std::launch::async, [&camera] {
        cv::Mat depth;
        std::chrono::microseconds timestamp(0);
        return camera.getDepthFrame(depth, true, timestamp);
    });
    EXPECT_TRUE(camera.stopStereoCompute());
    // The waiting getter must return, and with false, once compute stops.
    EXPECT_FALSE(boundedGet(waiter, "a depth getter waiting while compute stops")) << "a waiting depth getter leaves when compute stops";
    camera.stopCapture();
}

TEST(StereoComputeTest, DestructionNeverHangsWhileComputeWaitsForCapture)
{
    // The device delivers nothing, so the compute thread sits in the capture-side wait.
    for (bool stopCaptureFirst : {false, true}) {
        ExposedCamera camera(0);
        camera.setRawFrameSize(kHalfSize);
        ASSERT_TRUE(camera.startCapture(false, false));
        ASSERT_TRUE(camera.startStereoCompute());
        if (stopCaptureFirst) camera.stopCapture();
    }
}

// A lane that saw the compute flag still set, held by a derived getter until compute has
// stopped, and only then starting to wait for a pair; the device delivers nothing.
class LateWaitingCamera : public ExposedCamera {
public:
    LateWaitingCamera() : ExposedCamera(0) {}
    using ExposedCamera::getRectStereoFrame;
    bool getRectStereoFrame(cv::Mat& left, cv::Mat& right, cv::Mat& rectFirst,
                            std::chrono::microseconds& timestamp) override
    {
        // Set before the delay so the test sees a lane inside the getter while the stop proceeds.
        entered = true;
        // The delay lets stopStereoCompute begin before the base getter starts waiting for a pair.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return ExposedCamera::getRectStereoFrame(left, right, rectFirst, timestamp);
    }
    std::atomic<bool> entered{false};
};

TEST(StereoComputeTest, StopEndsALaneThatStartsWaitingAfterTheStop)
{
    LateWaitingCamera camera;
    camera.m_log->setLogLevel(-1);
    prepareRigCamera(camera, cv::Size(1856, 800), 0);
    // Empty frames mean no pair is ever delivered, so only the stop can end the base getter's
    // wait.
    camera.device()->setFrameGenerator([](int) { return cv::Mat(); });
    ASSERT_TRUE(camera.startCapture(false, false));
    ASSERT_TRUE(camera.startStereoCompute());
    for (int waited = 0; !camera.entered && waited < 5000; ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(camera.entered) << "a lane asks for a rectified pair";
    // Run asynchronously with a 10 s bound so a hanging stop becomes a failure rather than a stuck
    // test.
    auto stop = std::async(std::launch::async, [&camera] { return camera.stopStereoCompute(); });
    const bool ended = stop.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    // Ending capture releases a lane that still waits, so a failure cannot hang the test.
    camera.stopCapture();
    EXPECT_TRUE(ended) << "stopStereoCompute waited for a pair that never comes";
    EXPECT_TRUE(stop.get());
}

// A lane still busy with its pair when compute stops (a slow derived getter here, a slow
// match on the robot), while the camera delivers at 30 fps.
class SlowLaneCamera : public ExposedCamera {
public:
    SlowLaneCamera() : ExposedCamera(0) {}
    using ExposedCamera::getRectStereoFrame;
    bool getRectStereoFrame(cv::Mat& left, cv::Mat& right, cv::Mat& rectFirst,
                            std::chrono::microseconds& timestamp) override
    {
        const bool got = ExposedCamera::getRectStereoFrame(left, right, rectFirst, timestamp);
        // Sleeping after the pair is taken keeps a lane busy for 150 ms, long enough to overlap
        // the stop.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        return got;
    }
};

TEST(StereoComputeTest, StoppingComputeSendsNoCaptureGetterAwayWhilePairsCome)
{
    SlowLaneCamera camera;
    camera.m_log->setLogLevel(-1);
    prepareRigCamera(camera, cv::Size(1856, 800), 30);
    ASSERT_TRUE(camera.startCapture(false, false));
    std::atomic<bool> reading{true};
    // Refusals that come 150 ms or more after the publication of the last frame received: on
    // a loaded machine the device may stall, and a stalled device is when the stop wakes the
    // waiters.
    std::atomic<int> frames{0}, refusals{0}, stalls{0};
    std::thread reader([&] {
        cv::Mat frame;
        std::chrono::microseconds timestamp(0), published(0);
        while (reading) {
            if (camera.getRawFrame(frame, timestamp)) {
                published = timestamp;
                ++frames;
                continue;
            }
            ++refusals;
            const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
                std::chrono::system_clock::now().time_since_epoch());
            // Compares the frame's timestamp with the system clock in microseconds; a refusal 200
            // ms after the last published frame counts as a stall, one 20 ms after does not.
            if (frames > 0 && now - published >= std::chrono::milliseconds(150)) ++stalls;
        }
    });
    ASSERT_TRUE(camera.startStereoCompute());
    // Stop once pairs flow and a lane is busy with one.
    for (int waited = 0; frames < 3 && waited < 10000; ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // 100 ms places the stop inside a lane's 150 ms sleep.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(camera.stopStereoCompute());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    reading = false;
    reader.join();
    camera.stopCapture();
    EXPECT_GT(frames, 0);
    // Every refusal must be explained by a device stall; any other false from getRawFrame means
    // the stop woke a capture-side waiter.
    EXPECT_EQ(refusals, stalls) << "a frame getter of the program returned false while pairs came";
}

TEST(StereoComputeTest, PipelineKeepsUpWithAPacedCamera)
{
    ExposedCamera camera(0);
    prepareRigCamera(camera, kHalfSize, 30);
    ASSERT_TRUE(camera.startCapture(false, false));
    ASSERT_TRUE(camera.startStereoCompute());
    std::chrono::microseconds previous(0);
    for (int k = 0; k < 15; ++k) {
        cv::Mat depth;
        std::chrono::microseconds timestamp(0);
        // Each call must yield a newer pair's depth image, 464 x 400 and 3-channel 8-bit, at the
        // 30 fps pace.
        ASSERT_TRUE(camera.getDepthFrame(depth, true, timestamp));
        EXPECT_GT(timestamp, previous) << "every depth image comes from a newer pair";
        EXPECT_EQ(depth.size(), cv::Size(464, 400));
        EXPECT_EQ(depth.type(), CV_8UC3);
        previous = timestamp;
    }
    camera.stopStereoCompute();
    camera.stopCapture();
}

TEST(StereoComputeTest, EveryPairIsMatchedOnceAndPublishedInOrder)
{
    // Two lanes match in turn; neither may take the pair the other took.
    RecordingCamera camera;
    prepareRigCamera(camera, kHalfSize, 0);
    ASSERT_TRUE(camera.startCapture(false, false));
    ASSERT_TRUE(camera.startStereoCompute());
    std::chrono::microseconds previous(0);
    for (int k = 0; k < 20; ++k) {
        cv::Mat first, disparity;
        std::chrono::microseconds timestamp(0);
        // Strictly rising timestamps show the lanes' results are published in pair order.
        ASSERT_TRUE(camera.nextComputeFrame(first, disparity, timestamp));
        EXPECT_GT(timestamp, previous);
        previous = timestamp;
    }
    camera.stopStereoCompute();
    camera.stopCapture();
    const std::pair<int, size_t> counts = camera.takenAndDistinct();
    // Equal counts mean no timestamp was taken by more than one lane.
    EXPECT_EQ(static_cast<size_t>(counts.first), counts.second) << "a pair was taken twice";
}

// A derived getter that hands out the perspective image it keeps for itself and goes on
// writing into it after the call, as a class that draws on its own copy might.
class KeepingCamera : public ExposedCamera {
public:
    KeepingCamera() : ExposedCamera(0) {}
    bool getRectStereoFrame(cv::Mat& left, cv::Mat& right, cv::Mat& rectFirst,
                            std::chrono::microseconds& timestamp) override
    {
        // Guards kept against scribble, which runs on the test thread while compute lanes call
        // this getter.
        std::lock_guard<std::mutex> guard(lock);
        cv::Mat first;
        if (!ExposedCamera::getRectStereoFrame(left, right, first, timestamp)) return false;
        kept = first;
        // Assigning a cv::Mat shares its buffer, so the caller receives an image this class can
        // still write into.
        rectFirst = kept;
        return true;
    }
    using ExposedCamera::getRectStereoFrame;

    // Writes into the image handed out last.
    void scribble()
    {
        std::lock_guard<std::mutex> guard(lock);
        // Overwrites the shared buffer in place, reaching every header that shares it.
        if (!kept.empty()) kept.setTo(cv::Scalar(255, 0, 255));
    }

private:
    std::mutex lock;
    cv::Mat kept;
};

TEST(StereoComputeTest, PublishesAPerspectiveImageOnlyItHolds)
{
    KeepingCamera camera;
    prepareRigCamera(camera, kHalfSize, 0);
    camera.m_depthmode = 2;
    cv::Mat first, disparity;
    std::chrono::microseconds timestamp(0);
    ASSERT_TRUE(firstPublication(camera, first, disparity, timestamp));
    // Cloned before scribbling, so the comparison has an untouched reference.
    const cv::Mat published = camera.m_computeFrame.first.clone();
    camera.scribble();
    // Equality shows the camera published its own copy rather than the buffer the derived class
    // kept.
    EXPECT_EQ(cv::norm(camera.m_computeFrame.first, published, cv::NORM_INF), 0)
        << "the derived class's later writes do not reach the published image";
}
