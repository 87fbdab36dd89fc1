/*
 * Tests ExposedCamera's capture thread, which reads frames from the test device, masks each half
 * with a circle and publishes the left and right pair for the getters. Getters wait for a new pair
 * and return false at once when no capture runs, when the camera is unopened, or when capture
 * stops while they wait, even during a stalled read. startCapture refuses a second start and any
 * rectified size whose tables cannot be made, and the tests check the exact console lines written.
 * The rectified getters depend on tables built at start and on the pair getter, including an
 * overridden one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <future>
#include <set>
#include <string>
#include <thread>

#include "exposed_camera.h"
#include "frame_patterns.h"
#include "output_capture.h"
#include "stereo_rig.h"
#include "unique_position.h"

namespace {

const cv::Size kFullSize(1856, 800);
const cv::Size kHalfSize(928, 400);

// Expected console lines in SystemLog's format for a logger named StereoCamera; the text is used
// as given, so callers include its newline.
std::string infoLine(const std::string& text) { return "\033[32m[StereoCamera][INFO] " + text + "\033[0m"; }
std::string errorLine(const std::string& text) { return "\033[1m\033[31m[StereoCamera][ERROR] " + text + "\033[0m"; }

// Runs a getter on a thread of its own; the result can be awaited without risking a hang
// of the whole test program.
template <typename Getter>
std::future<bool> runAsync(Getter getter)
{
    // std::launch::async forces a thread of its own, and the returned future blocks in its
    // destructor until the getter ends.
    return std::async(std::launch::async, getter);
}

}  // namespace

// Nothing started capture, so each getter returns false instead of waiting.
TEST(CaptureThreadTest, GettersReturnAtOnceWhenNoCaptureRuns)
{
    ExposedCamera camera(0);
    prepareNumberedCamera(camera, kFullSize, 0);
    cv::Mat a, b, c;
    std::chrono::microseconds timestamp(0);
    EXPECT_FALSE(camera.getRawFrame(a, timestamp));
    EXPECT_FALSE(camera.getStereoFrame(a, b, timestamp));
    EXPECT_FALSE(camera.getRectStereoFrame(a, b, c, timestamp));
    EXPECT_FALSE(camera.getRectStereoFrame(a, b, c));
    EXPECT_FALSE(camera.getRectStereoFrame(a, b));
}

TEST(CaptureThreadTest, StartAndStopWriteTheirLinesInOrder)
{
    // Captures from before construction to after destruction, so the camera's destructor must add
    // no line of its own.
    OutputCapture output;
    {
        ExposedCamera camera(0);
        prepareNumberedCamera(camera, kFullSize, 0);
        ASSERT_TRUE(camera.startCapture(false, false));
        cv::Mat left, right;
        std::chrono::microseconds timestamp(0);
        ASSERT_TRUE(camera.getStereoFrame(left, right, timestamp));
        EXPECT_TRUE(camera.stopCapture());
        EXPECT_FALSE(camera.isOpened());
        EXPECT_TRUE(camera.stopCapture()) << "a second stop only clears the flag";
    }
    output.finish();
    EXPECT_EQ(output.out(), infoLine("Initialize parameters OK!\n") + infoLine("Start capture ...\n") +
                                infoLine("Exit capture frame worker ...\n") + infoLine("Stop get frame done.\n"));
}

TEST(CaptureThreadTest, SecondStartWhileRunningStartsNothing)
{
    ExposedCamera camera(0);
    prepareNumberedCamera(camera, kFullSize, 200);
    ASSERT_TRUE(camera.startCapture(false, false));
    OutputCapture output;
    // The refused start asks for transmission, yet m_transmit stays false below.
    EXPECT_FALSE(camera.startCapture(true, false));
    output.finish();
    EXPECT_EQ(output.out(), errorLine("Capture is already running!\n"));
    EXPECT_FALSE(camera.m_transmit) << "a refused start changes no flag";
    camera.stopCapture();
}

TEST(CaptureThreadTest, WarmUpReadsTenFramesAndTakesTheirSize)
{
    ExposedCamera camera(0);
    camera.setRawFrameSize(kFullSize);
    camera.device()->setFrameGenerator([](int index) { return numberedFrame(kHalfSize, index); });
    ASSERT_TRUE(camera.startCapture(false, false));
    cv::Mat frame;
    std::chrono::microseconds timestamp(0);
    ASSERT_TRUE(camera.getRawFrame(frame, timestamp));
    EXPECT_EQ(camera.getRawFrameSize(), kHalfSize) << "the device's real size wins";
    camera.stopCapture();
    // Ten warm-up reads plus at least one more for the published pair give at least 11.
    EXPECT_GE(camera.device()->readCount(), 11);
}

TEST(CaptureThreadTest, RawFrameIsTheMaskedPairOfOneDeliveredFrame)
{
    for (const cv::Size size : {kFullSize, kHalfSize}) {
        SCOPED_TRACE(size);
        ExposedCamera camera(0);
        prepareNumberedCamera(camera, size, 0);
        ASSERT_TRUE(camera.startCapture(false, false));
        cv::Mat raw, left, right;
        std::chrono::microseconds rawTime(0), pairTime(0);
        ASSERT_TRUE(camera.getRawFrame(raw, rawTime));
        ASSERT_TRUE(camera.getStereoFrame(left, right, pairTime));
        camera.stopCapture();

        ASSERT_EQ(raw.size(), size);
        EXPECT_GT(pairTime, rawTime) << "each getter waits for a new pair";
        // Which frame was handed out is not known; it must be one delivered frame, masked.
        const int radius = size.width >> 2;
        bool matched = false;
        // The search starts at index 10, after the ten warm-up reads, and stops at the first
        // match.
        for (int index = 10; index < 400 && !matched; ++index) {
            const cv::Mat source = numberedFrame(size, index);
            const int half = size.width / 2;
            cv::Mat expected;
            cv::hconcat(maskedByDefinition(source.colRange(0, half), radius),
                        maskedByDefinition(source.colRange(half, size.width), radius), expected);
            matched = cv::norm(expected, raw, cv::NORM_INF) == 0;
        }
        EXPECT_TRUE(matched);
        // The corners lie outside the circle, so masking leaves them black.
        EXPECT_EQ(raw.at<cv::Vec3b>(0, 0), cv::Vec3b(0, 0, 0));
        EXPECT_EQ(raw.at<cv::Vec3b>(size.height - 1, size.width - 1), cv::Vec3b(0, 0, 0));
    }
}

TEST(CaptureThreadTest, ConsecutiveGettersNeverGetTheSamePair)
{
    ExposedCamera camera(0);
    prepareNumberedCamera(camera, kHalfSize, 0);
    ASSERT_TRUE(camera.startCapture(false, false));
    std::set<int64_t> seen;
    cv::Mat left, right, previous;
    for (int k = 0; k < 6; ++k) {
        std::chrono::microseconds timestamp(0);
        ASSERT_TRUE(camera.getStereoFrame(left, right, timestamp));
        // Timestamps identify pairs, so a repeated one means a pair was handed out twice.
        EXPECT_TRUE(seen.insert(timestamp.count()).second) << "a pair handed out twice";
        if (!previous.empty()) {
            // Consecutive left images must also differ in content, not only in timestamp.
            EXPECT_GT(cv::norm(previous, left, cv::NORM_INF), 0);
        }
        left.copyTo(previous);
    }
    camera.stopCapture();
}

TEST(CaptureThreadTest, SeveralWaitingGettersEachReceiveThePublishedPair)
{
    ExposedCamera camera(0);
    prepareNumberedCamera(camera, kHalfSize, 60);
    ASSERT_TRUE(camera.startCapture(false, false));
    std::vector<std::future<bool>> waiters;
    for (int k = 0; k < 4; ++k) {
        // Four getters wait at once; each must receive a pair whose halves are 464 x 400.
        waiters.push_back(runAsync([&camera] {
            cv::Mat left, right;
            std::chrono::microseconds timestamp(0);
            return camera.getStereoFrame(left, right, timestamp) && left.size() == cv::Size(464, 400);
        }));
    }
    for (auto& waiter : waiters) EXPECT_TRUE(boundedGet(waiter, "a getter among several"));
    camera.stopCapture();
}

TEST(CaptureThreadTest, WaitingGetterReturnsFalseWhenCaptureStops)
{
    ExposedCamera camera(0);
    // A device that never delivers: the getter can only leave through the stop.
    camera.setRawFrameSize(kHalfSize);
    ASSERT_TRUE(camera.startCapture(false, false));
    std::atomic<bool> entered(false);
    auto waiter = runAsync([&] {
        cv::Mat left, right;
        std::chrono::microseconds timestamp(0);
        // Set just before the call, so the stop follows the getter's start; whether the getter is
        // already waiting or not, it must return false.
        entered = true;
        return camera.getStereoFrame(left, right, timestamp);
    });
    while (!entered) std::this_thread::yield();
    camera.stopCapture();
    EXPECT_FALSE(boundedGet(waiter, "a getter waiting while capture stops"));
}

// A device that stopped delivering holds the capture thread in its read until the driver gives
// up; a stop still sends the waiting getter away at once, and later getters do not wait.
TEST(CaptureThreadTest, StopReleasesAWaitingGetterWhileTheStalledDeviceHoldsTheRead)
{
    ExposedCamera camera(0);
    prepareNumberedCamera(camera, kHalfSize, 0);
    ASSERT_TRUE(camera.startCapture(false, false));
    cv::Mat left, right;
    std::chrono::microseconds timestamp(0);
    ASSERT_TRUE(camera.getStereoFrame(left, right, timestamp)) << "pairs came before the stall";
    // stall blocks the device's read; readHeld turns true once the capture thread is inside that
    // read.
    camera.device()->stall();
    while (!camera.device()->readHeld()) std::this_thread::yield();

    std::atomic<bool> entered(false);
    auto waiter = runAsync([&] {
        cv::Mat waitedLeft, waitedRight;
        std::chrono::microseconds waitedTimestamp(0);
        entered = true;
        return camera.getStereoFrame(waitedLeft, waitedRight, waitedTimestamp);
    });
    while (!entered) std::this_thread::yield();
    // The stop runs on its own thread since it cannot finish until the stalled read ends.
    auto stop = std::async(std::launch::async, [&] { return camera.stopCapture(); });
    EXPECT_FALSE(boundedGet(waiter, "a getter waiting while capture stops on a stalled device"));
    EXPECT_TRUE(camera.device()->readHeld()) << "the getter left before the read in progress ended";
    EXPECT_FALSE(camera.getStereoFrame(left, right, timestamp)) << "a getter after the stop does not wait";
    // Only now can the read end, letting the stop complete and return true.
    camera.device()->endStall();
    EXPECT_TRUE(boundedGet(stop, "the stop once the read gave up"));
}

TEST(CaptureThreadTest, UnopenedCameraPublishesNothingAndGettersDoNotWait)
{
    // The second argument leaves the camera unopened; start still returns true but no pair is ever
    // published.
    ExposedCamera camera(0, false);
    prepareNumberedCamera(camera, kHalfSize, 0);
    ASSERT_TRUE(camera.startCapture(false, false));
    cv::Mat left, right;
    std::chrono::microseconds timestamp(0);
    EXPECT_FALSE(camera.getStereoFrame(left, right, timestamp));
    EXPECT_TRUE(left.empty());
    camera.stopCapture();
}

// A program that loaded no calibration must not freeze in a getter: without tables the
// rectified, depth and point-cloud getters answer at once and leave no stale image in the
// caller's outputs. The cause is written once, not once per call of a program that retries.
TEST(CaptureThreadTest, WithoutTablesRectifiedGettersFailAtOnceAndEmptyTheirOutputs)
{
    ExposedCamera camera(0);
    prepareNumberedCamera(camera, kHalfSize, 0);
    // A rectified size of 0 x 0 means no tables are built.
    camera.setRectFrameSize(cv::Size(0, 0));
    OutputCapture output;
    ASSERT_TRUE(camera.startCapture(false, false));
    ASSERT_TRUE(camera.startStereoCompute());
    const cv::Mat marker(3, 3, CV_8UC3, cv::Scalar(1, 2, 3));
    // A 3 x 3 marker in every output shows whether a refused getter emptied it rather than leaving
    // it as it was.
    cv::Mat left = marker.clone(), right = marker.clone(), first = marker.clone();
    std::chrono::microseconds timestamp(0);
    EXPECT_TRUE(camera.getStereoFrame(left, right, timestamp)) << "the captured pair still comes";

    const std::string noTables =
        errorLine("No rectification tables: a calibration and a rectified size are needed before startCapture!\n");
    // Each call adds 1 only if it returned false and emptied all its outputs; the point clouds
    // need only return false.
    std::future<int> answers = std::async(std::launch::async, [&] {
        int refused = 0;
        left = marker.clone(), right = marker.clone(), first = marker.clone();
        refused += !camera.getRectStereoFrame(left, right, first, timestamp) && left.empty() && right.empty() &&
                   first.empty();
        left = marker.clone(), right = marker.clone(), first = marker.clone();
        refused += !camera.getRectStereoFrame(left, right, first) && left.empty() && right.empty() && first.empty();
        left = marker.clone(), right = marker.clone();
        refused += !camera.getRectStereoFrame(left, right) && left.empty() && right.empty();
        cv::Mat depth = marker.clone();
        refused += !camera.getDepthFrame(depth, true, timestamp) && depth.empty();
        std::vector<cv::Vec3f> bare;
        std::vector<PCL> coloured;
        refused += !camera.getPointCloud(bare, timestamp);
        refused += !camera.getPointCloud(coloured, timestamp);
        return refused;
    });
    // Bounded at 20 s so a getter that waits despite the missing tables fails the test instead of
    // hanging it.
    const bool answered = answers.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    // Stopping wakes a getter that still waits, so a failure ends here instead of hanging.
    camera.stopStereoCompute();
    camera.stopCapture();
    output.finish();
    ASSERT_TRUE(answered) << "a getter waits";
    EXPECT_EQ(answers.get(), 6);
    size_t lines = 0;
    // Counts every occurrence of the line; the six refused calls must give exactly one.
    for (size_t at = output.out().find(noTables); at != std::string::npos; at = output.out().find(noTables, at + 1)) {
        ++lines;
    }
    EXPECT_EQ(lines, 1u) << "one line for six refused calls, none from the compute thread";
}

// The missing tables are reported again only after they were there in between.
TEST(CaptureThreadTest, MissingTablesReportedOncePerChangeOfState)
{
    ExposedCamera camera(0);
    OutputCapture output;
    cv::Mat left, right;
    // Without tables the first call writes the line and the second does not; installing tables
    // resets that, so after clearing them the first call writes it again, two lines in all, while
    // the calls with tables fail silently since no capture runs.
    const auto tryTwice = [&] {
        for (int k = 0; k < 2; ++k) EXPECT_FALSE(camera.getRectStereoFrame(left, right)) << "no capture runs";
    };
    tryTwice();
    camera.installIdentityTables(kHalfSize);
    tryTwice();
    camera.clearRectifyTables();
    tryTwice();
    output.finish();
    const std::string noTables =
        errorLine("No rectification tables: a calibration and a rectified size are needed before startCapture!\n");
    EXPECT_EQ(output.out(), noTables + noTables);
}

// A camera whose pair getter can be made to fail, as a derived device class may.
class FailingPairCamera : public ExposedCamera {
public:
    FailingPairCamera() : ExposedCamera(0) {}
    std::atomic<bool> failPairs{false};
    // Overrides the virtual pair getter, so the rectified getters that call it see the failure.
    bool getStereoFrame(cv::Mat& left, cv::Mat& right, std::chrono::microseconds& timestamp) override
    {
        if (failPairs) return false;
        return ExposedCamera::getStereoFrame(left, right, timestamp);
    }
};

TEST(CaptureThreadTest, RectifiedGetterFailsWhenThePairGetterFailed)
{
    FailingPairCamera camera;
    prepareRigCamera(camera, kHalfSize, 0);
    ASSERT_TRUE(camera.startCapture(false, false));
    cv::Mat left, right, first;
    std::chrono::microseconds timestamp(0);
    ASSERT_TRUE(camera.getRectStereoFrame(left, right, first, timestamp)) << "the derived getter is used";
    camera.failPairs = true;
    EXPECT_FALSE(camera.getRectStereoFrame(left, right, first, timestamp)) << "no stale outputs reported as new";
    EXPECT_FALSE(camera.getRectStereoFrame(left, right));
    camera.stopCapture();
}

TEST(CaptureThreadTest, RectifiedTimestampIsThatOfThePair)
{
    // The compute loop relies on this to date its disparity.
    class RecordingCamera : public ExposedCamera {
    public:
        RecordingCamera() : ExposedCamera(0) {}
        std::chrono::microseconds lastPair{0};
        bool getStereoFrame(cv::Mat& left, cv::Mat& right, std::chrono::microseconds& timestamp) override
        {
            const bool ok = ExposedCamera::getStereoFrame(left, right, timestamp);
            // Records the timestamp of each pair handed out, the last being the one the rectified
            // getter used.
            lastPair = timestamp;
            return ok;
        }
    } camera;
    prepareRigCamera(camera, kHalfSize, 0);
    ASSERT_TRUE(camera.startCapture(false, false));
    cv::Mat left, right, first;
    std::chrono::microseconds timestamp(0);
    ASSERT_TRUE(camera.getRectStereoFrame(left, right, first, timestamp));
    EXPECT_EQ(timestamp, camera.lastPair);
    EXPECT_EQ(left.size(), cv::Size(464, 400));
    EXPECT_EQ(first.size(), cv::Size(464, 400));
    camera.stopCapture();
}

TEST(CaptureThreadTest, StartScalesCopiesAndLeavesTheStoredCalibration)
{
    const StereoRig& rig = StereoRig::instance();
    ExposedCamera camera(0);
    prepareRigCamera(camera, kHalfSize, 0);
    ASSERT_TRUE(camera.startCapture(false, false));
    camera.stopCapture();
    for (bool right : {false, true}) {
        // Exact equality with the rig's calibration, so start may scale only a copy for the
        // half-size frame.
        EXPECT_EQ(cv::norm(camera.intrinsic(right), rig.calibration(right)[0], cv::NORM_INF), 0)
            << "stored calibration changed by start";
    }
    // The tables follow the half-size frame: the image centre row maps near the halved
    // principal point, not the full-size one.
    const float centreY = camera.m_perspMap[0][1].at<float>(200, 232);
    EXPECT_NEAR(centreY, 401.0 / 2, 20.0);
}

// The machine's own estimate of the memory it can give, in bytes (0 when unknown).
uint64_t machineAvailableBytes()
{
    // Reads key, number and unit triples; MemAvailable is given in kilobytes, and a missing file
    // or key yields 0, which makes the caller run the memory case.
    std::ifstream meminfo("/proc/meminfo");
    std::string key, unit;
    uint64_t kilobytes = 0;
    while (meminfo >> key >> kilobytes >> unit) {
        if (key == "MemAvailable:") return kilobytes * 1024;
    }
    return 0;
}

// A rectified size whose tables cannot be made (cv::remap takes no side of 32767 or more; the
// largest it takes needs eight float tables of 4 GB each) is refused by startCapture with one
// line naming it, and nothing starts; a size a user would pick is served.
TEST(CaptureThreadTest, RectifiedSizeWhoseTablesCannotBeMadeIsRefusedWithOneLine)
{
    struct Case {
        cv::Size size;
        const char* line;
    };
    const Case refusedSizes[] = {
        {cv::Size(100000, 100000), "Rectified frame size 100000x100000 refused: each side must be below 32767 pixels!\n"},
        {cv::Size(2147483647, 1), "Rectified frame size 2147483647x1 refused: each side must be below 32767 pixels!\n"},
        {cv::Size(464, 32767), "Rectified frame size 464x32767 refused: each side must be below 32767 pixels!\n"},
        {cv::Size(32766, 32766), "Rectified frame size 32766x32766 refused: its rectification tables need "},
    };
    for (const Case& c : refusedSizes) {
        SCOPED_TRACE(c.size);
        // The 32766 case fails only for lack of memory: eight 4-byte float tables of 32766 x 32766
        // need 8 * 4 * 32766² = 34,355,544,192 bytes, so a machine with that much available skips
        // it.
        if (c.size == cv::Size(32766, 32766) && machineAvailableBytes() >= 8ull * 4 * 32766 * 32766) {
            continue;  // a machine that could hold them
        }
        ExposedCamera camera(0);
        prepareRigCamera(camera, kHalfSize, 0);
        camera.setRectFrameSize(c.size);
        OutputCapture output;
        bool started = true;
        // A refused size must come back as false, not as an exception from allocating the tables.
        EXPECT_NO_THROW(started = camera.startCapture(false, false));
        output.finish();
        EXPECT_FALSE(started);
        // Drops the reset sequence so every case, including the memory one whose text is only the
        // start of its line, is matched as a prefix.
        const std::string start = errorLine(c.line).substr(0, errorLine(c.line).size() - std::strlen("\033[0m"));
        EXPECT_EQ(output.out().compare(0, start.size(), start), 0) << output.out();
        // Exactly one newline, so the refusal is the only line written.
        EXPECT_EQ(std::count(output.out().begin(), output.out().end(), '\n'), 1) << output.out();
        cv::Mat left, right;
        std::chrono::microseconds timestamp(0);
        EXPECT_FALSE(camera.getStereoFrame(left, right, timestamp)) << "no capture runs";
        // No read happened, so start refused before touching the device.
        EXPECT_EQ(camera.device()->readCount(), 0);
    }

    ExposedCamera camera(0);
    prepareRigCamera(camera, kHalfSize, 0);
    // 928 x 800 lies well inside the limits and must be served with a rectified image of that
    // size.
    camera.setRectFrameSize(cv::Size(928, 800));
    ASSERT_TRUE(camera.startCapture(false, false)) << "the half image's own size";
    cv::Mat left, right, first;
    std::chrono::microseconds timestamp(0);
    ASSERT_TRUE(camera.getRectStereoFrame(left, right, first, timestamp));
    EXPECT_EQ(first.size(), cv::Size(928, 800));
    camera.stopCapture();
}

TEST(CaptureThreadTest, ExportFlagsStayOnOnceSet)
{
    ExposedCamera camera(0);
    prepareNumberedCamera(camera, kHalfSize, 0);
    camera.m_transmode = -1;  // no stream is opened, so nothing leaves the machine
    camera.setPosNumber(uniquePosNumber(4));
    ASSERT_TRUE(camera.startCapture(true, true));
    camera.stopCapture();
    ASSERT_TRUE(camera.startCapture(false, false));
    // The second start's false arguments do not clear the flags the first start set.
    EXPECT_TRUE(camera.m_transmit);
    EXPECT_TRUE(camera.m_shareMemory);
    camera.stopCapture();
}
