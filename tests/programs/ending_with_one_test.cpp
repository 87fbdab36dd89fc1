// A program that cannot run its camera ends with status 1 at once and a line says why: capture
// that does not start (the camera's own line), a camera position the stream sender does not
// stream, a device node without a camera.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "emulated_machine.h"
#include "frame_source.h"
#include "program_fixture.h"
#include "program_run.h"
#include "temp_dir.h"
#include "xvfb_display.h"

namespace {

struct EndCase {
    const char* name;  // what the case proves
    const char* program;
    std::vector<std::string> args;
    std::vector<double> rectifiedSize;  // the configurations' RectifyFrameSize (empty: the demos' own)
    int posNumber;                       // of the calibration in the camera's flash
    std::string out;                     // the program's own lines
    std::string err;                     // %s: the program's path as it was started
    std::string cameraLine;              // a line of the camera class that says why (empty: none)
    bool released;                       // the camera object was destroyed (closing code sent)
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

// Standard error without OpenCV's own warnings (a node it cannot open, a GStreamer pipeline that
// does not start): the lines left are the program's and the camera class's.
std::string withoutOpenCvWarnings(const std::string& err)
{
    std::string kept;
    for (size_t start = 0; start < err.size();) {
        const size_t end = err.find('\n', start);
        const size_t next = end == std::string::npos ? err.size() : end + 1;
        if (err.compare(start, 7, "[ WARN:") != 0) kept += err.substr(start, next - start);
        start = next;
    }
    return kept;
}

class EndingWithOne : public ::testing::TestWithParam<EndCase> {};

const char* const kRefused = "[StereoCamera][ERROR] Rectified frame size 35000x400 refused: each side must be below "
                             "32767 pixels!\n";
const char* const kNoCalibration = "[KorvellCameraSDK][ERROR] load tmp file failed, temp file permission error!\n";

}  // namespace

TEST_P(EndingWithOne, SaysWhyAndEnds)
{
    const EndCase& c = GetParam();
    XvfbDisplay display;
    ASSERT_TRUE(display.started()) << "Xvfb runs";
    EmulatedMachine machine(0, sideBySideTestPattern());
    TempDir work;
    if (c.posNumber != 0) {
        const std::string text = readFile(writeRigCalibration(work.path(), 0, c.posNumber));
        ASSERT_FALSE(text.empty());
        std::vector<uint8_t> block(text.begin(), text.end());
        block.resize(4096, 0);
        machine.setCalibrationBlock(block);
    }
    auto config = demoConfig();
    if (!c.rectifiedSize.empty()) config["RectifyFrameSize"] = c.rectifiedSize;
    writeConfig(work.file("stereo_camera_config.yaml"), config);
    writeConfig(work.file("trans_rect_config.yaml"), config);
    const std::string program = programPath(c.program);
    const bool drawsWithGl = std::string(c.program) == "demo_point_cloud";

    // A program that went on instead would run until killed.
    const ProgramResult result = runProgram(program, c.args, work.path(), std::chrono::seconds(30),
                                            displayEnvironment(display.display(), drawsWithGl));

    ASSERT_FALSE(result.timedOut) << "the program did not end\n" << result.out;
    ASSERT_TRUE(result.exited) << "signal " << result.signal;
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(plainLines(result.out), c.out);
    EXPECT_EQ(withoutOpenCvWarnings(result.err), withProgram(c.err, program)) << result.err;
    if (!c.cameraLine.empty()) {
        EXPECT_NE(result.out.find(c.cameraLine), std::string::npos) << result.out;
    }
    EXPECT_EQ(result.out.find("Start capture ..."), std::string::npos) << "capture never started";
    EXPECT_EQ(result.out.find("Korvell camera resource has released.\n") != std::string::npos, c.released)
        << result.out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EndingWithOne,
    ::testing::Values(
        EndCase{"RectDemoWithRefusedRectifiedSize", "demo_rect_frame", {"0", "140000", "800"}, {}, 0, "", "",
                kRefused, true},
        EndCase{"DepthDemoWithRefusedRectifiedSize", "demo_depth_frame", {}, {35000, 400}, 0, "", "", kRefused,
                true},
        EndCase{"PointCloudDemoWithRefusedRectifiedSize", "demo_point_cloud", {}, {35000, 400}, 0, "", "",
                kRefused, true},
        EndCase{"CalibExportWithRefusedRectifiedSize", "demo_calib_export", {}, {35000, 400}, 0, "", "", kRefused,
                true},
        EndCase{"SharedMemoryDemoWithRefusedRectifiedSize", "demo_shared_memory", {}, {35000, 400}, 0, "", "",
                kRefused, true},
        EndCase{"TransmitDemoWithRefusedRectifiedSize", "demo_transmit", {"--network-prefix", "127.0.0."},
                {35000, 400}, 0, "", "", kRefused, true},
        EndCase{"StreamSenderWithRefusedRectifiedSize", "stream_sender", {"--host", "127.0.0.1", "0", "140000", "800"},
                {}, 0, "Device Position Number:0\n", "", kRefused, true},
        EndCase{"StreamSenderOnPositionTwo", "stream_sender", {"--host", "127.0.0.1", "0"}, {}, 2,
                "Device Position Number:2\n",
                "%s: position number 2 is above 1: only the cameras at positions 0 and 1 are streamed\n", "", false},
        EndCase{"RawDemoOnNodeWithoutCamera", "demo_raw_frame", {"3"}, {}, 0, "", "No camera at /dev/video3\n",
                kNoCalibration, false},
        EndCase{"StreamSenderOnNodeWithoutCamera", "stream_sender", {"--host", "127.0.0.1", "3"}, {}, 0, "",
                "No camera at /dev/video3\n", kNoCalibration, false}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });
