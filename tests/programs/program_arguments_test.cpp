// Arguments that are not numbers end the programs before any camera is touched: the maintenance
// tools print their usage and end with 255, the demos name the argument and end with 2. What
// atoi reads as a number (blanks before it, a sign) is one, and an argument a program does not
// use is never a reason to stop.
#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>
#include <vector>

#include "emulated_machine.h"
#include "frame_source.h"
#include "program_args.h"
#include "program_fixture.h"
#include "program_run.h"
#include "rig_calibration_block.h"
#include "temp_dir.h"
#include "xvfb_display.h"

namespace {

// One refused command line: the exit status and exact stdout and stderr expected, where
// withProgram replaces "%s" in out and err with the program path.
struct ArgumentCase {
    const char* name;  // what the case proves
    const char* program;
    std::vector<std::string> args;
    // The tools' usage ends with 255 and the demos' named-argument errors with 2, as in the table
    // below.
    int status;
    std::string out;  // %s: the program's path as it was started
    std::string err;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ArgumentCase& c, std::ostream* os) { *os << c.name; }

class ProgramArguments : public ::testing::TestWithParam<ArgumentCase> {};

// These usage texts have no trailing newline, and stdout is compared exactly, so the tools must
// print them that way.
const char* const calibrationUsage = "Usage: %s deviceNodeNumber pathto/calibration.yaml";
const char* const firmwareUsage = "Usage: %s deviceNodeNumber pathto/firmware.bin";

}  // namespace

TEST_P(ProgramArguments, RefusedBeforeAnyCameraIsTouched)
{
    const ArgumentCase& c = GetParam();
    // The emulated camera exists on node 0, so a program that failed to stop would reach it and
    // fail the frame and trace checks.
    EmulatedMachine machine(0, sideBySideTestPattern());
    TempDir work;
    // Both configuration files are present, so a missing configuration cannot be what stops the
    // program.
    writeConfig(work.file("stereo_camera_config.yaml"), demoConfig());
    writeConfig(work.file("trans_rect_config.yaml"), demoConfig());
    const std::string program = programPath(c.program);

    const ProgramResult result = runProgram(program, c.args, work.path(), std::chrono::seconds(60));

    ASSERT_FALSE(result.timedOut);
    ASSERT_TRUE(result.exited) << "signal " << result.signal << " " << result.err;
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, withProgram(c.out, program));
    EXPECT_EQ(result.err, withProgram(c.err, program));
    // No delivered frame and an empty extension-unit trace together show that the program stopped
    // before opening or querying the camera.
    EXPECT_EQ(machine.camera().framesDelivered(0), 0u) << "no frame was captured";
    // hold keeps the camera's models locked for the rest of the test while the chip's trace is
    // read.
    auto hold = machine.camera().lockModels();
    EXPECT_EQ(machine.chip().trace().entries().size(), 0u) << "no extension-unit query reached the camera";
}

// The refused node texts follow parseNumber: a trailing blank ("0 "), a bare sign, an empty text
// and a suffix ("0x") all fail. 99999999999 is refused because it exceeds int, and a host holding
// pipeline text is refused because it is not an IPv4 address.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramArguments,
    ::testing::Values(
        ArgumentCase{"FirmwareToolWithOneArgument", "flash_firmware", {"0"}, 255, firmwareUsage, ""},
        ArgumentCase{"FirmwareToolWithoutArguments", "flash_firmware", {}, 255, firmwareUsage, ""},
        ArgumentCase{"CalibrationToolWithOneArgument", "flash_calibration", {"0"}, 255, calibrationUsage, ""},
        ArgumentCase{"CalibrationToolNodeGivenAsPath", "flash_calibration", {"/dev/video0", "c.yaml"}, 255,
                     calibrationUsage, ""},
        ArgumentCase{"FirmwareToolNodeGivenAsWord", "flash_firmware", {"two", "f.bin"}, 255, firmwareUsage, ""},
        ArgumentCase{"FirmwareToolNodeWithBlankAfter", "flash_firmware", {"0 ", "f.bin"}, 255, firmwareUsage, ""},
        ArgumentCase{"CalibrationToolSignWithoutDigits", "flash_calibration", {"-", "c.yaml"}, 255,
                     calibrationUsage, ""},
        ArgumentCase{"CalibrationToolEmptyNode", "flash_calibration", {"", "c.yaml"}, 255, calibrationUsage, ""},
        ArgumentCase{"CalibrationToolNodeWithSuffix", "flash_calibration", {"0x", "c.yaml"}, 255,
                     calibrationUsage, ""},
        ArgumentCase{"RawDemoNodeGivenAsPath", "demo_raw_frame", {"/dev/video2"}, 2, "",
                     "%s: deviceNode is not a number: \"/dev/video2\"\n"},
        ArgumentCase{"RawDemoHeightWithLetters", "demo_raw_frame", {"0", "928", "4OO"}, 2, "",
                     "%s: height is not a number: \"4OO\"\n"},
        ArgumentCase{"RectDemoRateAsWord", "demo_rect_frame", {"0", "928", "400", "thirty"}, 2, "",
                     "%s: fps is not a number: \"thirty\"\n"},
        ArgumentCase{"RectDemoWidthTooLarge", "demo_rect_frame", {"0", "99999999999", "400"}, 2, "",
                     "%s: width is not a number: \"99999999999\"\n"},
        ArgumentCase{"SenderNodeAsWord", "stream_sender", {"two"}, 2, "",
                     "%s: deviceNode is not a number: \"two\"\n"},
        ArgumentCase{"SenderHostThatWouldExtendThePipeline", "stream_sender",
                     {"--host", "127.0.0.1 ! filesink location=x", "0"}, 2, "",
                     "%s: host is not an IPv4 address: \"127.0.0.1 ! filesink location=x\"\n"},
        ArgumentCase{"SenderHostWithoutValue", "stream_sender", {"--host"}, 2, "", "%s: --host needs a value\n"},
        ArgumentCase{"TransmitPrefixWithoutValue", "demo_transmit", {"--network-prefix"}, 2, "",
                     "%s: --network-prefix needs a value\n"},
        ArgumentCase{"TransmitPrefixThatIsAnAddress", "demo_transmit", {"--network-prefix", "127.0.0.1"}, 2, "",
                     "%s: --network-prefix is not three numbers 0 to 255 each followed by a dot: \"127.0.0.1\"\n"},
        ArgumentCase{"TransmitPrefixWithANumberAbove255", "demo_transmit", {"--network-prefix=127.0.256."}, 2, "",
                     "%s: --network-prefix is not three numbers 0 to 255 each followed by a dot: \"127.0.256.\"\n"}),
    [](const ::testing::TestParamInfo<ArgumentCase>& info) { return std::string(info.param.name); });

// A whole decimal number within int, as the programs read it: blanks before it, an optional
// sign, digits to the end. Everything else is refused.
TEST(NumberArgument, WholeDecimalNumbersOnly)
{
    // Each text with whether parseNumber accepts it and the value it must give. The INT_MAX and
    // INT_MIN rows and the rows one past them check both ends of the int range.
    const struct {
        const char* text;
        bool number;
        int value;
    } cases[] = {
        {"0", true, 0},           {"+0", true, 0},        {"-0", true, 0},
        {"-1", true, -1},         {" 0", true, 0},        {"\t\n 7", true, 7},
        {"+928", true, 928},      {"2147483647", true, INT_MAX}, {"-2147483648", true, INT_MIN},
        {"2147483648", false, 0}, {"-2147483649", false, 0}, {"0 ", false, 0},
        {"", false, 0},           {" ", false, 0},        {"+", false, 0},
        {"- 1", false, 0},        {"++1", false, 0},      {"0x10", false, 0},
        {"1e3", false, 0},        {"two", false, 0},      {"/dev/video2", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        // 12345 is a sentinel: it must survive every refused text, showing that parseNumber writes
        // the value only on success.
        int value = 12345;
        EXPECT_EQ(parseNumber(c.text, value), c.number);
        EXPECT_EQ(value, c.number ? c.value : 12345) << "a refused text leaves the value as it was";
    }
}

// The maintenance tools take signed and blank-led node numbers: the node is the number, and a
// node no camera has is said so.
TEST(MaintenanceToolArguments, SignedNodeNumbersAreNodes)
{
    const struct {
        const char* node;
        int status;
        const char* errEnd;
    } cases[] = {{"+0", 0, ""}, {" 0", 0, ""}, {"-0", 0, ""}, {"-1", 1, "No camera at /dev/video-1\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.node + "\"");
        EmulatedMachine machine(0, sideBySideTestPattern());
        TempDir work;
        const std::string path = writeRigCalibration(work.path(), 31);
        const ProgramResult result =
            runProgram(programPath("flash_calibration"), {c.node, path}, work.path(), std::chrono::seconds(60));
        ASSERT_TRUE(result.exited) << "signal " << result.signal;
        EXPECT_EQ(result.status, c.status) << result.out << result.err;
        const std::string errEnd = c.errEnd;
        // This takes the last errEnd.size() characters, or all of err when err is shorter, so a
        // short stderr cannot make substr throw. An empty errEnd gives substr(err.size()), which
        // is "" and always matches.
        EXPECT_EQ(result.err.substr(result.err.size() - std::min(result.err.size(), errEnd.size())), errEnd);
        const std::string text = readFile(path);
        // After a successful flash, the block should hold the file's bytes padded with zeros to
        // 4096. These are compared with the 4096 bytes at kSpca2650CalibrationAddress in the
        // emulated flash.
        std::vector<uint8_t> written(text.begin(), text.end());
        written.resize(4096, 0);
        auto hold = machine.camera().lockModels();
        const std::vector<uint8_t> block(machine.flash().flash().bytes().begin() + kSpca2650CalibrationAddress,
                                         machine.flash().flash().bytes().begin() + kSpca2650CalibrationAddress + 4096);
        // The block equals the file exactly when the tool succeeded, which is only for the cases
        // that parse to node 0.
        EXPECT_EQ(block == written, c.status == 0) << "the file reached the block on node 0 only";
    }
}

// The frame demos run with signed frame numbers, and demo_rect_frame with any first argument
// (it takes its node from its configuration): each shows its window until Escape ends it.
TEST(FrameDemoArguments, AcceptedArgumentsRunTheDemo)
{
    XvfbDisplay display;
    ASSERT_TRUE(display.started()) << "Xvfb runs";
    // Only DISPLAY is set, because none of these cases runs the GL-drawing demo.
    const std::map<std::string, std::string> env{{"DISPLAY", display.display()}};
    const struct {
        const char* program;
        std::vector<std::string> args;
        const char* window;
    } cases[] = {
        {"demo_raw_frame", {"+0"}, "KorvellCamera_Left-Right"},
        {"demo_raw_frame", {" 0", "+1856", "+800", "+30"}, "KorvellCamera_Left-Right"},
        {"demo_rect_frame", {"two"}, "Longlat_Rect"},
        {"demo_rect_frame", {"/dev/video0", "1856", "800"}, "Longlat_Rect"},
    };
    for (const auto& c : cases) {
        // The trace names the case by program and first argument, and every case has at least one
        // argument, so front() is valid.
        SCOPED_TRACE(std::string(c.program) + " " + c.args.front());
        EmulatedMachine machine(0, sideBySideTestPattern());
        TempDir work;
        writeConfig(work.file("stereo_camera_config.yaml"), demoConfig());
        // The demo runs in the background while the X_WINDOW helper first waits for the named
        // window, then sends Escape to it. The demo must then exit on its own with status 0.
        ProgramRun demo(programPath(c.program), c.args, work.path(), env);
        EXPECT_EQ(runProgram(X_WINDOW, {"wait", c.window, "40"}, work.path(), std::chrono::seconds(60), env).status,
                  0)
            << "the window opened";
        EXPECT_EQ(runProgram(X_WINDOW, {"key", c.window, "Escape"}, work.path(), std::chrono::seconds(60), env).status,
                  0);
        const ProgramResult result = demo.wait(std::chrono::seconds(60));
        ASSERT_TRUE(result.exited) << "signal " << result.signal;
        EXPECT_EQ(result.status, 0) << result.err;
    }
}
