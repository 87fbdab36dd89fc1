// The calibration exporter writes the calibration the camera holds in its flash.
#include <gtest/gtest.h>

#include <algorithm>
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
    const std::string flashed = writeRigCalibration(files.path(), 4242, 1);
    const std::string text = readFile(flashed);
    ASSERT_LE(text.size(), 4096u);
    {
        auto hold = machine.camera().lockModels();
        std::vector<uint8_t>& flash = machine.flash().flash().bytes();
        std::fill(flash.begin() + kSpca2650CalibrationAddress, flash.begin() + kSpca2650CalibrationAddress + 4096, 0);
        std::copy(text.begin(), text.end(), flash.begin() + kSpca2650CalibrationAddress);
    }

    const ProgramResult result = runProgram(programPath("demo_calib_export"), {}, work.path(), std::chrono::seconds(60));
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(plainLines(result.out), "4242 1\n") << "serial and position";

    cv::FileStorage exported(work.file("output_camCalibParams.yaml"), cv::FileStorage::READ);
    cv::FileStorage original(flashed, cv::FileStorage::READ);
    ASSERT_TRUE(exported.isOpened());
    for (const char* key : {"SerialNumber", "PositonNumber", "LeftXi", "LeftIntrinsicMatrix",
                            "LeftDistortionCoefficients", "LeftRotation", "RightXi", "RightIntrinsicMatrix",
                            "RightDistortionCoefficients", "RightRotation", "Translation"}) {
        SCOPED_TRACE(key);
        cv::Mat written, expected;
        exported[key] >> written;
        original[key] >> expected;
        ASSERT_FALSE(expected.empty());
        ASSERT_EQ(written.size(), expected.size());
        EXPECT_LT(cv::norm(written, expected, cv::NORM_INF), 1e-9);
    }
}
