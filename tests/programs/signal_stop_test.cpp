// Every looping program ends on SIGINT and SIGTERM whatever its camera does: frames flowing, the
// stream stalled (every call still answers, no frame comes), stalled from the start while
// capture still warms up, or the camera unplugged (every call fails with ENODEV). It stops
// capture, removes its frame-share segment and, where the camera still answers, sends the
// closing access code.
#include <gtest/gtest.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "Extension_Unit_Class/Access_Settings.h"
#include "emulated_machine.h"
#include "frame_source.h"
#include "program_fixture.h"
#include "program_run.h"
#include "temp_dir.h"
#include "xvfb_display.h"

namespace {

// StalledFromStart: no frame ever comes, so capture is still in its warm-up reads, each of
// which waits the whole read wait (1 s on the emulated camera) for a frame.
enum class Camera { Delivering, Stalled, Unplugged, StalledFromStart };

struct StopCase {
    const char* name;  // what the case proves
    const char* program;
    std::vector<std::string> args;
    bool computes;  // runs the compute thread as well
    bool shares;    // runs the frame-share segment
    Camera camera;
    int signal;
};

void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }

class SignalStop : public ::testing::TestWithParam<StopCase> {};

// The camera's flash holds the rig's calibration, whose position number is 0: segment key 9000.
const key_t kSegmentKey = 9000;

// Beyond the warm-up reads and the programs' half-second pause: the program is in its loop.
const uint64_t kFramesInLoop = 40;

// OpenCV asks the driver ten times per read, and the emulated camera holds each ask of a
// stalled stream a tenth of the read wait: this many asks put the program in its second
// warm-up read.
const uint64_t kDequeuesIntoSecondRead = 15;

}  // namespace

TEST_P(SignalStop, ProgramEndsCleanly)
{
    const StopCase& c = GetParam();
    XvfbDisplay display;
    ASSERT_TRUE(display.started()) << "Xvfb runs";
    EmulatedMachine machine(0, sideBySideTestPattern());
    if (c.camera == Camera::StalledFromStart) machine.camera().stallFrames();
    TempDir work;
    writeConfig(work.file("stereo_camera_config.yaml"), demoConfig());
    writeConfig(work.file("trans_rect_config.yaml"), demoConfig());
    const bool drawsWithGl = std::string(c.program) == "demo_point_cloud";
    ProgramRun demo(programPath(c.program), c.args, work.path(), displayEnvironment(display.display(), drawsWithGl));
    ASSERT_TRUE(demo.started());
    if (c.camera == Camera::StalledFromStart) {
        ASSERT_TRUE(waitUntil([&] { return machine.camera().dequeuesAsked(0) >= kDequeuesIntoSecondRead; },
                              std::chrono::seconds(60)))
            << demo.outSoFar();
    } else {
        ASSERT_TRUE(waitUntil([&] { return machine.camera().framesDelivered(0) >= kFramesInLoop; },
                              std::chrono::seconds(60)))
            << demo.outSoFar();
    }

    if (c.camera == Camera::Stalled) machine.camera().stallFrames();
    if (c.camera == Camera::Unplugged) machine.camera().unplug();
    // Long enough for reads to fail on the changed camera and for the getters to wait.
    if (c.camera == Camera::Stalled || c.camera == Camera::Unplugged) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    }
    ASSERT_TRUE(demo.running()) << demo.outSoFar();
    const auto sent = std::chrono::steady_clock::now();
    demo.sendSignal(c.signal);
    // Generous: the program ends at once, but a loaded machine may be slow.
    const ProgramResult result = demo.wait(std::chrono::seconds(30));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent);

    ASSERT_FALSE(result.timedOut) << "the program did not end on the signal\n" << result.out;
    if (c.camera == Camera::StalledFromStart) {
        // Within one read wait: the stop does not wait for the remaining warm-up reads.
        EXPECT_LT(took.count(), 2500) << "ms from the signal to the end";
    }
    expectStoppedThenReleased(result, c.computes);
    if (HasFatalFailure()) return;
    if (c.shares) {
        errno = 0;
        EXPECT_EQ(shmget(kSegmentKey, 0, 0), -1) << "the segment was removed";
        EXPECT_EQ(errno, ENOENT);
    }
    if (c.camera != Camera::Unplugged) {
        auto hold = machine.camera().lockModels();
        EXPECT_EQ(accessCodePackets(machine.chip(), Current_Access_Settings().closing_code), 1)
            << "the camera got its closing code";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SignalStop,
    ::testing::Values(
        StopCase{"SharedMemoryDeliveringSigint", "demo_shared_memory", {}, false, true, Camera::Delivering, SIGINT},
        StopCase{"SharedMemoryDeliveringSigterm", "demo_shared_memory", {}, false, true, Camera::Delivering, SIGTERM},
        StopCase{"SharedMemoryStalledSigint", "demo_shared_memory", {}, false, true, Camera::Stalled, SIGINT},
        StopCase{"SharedMemoryStalledSigterm", "demo_shared_memory", {}, false, true, Camera::Stalled, SIGTERM},
        StopCase{"SharedMemoryUnpluggedSigint", "demo_shared_memory", {}, false, true, Camera::Unplugged, SIGINT},
        StopCase{"SharedMemoryUnpluggedSigterm", "demo_shared_memory", {}, false, true, Camera::Unplugged, SIGTERM},
        StopCase{"SharedMemoryStalledFromStartSigterm", "demo_shared_memory", {}, false, true,
                 Camera::StalledFromStart, SIGTERM},
        StopCase{"DepthDeliveringSigint", "demo_depth_frame", {}, true, false, Camera::Delivering, SIGINT},
        StopCase{"DepthDeliveringSigterm", "demo_depth_frame", {}, true, false, Camera::Delivering, SIGTERM},
        StopCase{"DepthStalledSigint", "demo_depth_frame", {}, true, false, Camera::Stalled, SIGINT},
        StopCase{"DepthStalledSigterm", "demo_depth_frame", {}, true, false, Camera::Stalled, SIGTERM},
        StopCase{"DepthUnpluggedSigint", "demo_depth_frame", {}, true, false, Camera::Unplugged, SIGINT},
        StopCase{"DepthUnpluggedSigterm", "demo_depth_frame", {}, true, false, Camera::Unplugged, SIGTERM},
        StopCase{"DepthStalledFromStartSigint", "demo_depth_frame", {}, true, false, Camera::StalledFromStart,
                 SIGINT},
        StopCase{"PointCloudStalledSigint", "demo_point_cloud", {}, true, false, Camera::Stalled, SIGINT},
        StopCase{"PointCloudUnpluggedSigterm", "demo_point_cloud", {}, true, false, Camera::Unplugged, SIGTERM},
        StopCase{"RawStalledSigint", "demo_raw_frame", {}, false, false, Camera::Stalled, SIGINT},
        StopCase{"RawUnpluggedSigterm", "demo_raw_frame", {}, false, false, Camera::Unplugged, SIGTERM},
        StopCase{"RawStalledFromStartSigint", "demo_raw_frame", {}, false, false, Camera::StalledFromStart, SIGINT},
        StopCase{"RectStalledSigint", "demo_rect_frame", {}, false, false, Camera::Stalled, SIGINT},
        StopCase{"RectUnpluggedSigterm", "demo_rect_frame", {}, false, false, Camera::Unplugged, SIGTERM},
        StopCase{"SenderStalledSigint", "stream_sender", {"--host", "127.0.0.1"}, false, false, Camera::Stalled,
                 SIGINT},
        StopCase{"SenderUnpluggedSigterm", "stream_sender", {"--host", "127.0.0.1"}, false, false,
                 Camera::Unplugged, SIGTERM},
        StopCase{"TransmitStalledSigint", "demo_transmit", {"--network-prefix", "127.0.0."}, false, false,
                 Camera::Stalled, SIGINT},
        StopCase{"TransmitUnpluggedSigterm", "demo_transmit", {"--network-prefix", "127.0.0."}, false, false,
                 Camera::Unplugged, SIGTERM}),
    [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });
