// A demo on a camera that cannot rectify (no calibration in its flash, or no rectified size)
// retries its failing getter every millisecond; the console says why once, not once per try.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "emulated_machine.h"
#include "frame_source.h"
#include "program_fixture.h"
#include "program_run.h"
#include "temp_dir.h"
#include "xvfb_display.h"

namespace {

// One run of a demo that cannot build rectification tables. The args go to the program unchanged,
// and calibrated false makes the test overwrite the emulated camera's calibration block before the
// demo starts.
struct TablesCase {
    const char* name;  // what the case proves
    const char* program;
    std::vector<std::string> args;
    bool calibrated;  // the camera's flash holds the rig's calibration
};

// gtest calls PrintTo to show a parameter in failure messages, so only the case name appears
// there.
void PrintTo(const TablesCase& c, std::ostream* out) { *out << c.name; }

class MissingTables : public ::testing::TestWithParam<TablesCase> {};

// Counts matches that may overlap, because each search resumes one past the last match:
// count("aaa", "aa") is 2.
size_t count(const std::string& text, const std::string& part)
{
    size_t found = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++found;
    return found;
}

}  // namespace

TEST_P(MissingTables, ReportedOnceWhileTheDemoRetries)
{
    const TablesCase& c = GetParam();
    XvfbDisplay display;
    ASSERT_TRUE(display.started()) << "Xvfb runs";
    EmulatedMachine machine(0, sideBySideTestPattern());
    // Filling the 4096-byte block with 0xFF leaves the camera with no calibration the demo can
    // use.
    if (!c.calibrated) machine.setCalibrationBlock(std::vector<uint8_t>(4096, 0xFF));
    TempDir work;
    writeConfig(work.file("stereo_camera_config.yaml"), demoConfig());
    // Only demo_point_cloud draws with GL, so only its environment gets the GL driver preload from
    // displayEnvironment.
    const bool drawsWithGl = std::string(c.program) == "demo_point_cloud";
    ProgramRun demo(programPath(c.program), c.args, work.path(), displayEnvironment(display.display(), drawsWithGl));
    ASSERT_TRUE(demo.started());
    // Forty frames delivered on node 0 show that the demo reached capture before the retry time
    // starts. On a timeout, the demo's output so far explains the failure.
    ASSERT_TRUE(waitUntil([&] { return machine.camera().framesDelivered(0) >= 40; }, std::chrono::seconds(60)))
        << demo.outSoFar();
    // A few seconds of retries: about 700 a second.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    // SIGINT ends the demo's loop, and it must then exit normally within 30 seconds with status 0.
    demo.sendSignal(SIGINT);
    const ProgramResult result = demo.wait(std::chrono::seconds(30));
    ASSERT_FALSE(result.timedOut);
    ASSERT_TRUE(result.exited) << "signal " << result.signal;
    EXPECT_EQ(result.status, 0);

    // stdout and stderr are joined so that the message counts whichever stream carries it.
    const std::string console = result.out + result.err;
    EXPECT_EQ(count(console, "No rectification tables: a calibration and a rectified size are needed before "
                             "startCapture!\n"),
              1u)
        << console;
    // At about 700 retries a second, a line printed on each try would exceed 30 lines many times
    // over. This bound therefore also catches per-try noise besides the one counted message.
    EXPECT_LT(std::count(console.begin(), console.end(), '\n'), 30) << console;
}

// The name generator uses each case's name as the test name, so names must stay letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, MissingTables,
    ::testing::Values(TablesCase{"RectifiedDemoWithoutCalibration", "demo_rect_frame", {}, false},
                      TablesCase{"RectifiedDemoWithoutRectifiedSize", "demo_rect_frame", {"0", "0", "0"}, true},
                      TablesCase{"DepthDemoWithoutCalibration", "demo_depth_frame", {}, false},
                      TablesCase{"PointCloudDemoWithoutCalibration", "demo_point_cloud", {}, false}),
    [](const ::testing::TestParamInfo<TablesCase>& info) { return std::string(info.param.name); });
