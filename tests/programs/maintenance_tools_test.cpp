// The two maintenance tools on the emulated camera: what they write into its flash, the lines
// they print, and an exit status that says whether the camera took the update.
#include <gtest/gtest.h>

#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "emulated_machine.h"
#include "firmware_images.h"
#include "frame_source.h"
#include "program_fixture.h"
#include "program_run.h"
#include "rig_calibration_block.h"
#include "temp_dir.h"

namespace {

using firmware_images::FirmwareBytes;
using firmware_images::image2650;

const std::chrono::seconds kEnd(120);

std::vector<uint8_t> paddedBlock(const std::string& text)
{
    std::vector<uint8_t> block(text.begin(), text.end());
    block.resize(4096, 0);
    return block;
}

std::string loadedLine(const std::string& path, size_t size)
{
    char line[512];
    std::snprintf(line, sizeof line, "Binary file: [%s] %zu bytes (%.1f KB) has been loaded.\n", path.c_str(), size,
                  size / 1024.0);
    return line;
}

std::string readLine(const std::string& path, size_t size)
{
    char line[512];
    std::snprintf(line, sizeof line, "Binary file : [%s] %zu bytes (%.1f KB) has been read\n", path.c_str(), size,
                  size / 1024.0);
    return line;
}

class MaintenanceTool : public ::testing::Test {
protected:
    MaintenanceTool() : machine(0, sideBySideTestPattern()) {}
    std::vector<uint8_t> Block()
    {
        auto hold = machine.camera().lockModels();
        const std::vector<uint8_t>& flash = machine.flash().flash().bytes();
        return std::vector<uint8_t>(flash.begin() + kSpca2650CalibrationAddress,
                                    flash.begin() + kSpca2650CalibrationAddress + 4096);
    }
    void FailAlways(QueryMatch match)
    {
        auto hold = machine.camera().lockModels();
        machine.chip().faults().failAlways(match, EPIPE);
    }

    EmulatedMachine machine;
    TempDir work;
};

}  // namespace

// A calibration file goes into the camera's calibration block, zero-padded, and the tool ends 0.
TEST_F(MaintenanceTool, CalibrationWrittenIntoTheFlash)
{
    const std::string path = writeRigCalibration(work.path(), 4242);
    const std::string text = readFile(path);
    const ProgramResult result = runProgram(programPath("flash_calibration"), {"0", path}, work.path(), kEnd);
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_EQ(plainLines(result.out), loadedLine(path, text.size()) + "Start Updating CalibParams ...\ndone!\n");
    EXPECT_EQ(Block(), paddedBlock(text));
}

// The camera does not take the data: "failed!" and exit status 1.
TEST_F(MaintenanceTool, CalibrationWriteFailureEndsNonZero)
{
    const std::string path = writeRigCalibration(work.path(), 99);
    FailAlways({4, 15, 0x01});
    const ProgramResult result = runProgram(programPath("flash_calibration"), {"0", path}, work.path(), kEnd);
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(plainLines(result.out).find("Start Updating CalibParams ...\nfailed!\n"), std::string::npos)
        << result.out;
}

// A calibration file that cannot be read: the camera class says so, the flash is untouched, 1.
TEST_F(MaintenanceTool, MissingCalibrationFileEndsNonZero)
{
    const std::vector<uint8_t> before = Block();
    const std::string path = work.file("no_such_calibration.yaml");
    const ProgramResult result = runProgram(programPath("flash_calibration"), {"0", path}, work.path(), kEnd);
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(Block(), before);
}

// A firmware image goes into the flash; the camera keeps its calibration; the tool ends 0.
TEST_F(MaintenanceTool, FirmwareDownloaded)
{
    const FirmwareBytes image = image2650(0x34001);
    const std::string path = work.file("firmware.bin");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(image.data()),
                                                static_cast<std::streamsize>(image.size()));
    const ProgramResult result = runProgram(programPath("flash_firmware"), {"0", path}, work.path(), kEnd);
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(plainLines(result.out), readLine(path, image.size()) +
                                          "Start Updating Firmware ...\ndone!\n"
                                          "Calibration parameters written back to the flash.\n");
    EXPECT_NE(result.err.find("DownLoad Schedule 100.000000 %\r\n"), std::string::npos);
    EXPECT_EQ(Block(), rigCalibrationBlock()) << "the calibration was kept";
    auto hold = machine.camera().lockModels();
    const std::vector<uint8_t>& flash = machine.flash().flash().bytes();
    EXPECT_TRUE(std::equal(image.begin(), image.begin() + kSpca2650CalibrationAddress, flash.begin()))
        << "the image is in the flash";
}

// The download fails (the camera stops taking data): "failed!" and exit status 1.
TEST_F(MaintenanceTool, FirmwareDownloadFailureEndsNonZero)
{
    const FirmwareBytes image = image2650(0x34001);
    const std::string path = work.file("firmware.bin");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(image.data()),
                                                static_cast<std::streamsize>(image.size()));
    FailAlways({4, 15, 0x01});
    const ProgramResult result = runProgram(programPath("flash_firmware"), {"0", path}, work.path(), kEnd);
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(plainLines(result.out).find("Start Updating Firmware ...\nfailed!\n"), std::string::npos) << result.out;
}

// No camera on the machine: only the camera class's lines (from the calibration load, the
// update and the destruction), and the tool ends 1 because nothing was written.
TEST(MaintenanceToolWithoutCamera, CalibrationToolReportsFailure)
{
    TempDir work;
    const std::string path = writeRigCalibration(work.path(), 7);
    // Without a camera OpenCV goes on to GStreamer's and gphoto2's camera probes, which keep
    // what they allocate (gphoto2's in modules it unloads, out of the leak checker's sight).
    const ProgramResult result = runProgram(programPath("flash_calibration"), {"0", path}, work.path(), kEnd,
                                            {{"OPENCV_VIDEOIO_PRIORITY_GSTREAMER", "0"},
                                             {"OPENCV_VIDEOIO_PRIORITY_GPHOTO2", "0"}});
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_EQ(plainLines(result.out), "Cannot detect any korvell camera!\nCannot detect any korvell camera!\n"
                                      "Cannot detect any korvell camera!\n")
        << result.err;
}
