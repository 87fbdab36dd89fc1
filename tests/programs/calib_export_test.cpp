// The calibration exporter writes the calibration the camera holds in its flash.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "emulated_machine.h"
#include "frame_source.h"
#include "program_fixture.h"
#include "program_run.h"
#include "rig_calibration_block.h"
#include "temp_dir.h"

TEST(CalibExport, WritesTheCalibrationHeldInFlash)
{
    EmulatedMachine machine(0, sideBySideTestPattern());
    TempDir work, files;
    writeConfig(work.file("stereo_camera_config.yaml"), demoConfig());
    // The rig calibration gets serial 4242 and position 1, which the exporter prints back.
    const std::string flashed = writeRigCalibration(files.path(), 4242, 1);
    const std::string text = readFile(flashed);
    // The text must fit the 4096-byte block it is copied into.
    ASSERT_LE(text.size(), 4096u);
    {
        // The camera's models stay locked while the flash bytes are rewritten, until the end of
        // this block.
        auto hold = machine.camera().lockModels();
        std::vector<uint8_t>& flash = machine.flash().flash().bytes();
        // The whole 4096-byte block is zeroed first, so the bytes after the text are zeros rather
        // than what was there before.
        std::fill(flash.begin() + kSpca2650CalibrationAddress, flash.begin() + kSpca2650CalibrationAddress + 4096, 0);
        std::copy(text.begin(), text.end(), flash.begin() + kSpca2650CalibrationAddress);
    }

    // The exporter takes no arguments and reads stereo_camera_config.yaml from the working folder
    // it runs in.
    const ProgramResult result = runProgram(programPath("demo_calib_export"), {}, work.path(), std::chrono::seconds(60));
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(plainLines(result.out), "4242 1\n") << "serial and position";

    cv::FileStorage exported(work.file("output_camCalibParams.yaml"), cv::FileStorage::READ);
    cv::FileStorage original(flashed, cv::FileStorage::READ);
    ASSERT_TRUE(exported.isOpened());
    // Each key of the export is compared with the file that was flashed, allowing 1e-9 on the
    // largest element difference.
    for (const char* key : {"SerialNumber", "PositonNumber", "LeftXi", "LeftIntrinsicMatrix",
                            "LeftDistortionCoefficients", "LeftRotation", "RightXi", "RightIntrinsicMatrix",
                            "RightDistortionCoefficients", "RightRotation", "Translation"}) {
        SCOPED_TRACE(key);
        cv::Mat written, expected;
        exported[key] >> written;
        original[key] >> expected;
        // An empty expected matrix would let two missing keys compare equal, so the key must be
        // present in the original.
        ASSERT_FALSE(expected.empty());
        ASSERT_EQ(written.size(), expected.size());
        EXPECT_LT(cv::norm(written, expected, cv::NORM_INF), 1e-9);
    }
}

namespace {

struct RefusedExportCase {
    const char* name;  // what the case proves
    bool calibrated;   // the camera's flash holds the rig's calibration
    bool fileInTheWay; // a folder stands where the file goes, so it cannot be written
    std::string out;   // the program's own lines
    // The exact standard error the program must write.
    std::string err;
};

// gtest prints the case by its name instead of its raw bytes.
void PrintTo(const RefusedExportCase& c, std::ostream* os) { *os << c.name; }

class RefusedExport : public ::testing::TestWithParam<RefusedExportCase> {};

}  // namespace

// Nothing but a calibration the camera gave is exported: without one, or when the file cannot
// be written, the exporter ends with status 1 and says why, and what stood there stays as it was.
TEST_P(RefusedExport, EndsWithOneAndLeavesTheEarlierExport)
{
    const RefusedExportCase& c = GetParam();
    EmulatedMachine machine(0, sideBySideTestPattern());
    // A zeroed calibration block leaves the camera with no calibration to export.
    if (!c.calibrated) machine.setCalibrationBlock(std::vector<uint8_t>(4096, 0));
    TempDir work, files;
    writeConfig(work.file("stereo_camera_config.yaml"), demoConfig());
    const std::string output = work.file("output_camCalibParams.yaml");
    // A real export's bytes stand in the way as the earlier file that must survive.
    const std::string earlier = readFile(writeRigCalibration(files.path(), 4242, 1));
    ASSERT_FALSE(earlier.empty());
    if (c.fileInTheWay) {
        ASSERT_EQ(mkdir(output.c_str(), 0755), 0);
    } else {
        // The temporary stream writes the earlier export and closes at the end of the statement.
        std::ofstream(output, std::ios::binary) << earlier;
    }

    const ProgramResult result = runProgram(programPath("demo_calib_export"), {}, work.path(), std::chrono::seconds(60));

    // A timeout is ruled out first, so the checks below never read a killed run.
    ASSERT_FALSE(result.timedOut);
    ASSERT_TRUE(result.exited) << "signal " << result.signal;
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(plainLines(result.out), c.out);
    // The camera is released even when the export is refused.
    EXPECT_NE(result.out.find("Korvell camera resource has released.\n"), std::string::npos) << result.out;
    struct stat info {};
    // The path must still exist after the run, as a folder or as the earlier file.
    ASSERT_EQ(stat(output.c_str(), &info), 0);
    if (c.fileInTheWay) {
        EXPECT_TRUE(S_ISDIR(info.st_mode));
    } else {
        EXPECT_EQ(readFile(output), earlier) << "the earlier export stays byte for byte";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedExport,
    ::testing::Values(
        RefusedExportCase{"FlashWithoutCalibration", false, false, "",
                          "No calibration parameters were loaded from the camera's flash: "
                          "output_camCalibParams.yaml is not written\n"},
        RefusedExportCase{"FileThatCannotBeWritten", true, true, "0 0\n",
                          "Cannot write calibration file output_camCalibParams.yaml: not a regular file\n"}),
    [](const ::testing::TestParamInfo<RefusedExportCase>& info) { return std::string(info.param.name); });
