/*
 * Builds the inputs and checks shared by the program tests. Configuration files are written
 * through OpenCV FileStorage, a calibration file is written by a StereoCamera subclass given an
 * unopened cv::VideoCapture, and the environment for a demo on an X display is assembled. Output
 * helpers strip colour-delimited log records, put the program path into expected text, and check
 * that a looping program logged capture stop before release, and compute stop before capture where
 * it computes.
 */
#include "program_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "rig_truth.h"
#include "stereo_camera.h"
#include "stereo_rig.h"

namespace {

// A camera object on no device: writes calibration files as the kit writes them.
class CalibrationWriter : public StereoCamera {
public:
    // Node 0 and an unopened capture: only the calibration setters and saveCalibParams are used on
    // this object.
    CalibrationWriter() : StereoCamera(0, std::make_unique<cv::VideoCapture>()) {}
};

}  // namespace

void writeConfig(const std::string& path, const std::map<std::string, std::vector<double>>& values)
{
    cv::FileStorage file(path, cv::FileStorage::WRITE);
    // cv::Mat(numbers, true) copies the vector as an N×1 column and reshape(1, 1) makes it one
    // row, so FrameSize {1856, 800} is written as a 1×2 matrix.
    for (const auto& [key, numbers] : values) file << key << cv::Mat(numbers, true).reshape(1, 1);
}

std::map<std::string, std::string> displayEnvironment(const std::string& display, bool drawsWithGl)
{
    std::map<std::string, std::string> env = {{"DISPLAY", display}};
#if defined(KIT_MESA_DRIVER)
    if (drawsWithGl)
        env["LD_PRELOAD"] = std::string(getenv("LD_PRELOAD") ? getenv("LD_PRELOAD") : "") + ":" + KIT_MESA_DRIVER;
#else
    (void)drawsWithGl;
#endif
    return env;
}

std::map<std::string, std::vector<double>> demoConfig()
{
    // DeviceNode 0 matches the node on which the tests build EmulatedMachine.
    return {{"LogLevel", {1}},         {"DeviceNode", {0}},         {"FrameSize", {1856, 800}},
            {"RectifyFrameSize", {464, 400}}, {"FrameRate", {30}}, {"Depthmode", {1}}};
}

std::string writeRigCalibration(const std::string& folder, int serialNumber, int posNumber)
{
    const StereoRig& rig = StereoRig::instance();
    CalibrationWriter writer;
    writer.setSerialNumber(serialNumber);
    writer.setPosNumber(posNumber);
    writer.setRectFrameSize(kRigRectifiedSize);
    // Both calibrations are set, with false and true, before saving, and kRigRectifiedSize is set
    // first as well. If saving fails, an empty path is returned, so callers can tell.
    writer.setCalibParams(rig.calibration(false), false);
    writer.setCalibParams(rig.calibration(true), true);
    const std::string path = folder + "/calibration.yaml";
    return writer.saveCalibParams(path) ? path : std::string();
}

std::string plainLines(const std::string& out)
{
    std::string plain = out;
    // Each pass removes from the first "\033[" through the next "\033[0m" (4 characters), or to
    // the end if no reset follows. For example, "a\033[32mlog\033[0mb" becomes "ab".
    for (size_t start; (start = plain.find("\033[")) != std::string::npos;) {
        const size_t reset = plain.find("\033[0m", start);
        plain.erase(start, reset == std::string::npos ? std::string::npos : reset + 4 - start);
    }
    return plain;
}

std::string withProgram(const std::string& text, const std::string& program)
{
    std::string result = text;
    const size_t at = result.find("%s");
    // Only the first "%s" is replaced, and a text without one comes back unchanged.
    if (at != std::string::npos) result.replace(at, 2, program);
    return result;
}

void expectStoppedThenReleased(const ProgramResult& result, bool computed)
{
    ASSERT_FALSE(result.timedOut);
    ASSERT_TRUE(result.exited) << "signal " << result.signal;
    EXPECT_EQ(result.status, 0) << result.err;
    // find gives the first occurrence of each line, so the order checks compare where each line
    // first appears. Compute stop is required, and must come before capture stop, only when
    // computed is true.
    const size_t computeStopped = result.out.find("Stop stereo compute done.\n");
    const size_t captureStopped = result.out.find("Stop get frame done.\n");
    const size_t released = result.out.find("Korvell camera resource has released.\n");
    ASSERT_NE(captureStopped, std::string::npos) << result.out;
    ASSERT_NE(released, std::string::npos) << result.out;
    EXPECT_LT(captureStopped, released);
    if (computed) {
        ASSERT_NE(computeStopped, std::string::npos) << result.out;
        EXPECT_LT(computeStopped, captureStopped);
    }
}
