// Arguments that are not numbers end the programs before any camera is touched: the maintenance
// tools print their usage and end with 255, the demos name the argument and end with 2.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "emulated_machine.h"
#include "frame_source.h"
#include "program_fixture.h"
#include "program_run.h"
#include "temp_dir.h"

namespace {

struct ArgumentCase {
    const char* name;  // what the case proves
    const char* program;
    std::vector<std::string> args;
    int status;
    std::string out;  // %s: the program's path as it was started
    std::string err;
};

std::string withProgram(const std::string& text, const std::string& program)
{
    std::string result = text;
    const size_t at = result.find("%s");
    if (at != std::string::npos) result.replace(at, 2, program);
    return result;
}

class ProgramArguments : public ::testing::TestWithParam<ArgumentCase> {};

const char* const calibrationUsage = "Usage: %s deviceNodeNumber pathto/calibration.yaml";
const char* const firmwareUsage = "Usage: %s deviceNodeNumber pathto/firmware.bin";

}  // namespace

TEST_P(ProgramArguments, RefusedBeforeAnyCameraIsTouched)
{
    const ArgumentCase& c = GetParam();
    EmulatedMachine machine(0, sideBySideTestPattern());
    TempDir work;
    writeConfig(work.file("stereo_camera_config.yaml"), demoConfig());
    writeConfig(work.file("trans_rect_config.yaml"), demoConfig());
    const std::string program = programPath(c.program);

    const ProgramResult result = runProgram(program, c.args, work.path(), std::chrono::seconds(60));

    ASSERT_FALSE(result.timedOut);
    ASSERT_TRUE(result.exited) << "signal " << result.signal << " " << result.err;
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, withProgram(c.out, program));
    EXPECT_EQ(result.err, withProgram(c.err, program));
    EXPECT_EQ(machine.camera().framesDelivered(0), 0u) << "no frame was captured";
    auto hold = machine.camera().lockModels();
    EXPECT_EQ(machine.chip().trace().entries().size(), 0u) << "no extension-unit query reached the camera";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramArguments,
    ::testing::Values(
        ArgumentCase{"FirmwareToolWithOneArgument", "flash_firmware", {"0"}, 255, firmwareUsage, ""},
        ArgumentCase{"FirmwareToolWithoutArguments", "flash_firmware", {}, 255, firmwareUsage, ""},
        ArgumentCase{"CalibrationToolWithOneArgument", "flash_calibration", {"0"}, 255, calibrationUsage, ""},
        ArgumentCase{"CalibrationToolNodeGivenAsPath", "flash_calibration", {"/dev/video0", "c.yaml"}, 255,
                     calibrationUsage, ""},
        ArgumentCase{"FirmwareToolNodeGivenAsWord", "flash_firmware", {"two", "f.bin"}, 255, firmwareUsage, ""},
        ArgumentCase{"FirmwareToolNegativeNode", "flash_firmware", {"-1", "f.bin"}, 255, firmwareUsage, ""},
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
        ArgumentCase{"TransmitPrefixWithANumberAbove255", "demo_transmit", {"--network-prefix=10.256.0."}, 2, "",
                     "%s: --network-prefix is not three numbers 0 to 255 each followed by a dot: \"10.256.0.\"\n"}),
    [](const ::testing::TestParamInfo<ArgumentCase>& info) { return std::string(info.param.name); });
