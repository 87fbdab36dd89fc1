// The programs without a window: the frame-share demo's segment read by a separate process,
// the two streams received and decoded on loopback, and their clean end on a signal.
#include <gtest/gtest.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "emulated_machine.h"
#include "frame_source.h"
#include "program_fixture.h"
#include "program_run.h"
#include "stream_receiver.h"
#include "temp_dir.h"

namespace {

const std::chrono::seconds kEnd(60);
// The camera's flash holds the rig's calibration, whose position number is 0: segment key 9000.
const key_t kSegmentKey = 9000;
const size_t kLeftImageBytes = 800 * 928 * 3;

// Lines of the camera class that show the program stopped capture and destroyed its camera.
void expectCleanEnd(const ProgramResult& result)
{
    ASSERT_FALSE(result.timedOut);
    ASSERT_TRUE(result.exited) << "signal " << result.signal;
    EXPECT_EQ(result.status, 0);
    const size_t stopped = result.out.find("Stop get frame done.\n");
    const size_t released = result.out.find("Korvell camera resource has released.\n");
    EXPECT_NE(stopped, std::string::npos) << result.out;
    EXPECT_NE(released, std::string::npos) << result.out;
    EXPECT_LT(stopped, released) << "capture stops before the camera is destroyed";
}

// The row of the pattern's white stripe in a left image: it tells which frame it came from.
int stripeRow(const cv::Mat& left)
{
    int best = -1, bestCount = 0;
    for (int y = 0; y < left.rows; ++y) {
        cv::Mat white;
        cv::inRange(left.row(y), cv::Scalar(230, 230, 230), cv::Scalar(255, 255, 255), white);
        const int count = cv::countNonZero(white);
        if (count > bestCount) {
            best = y;
            bestCount = count;
        }
    }
    return best;
}

class SignalEnd : public ::testing::TestWithParam<int> {};

}  // namespace

// The segment holds the left half images of the camera's frames, handed over to a reader in a
// process of its own; SIGINT or SIGTERM then end the demo as Escape would, and the segment is gone.
TEST_P(SignalEnd, SharedMemoryDemoServesAReaderAndRemovesItsSegment)
{
    const FrameSource pattern = sideBySideTestPattern();
    EmulatedMachine machine(0, pattern);
    TempDir work;
    writeConfig(work.file("trans_rect_config.yaml"), demoConfig());
    ProgramRun demo(programPath("demo_shared_memory"), {}, work.path());
    ASSERT_TRUE(demo.started());

    const std::string images = work.file("images.bin");
    const ProgramResult reader =
        runProgram(FRAME_SHARE_READER,
                   {std::to_string(kSegmentKey), std::to_string(4 + kLeftImageBytes), images, "2"}, work.path(), kEnd);
    ASSERT_TRUE(reader.exited);
    ASSERT_EQ(reader.status, 0) << "the reader got two images";
    const std::string bytes = readFile(images);
    ASSERT_EQ(bytes.size(), 2 * kLeftImageBytes);

    // The second image against the left half of the frame the emulated camera sent, inside
    // the fisheye circle (the camera blacks out what lies outside it).
    const cv::Mat left(800, 928, CV_8UC3, const_cast<char*>(bytes.data()) + kLeftImageBytes);
    const int stripe = stripeRow(left);
    ASSERT_GE(stripe, 0);
    cv::Mat frame(800, 1856, CV_8UC3);
    pattern(static_cast<uint64_t>(stripe), frame);
    const cv::Rect inside(464 - 200, 400 - 200, 400, 400);
    EXPECT_LT(cv::norm(left(inside), frame(inside), cv::NORM_L1) / (400.0 * 400 * 3), 3.0);

    demo.sendSignal(GetParam());
    expectCleanEnd(demo.wait(kEnd));
    errno = 0;
    EXPECT_EQ(shmget(kSegmentKey, 0, 0), -1) << "the segment was removed";
    EXPECT_EQ(errno, ENOENT);
}

// The stream sender's pair and the transmit demo's stream, each sent to loopback only and
// decoded at the size of two rectified images side by side; a signal then ends each cleanly.
TEST_P(SignalEnd, StreamSenderIsReceivedOnLoopback)
{
    EmulatedMachine machine(0, sideBySideTestPattern());
    TempDir work;
    StreamReceiver receiver(9200);
    ASSERT_TRUE(receiver.started());
    ProgramRun sender(programPath("stream_sender"), {"--host", "127.0.0.1", "0"}, work.path());
    ASSERT_TRUE(sender.started());
    EXPECT_EQ(receiver.nextFrame(std::chrono::milliseconds(40000)).size(), cv::Size(928, 400));
    sender.sendSignal(GetParam());
    const ProgramResult result = sender.wait(kEnd);
    expectCleanEnd(result);
    EXPECT_NE(result.out.find("Device Position Number:0\n"), std::string::npos) << result.out;
}

TEST_P(SignalEnd, TransmitDemoIsReceivedOnLoopback)
{
    EmulatedMachine machine(0, sideBySideTestPattern());
    TempDir work;
    auto config = demoConfig();
    config["IpLastSegment"] = {1};
    config["Transmode"] = {3};
    config["Transrate"] = {30};
    writeConfig(work.file("trans_rect_config.yaml"), config);
    StreamReceiver receiver(9200);
    ASSERT_TRUE(receiver.started());
    ProgramRun demo(programPath("demo_transmit"), {"--network-prefix", "127.0.0."}, work.path());
    ASSERT_TRUE(demo.started());
    EXPECT_EQ(receiver.nextFrame(std::chrono::milliseconds(40000)).size(), cv::Size(928, 400));
    demo.sendSignal(GetParam());
    const ProgramResult result = demo.wait(kEnd);
    expectCleanEnd(result);
    EXPECT_NE(result.out.find("host=127.0.0.1 port=9200"), std::string::npos) << result.out;
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalEnd, ::testing::Values(SIGINT, SIGTERM),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGINT ? "SIGINT" : "SIGTERM");
                         });

// A stream writer that cannot open (here: GStreamer finds no elements at all) is reported and
// ends the sender, rather than frames being written into nothing.
TEST(StreamSender, WriterThatDoesNotOpenIsReported)
{
    EmulatedMachine machine(0, sideBySideTestPattern());
    TempDir work;
    TempDir noPlugins;
    const std::string program = programPath("stream_sender");
    const ProgramResult result =
        runProgram(program, {"--host", "127.0.0.1"}, work.path(), kEnd,
                   {{"GST_PLUGIN_SYSTEM_PATH_1_0", noPlugins.path()},
                    {"GST_PLUGIN_PATH_1_0", noPlugins.path()},
                    {"GST_REGISTRY_1_0", noPlugins.file("registry.bin")}});
    ASSERT_FALSE(result.timedOut);
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find(program + ": cannot open the video stream: appsrc ! videoconvert ! "), std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find(" ! udpsink host=127.0.0.1 port=9200\n"), std::string::npos) << result.err;
    EXPECT_NE(result.out.find("Stop get frame done.\n"), std::string::npos) << result.out;
}
