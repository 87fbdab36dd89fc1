// The camera class on a machine without any camera: the real enumeration finds none.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "korvell_camera.h"
#include "output_capture.h"
#include "temp_dir.h"

namespace {

// These are ANSI terminal escape sequences: bold and red for errors, green for info, with kEnd
// resetting the style.
const char kErrorStart[] = "\033[1m\033[31m[KorvellCameraSDK][ERROR] ";
const char kInfoStart[] = "\033[32m[KorvellCameraSDK][INFO] ";
const char kEnd[] = "\033[0m";

// Wraps text the way the library prints its error lines, so whole lines can be matched in the
// captured output.
std::string error(const std::string& text) { return kErrorStart + text + kEnd; }

// Runs in a folder of its own, so that any temporary calibration file left behind shows.
class NoCamera : public ::testing::Test {
protected:
    // folder is declared before previous, so it is built first and destroyed last. The destructor
    // body therefore restores the old directory before the folder is removed.
    NoCamera() : previous(std::filesystem::current_path()) { std::filesystem::current_path(folder.path()); }
    ~NoCamera() override { std::filesystem::current_path(previous); }
    bool folderIsEmpty() const { return std::filesystem::is_empty(folder.path()); }

    TempDir folder;
    std::filesystem::path previous;
};

}  // namespace

TEST_F(NoCamera, ConstructionReportsTheMissingCalibrationAndDestructionReleases)
{
    OutputCapture output;
    {
        KorvellCamera camera(57);
        EXPECT_FALSE(camera.isOpened());
    }
    output.finish();
    const std::string out = output.out();
    const std::string expected = "Cannot detect any korvell camera!\n" +
                                 error("read to tmp file failed, maybe mkstemp file error!\n") +
                                 error("This camera cannot get internal parameters!\n") +
                                 error("You should flash the calibration parameters or load it from disk.\n");
    EXPECT_NE(out.find(expected), std::string::npos) << out;
    EXPECT_NE(out.find(std::string("Cannot detect any korvell camera!\n") + kInfoStart +
                       "Korvell camera resource has released.\n" + kEnd),
              std::string::npos)
        << out;
    // The folder stays empty, showing no temporary calibration file was left behind.
    EXPECT_TRUE(folderIsEmpty());
}

TEST_F(NoCamera, EveryDeviceOperationFails)
{
    std::string path = folder.write("calib.yaml", "%YAML:1.0\n");
    // Each operation code, known or not, fails at device detection and prints only that one line.
    for (int op : {0, 1, 2, 3, 4, 9}) {
        SCOPED_TRACE(op);
        OutputCapture output;
        EXPECT_FALSE(cameraSpecailOprations(57, path, op));
        output.finish();
        EXPECT_EQ(output.out(), "Cannot detect any korvell camera!\n");
    }
}
