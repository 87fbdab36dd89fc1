// The two maintenance tools on the emulated camera: what they write into its flash, the lines
// they print, and an exit status that says whether the camera took the update.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "maintenance_fixture.h"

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

// Bytes that are neither blank nor a calibration: what an older image carries at the block.
std::vector<uint8_t> patternBlock(uint8_t seed)
{
    std::vector<uint8_t> block(4096);
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(seed + i * 7);
    return block;
}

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

// A firmware image goes into the flash; the camera's calibration is first saved beside the
// image, then written back into the block the image leaves erased; the tool ends 0.
TEST_F(MaintenanceTool, FirmwareDownloaded)
{
    const FirmwareBytes image = ImageWithBlock(filledBlock(0xFF));
    const std::string path = WriteFile("firmware.bin", image);
    const ProgramResult result = runProgram(programPath("flash_firmware"), {"0", path}, work.path(), kEnd);
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(plainLines(result.out), readLine(path, image.size()) + "Calibration parameters saved to " +
                                          work.file(calibrationCopyName()) +
                                          "\nStart Updating Firmware ...\ndone!\n"
                                          "Calibration parameters written back to the flash.\n");
    EXPECT_NE(result.err.find("DownLoad Schedule 100.000000 %\r\n"), std::string::npos);
    const std::vector<uint8_t> rig = rigCalibrationBlock();
    EXPECT_EQ(Block(), rig) << "the calibration was kept";
    EXPECT_EQ(readFile(work.file(calibrationCopyName())), std::string(rig.begin(), rig.end()));
    std::vector<uint8_t> expected = Downloaded(image);
    std::copy(rig.begin(), rig.end(), expected.begin() + kSpca2650CalibrationAddress);
    EXPECT_TRUE(ImageArea() == expected) << "the image is in the flash, the calibration in its block";
}

// The download fails (the camera stops taking data): "failed!" and exit status 1.
TEST_F(MaintenanceTool, FirmwareDownloadFailureEndsNonZero)
{
    const FirmwareBytes image = image2650(0x34001);
    const std::string path = WriteFile("firmware.bin", image);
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

// Whatever the flash held at the calibration block, the download rewrites it from the image.
// Only a block the download left blank (the image's 0xFF or 0x00 there) gets the camera's old
// block back, and only when that was not blank itself; bytes the image carries there stay.
struct WriteBackCase {
    const char* name;
    std::vector<uint8_t> before;  // the block before the update
    std::vector<uint8_t> image;   // what the image carries at the block's place
    std::vector<uint8_t> after;   // the block after it
    bool copied;                  // a copy of the old block was saved
};

void PrintTo(const WriteBackCase& c, std::ostream* out) { *out << c.name; }

class FirmwareWriteBack : public MaintenanceTool, public ::testing::WithParamInterface<WriteBackCase> {};

TEST_P(FirmwareWriteBack, BlockAsTheImageLeavesIt)
{
    const WriteBackCase& c = GetParam();
    SetBlock(c.before);
    const FirmwareBytes image = ImageWithBlock(c.image);
    const std::string path = WriteFile("firmware.bin", image);
    const ProgramResult result = runProgram(programPath("flash_firmware"), {"0", path}, work.path(), kEnd);
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    std::vector<uint8_t> expected = Downloaded(image);
    std::copy(c.after.begin(), c.after.end(), expected.begin() + kSpca2650CalibrationAddress);
    EXPECT_TRUE(ImageArea() == expected) << "the image area, byte for byte";
    EXPECT_EQ(Block(), c.after);
    const bool writtenBack = c.after != c.image;
    EXPECT_EQ(plainLines(result.out).find("Calibration parameters written back to the flash.\n") != std::string::npos,
              writtenBack)
        << result.out;
    EXPECT_EQ(readFile(work.file(calibrationCopyName())), c.copied ? std::string(c.before.begin(), c.before.end())
                                                                    : std::string());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FirmwareWriteBack,
    ::testing::Values(
        WriteBackCase{"OldImageBytesGiveWayToTheNewImages", patternBlock(3), patternBlock(101), patternBlock(101),
                      true},
        WriteBackCase{"ImageBytesStayOverACalibration", rigCalibrationBlock(), patternBlock(101), patternBlock(101),
                      true},
        WriteBackCase{"CalibrationBackWhereTheImageIsErased", rigCalibrationBlock(), filledBlock(0xFF),
                      rigCalibrationBlock(), true},
        WriteBackCase{"CalibrationBackWhereTheImageIsZero", rigCalibrationBlock(), filledBlock(0x00),
                      rigCalibrationBlock(), true},
        WriteBackCase{"BlankFlashGetsNothingBack", filledBlock(0xFF), filledBlock(0x00), filledBlock(0x00), false}),
    [](const ::testing::TestParamInfo<WriteBackCase>& info) { return std::string(info.param.name); });

// A node no camera has: nothing is written, one line names the node, and the tool ends 1.
TEST_F(MaintenanceTool, NodeWithoutCameraEndsNonZero)
{
    const std::string calibration = writeRigCalibration(work.path(), 5);
    const std::string firmware = WriteFile("firmware.bin", ImageWithBlock(filledBlock(0xFF)));
    const struct {
        const char* program;
        std::string path;
    } tools[] = {{"flash_calibration", calibration}, {"flash_firmware", firmware}};
    const std::vector<uint8_t> before = WholeFlash();
    for (const auto& tool : tools) {
        SCOPED_TRACE(tool.program);
        const ProgramResult result = runProgram(programPath(tool.program), {"3", tool.path}, work.path(), kEnd);
        ASSERT_TRUE(result.exited);
        EXPECT_EQ(result.status, 1);
        const std::string line = "No camera at /dev/video3\n";
        ASSERT_GE(result.err.size(), line.size());
        EXPECT_EQ(result.err.substr(result.err.size() - line.size()), line) << result.err;
        EXPECT_EQ(plainLines(result.out).find("done!"), std::string::npos) << result.out;
        EXPECT_EQ(plainLines(result.out).find("failed!"), std::string::npos) << result.out;
    }
    EXPECT_TRUE(WholeFlash() == before) << "the flash is untouched";
}

// A file larger than the largest image a chip takes (256 KB) is refused before it is read:
// even a 1 GiB file (sparse here) costs nothing, and the flash is untouched.
TEST_F(MaintenanceTool, FirmwareFileLargerThanAnyImageIsRefused)
{
    const std::string oneByteMore = WriteFile("firmware_256k_and_1.bin", image2650(0x40001));
    const std::string huge = work.file("firmware_1g.bin");
    {
        const int fd = ::open(huge.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, 1L << 30), 0);
        ::close(fd);
    }
    const struct {
        std::string path;
        const char* size;
    } files[] = {{oneByteMore, "262145"}, {huge, "1073741824"}};
    const std::vector<uint8_t> before = ImageArea();
    for (const auto& file : files) {
        SCOPED_TRACE(file.path);
        const ProgramResult result = runProgram(programPath("flash_firmware"), {"0", file.path}, work.path(), kEnd);
        ASSERT_TRUE(result.exited);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(plainLines(result.out), file.path + " has " + file.size +
                                              " bytes, more than the 262144 bytes of the largest firmware image a "
                                              "camera takes\n");
    }
    auto hold = machine.camera().lockModels();
    EXPECT_TRUE(machine.flash().flash().erases().empty());
    EXPECT_TRUE(std::equal(before.begin(), before.end(), machine.flash().flash().bytes().begin()));
}

// Names calibration_KV0001.yaml and calibration_KV0001.1.yaml to .9999.yaml in the folder: no
// further copy fits there.
void fillWithCopies(const std::string& folder)
{
    for (int copy = 0; copy < 10000; ++copy) {
        const std::string name = folder + "/calibration_KV0001" + (copy == 0 ? "" : "." + std::to_string(copy)) + ".yaml";
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0) << name;
        ::close(fd);
    }
}

// A firmware file in a folder that takes no new copy: the copy of the calibration block goes
// to the working directory.
TEST_F(MaintenanceTool, CalibrationCopyInTheWorkingDirectoryWhenTheImageFolderTakesNone)
{
    const std::string images = work.file("images");
    ASSERT_EQ(::mkdir(images.c_str(), 0755), 0);
    fillWithCopies(images);
    const FirmwareBytes image = ImageWithBlock(filledBlock(0xFF));
    const std::string path = WriteFile("images/firmware.bin", image);
    const ProgramResult result = runProgram(programPath("flash_firmware"), {"0", path}, work.path(), kEnd);
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_NE(plainLines(result.out).find(std::string("Calibration parameters saved to ./") + calibrationCopyName() +
                                          "\n"),
              std::string::npos)
        << result.out;
    const std::vector<uint8_t> rig = rigCalibrationBlock();
    EXPECT_EQ(readFile(work.file(calibrationCopyName())), std::string(rig.begin(), rig.end()));
    EXPECT_EQ(Block(), rig);
}

// No folder takes a copy of the calibration block: the line says why for each, the update does
// not start, and the tool ends 1.
TEST_F(MaintenanceTool, NoUpdateWhenNoFolderTakesACopy)
{
    const std::string images = work.file("images");
    ASSERT_EQ(::mkdir(images.c_str(), 0755), 0);
    fillWithCopies(images);
    fillWithCopies(work.path());
    const std::string path = WriteFile("images/firmware.bin", ImageWithBlock(filledBlock(0xFF)));
    const std::vector<uint8_t> before = WholeFlash();
    const ProgramResult result = runProgram(programPath("flash_firmware"), {"0", path}, work.path(), kEnd);
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(plainLines(result.out), readLine(path, 0x34001) + "The calibration parameters cannot be saved to a file (" +
                                          images + ": 10000 older copies are there already; .: 10000 older copies "
                                                   "are there already); the firmware is not updated.\n");
    EXPECT_TRUE(WholeFlash() == before) << "the flash is untouched";
}

// A calibration block that cannot be read before the download is not taken for a blank one:
// a read that fails once is made again and the update goes on; a block that still cannot be
// read stops the update before anything is erased, and the calibration stays in the flash.
struct UnreadableBlockCase {
    const char* name;
    // The reads of the block's first chunk that fail: 1 the camera object's, 2 the update's
    // before the download, 3 the download's read-back of what it wrote there, 4 the read of
    // the camera found again after the download.
    int from, to;
    bool updated;
};

void PrintTo(const UnreadableBlockCase& c, std::ostream* out) { *out << c.name; }

class UnreadableBlock : public MaintenanceTool, public ::testing::WithParamInterface<UnreadableBlockCase> {};

TEST_P(UnreadableBlock, NeverTakenAsBlank)
{
    const UnreadableBlockCase& c = GetParam();
    const FirmwareBytes image = ImageWithBlock(filledBlock(0xFF));
    const std::string path = WriteFile("firmware.bin", image);
    const std::vector<uint8_t> before = WholeFlash();
    FailBlockReads(c.from, c.to);
    const ProgramResult result = runProgram(programPath("flash_firmware"), {"0", path}, work.path(), kEnd);
    {
        auto hold = machine.camera().lockModels();
        machine.chip().watchQueries(nullptr);
    }
    ASSERT_TRUE(result.exited);
    const std::vector<uint8_t> rig = rigCalibrationBlock();
    const std::string out = plainLines(result.out);
    if (c.updated) {
        EXPECT_EQ(result.status, 0) << result.out;
        EXPECT_EQ(out, readLine(path, image.size()) + "Calibration parameters saved to " +
                           work.file(calibrationCopyName()) +
                           "\nStart Updating Firmware ...\ndone!\nCalibration parameters written back to the flash.\n");
        EXPECT_EQ(Block(), rig) << "the calibration was kept";
        EXPECT_EQ(readFile(work.file(calibrationCopyName())), std::string(rig.begin(), rig.end()));
        return;
    }
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(out.substr(out.find("Binary file :")),
              readLine(path, image.size()) +
                  "The calibration block cannot be read from the flash; the firmware is not updated.\n");
    EXPECT_TRUE(WholeFlash() == before) << "the flash, the calibration included, byte for byte";
    EXPECT_EQ(::access(work.file(calibrationCopyName()).c_str(), F_OK), -1) << "no copy of an unread block";
}

INSTANTIATE_TEST_SUITE_P(Cases, UnreadableBlock,
                         ::testing::Values(UnreadableBlockCase{"FailingOnceIsReadAgain", 2, 2, true},
                                           UnreadableBlockCase{"FailingOnceAfterTheDownloadIsReadAgain", 4, 4, true},
                                           UnreadableBlockCase{"FailingTwiceStopsTheUpdate", 2, 3, false},
                                           UnreadableBlockCase{"FailingAlwaysStopsTheUpdate", 2, 1 << 30, false}),
                         [](const ::testing::TestParamInfo<UnreadableBlockCase>& info) {
                             return std::string(info.param.name);
                         });

// A file the update does not take is refused before anything is saved or written: one line
// says why, then "failed!", and the tool ends 1.
TEST_F(MaintenanceTool, RefusedImageLeavesNoCopyAndSaysWhy)
{
    std::vector<uint8_t> noise(100 * 1024);
    uint32_t state = 12345;
    for (uint8_t& byte : noise) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<uint8_t>(state >> 16);
    }
    const FirmwareBytes otherChip = firmware_images::image2610(0x10000);
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    } files[] = {
        {"empty.bin", {}, "the image is empty"},
        {"noise.bin", noise, "the image carries no firmware signature a camera takes"},
        {"image_2610.bin", std::vector<uint8_t>(otherChip.begin(), otherChip.end()),
         "the image is for another chip than the camera's"},
    };
    const std::vector<uint8_t> before = WholeFlash();
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        const std::string path = WriteFile(file.name, file.bytes);
        const ProgramResult result = runProgram(programPath("flash_firmware"), {"0", path}, work.path(), kEnd);
        ASSERT_TRUE(result.exited);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(plainLines(result.out), readLine(path, file.bytes.size()) +
                                              "The camera does not take the image: " + file.reason + "\nfailed!\n");
        EXPECT_EQ(::access(work.file(calibrationCopyName()).c_str(), F_OK), -1) << "no copy was saved";
    }
    EXPECT_TRUE(WholeFlash() == before) << "the flash is untouched";
}

// A firmware file that cannot be opened: the tool says why, without waiting on a FIFO.
TEST_F(MaintenanceTool, UnopenableFirmwareFileSaysWhy)
{
    const std::string fifo = work.file("fifo.bin");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string loop = work.file("loop.bin");
    ASSERT_EQ(::symlink(loop.c_str(), loop.c_str()), 0);
    const struct {
        std::string path;
        const char* reason;
    } files[] = {
        {work.file("missing.bin"), "No such file or directory"},
        {work.path(), "Is a directory"},
        {loop, "Too many levels of symbolic links"},
        {fifo, "Is a FIFO"},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.path);
        const ProgramResult result = runProgram(programPath("flash_firmware"), {"0", file.path}, work.path(), kEnd);
        ASSERT_TRUE(result.exited);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(plainLines(result.out),
                  "Open firmware file: " + file.path + " failed\n" + file.path + ": " + file.reason + "\n");
    }
}

// A calibration file the camera would not load: the tool names what is wrong with it, as the
// camera's loader finds it, and the flash is untouched.
TEST_F(MaintenanceTool, RefusedCalibrationFileSaysWhy)
{
    const std::string good = readFile(writeRigCalibration(work.path(), 11));
    const auto without = [&good](const std::string& key) {
        const size_t at = good.find(key + ":");
        const size_t next = good.find("\n", good.find("data:", at));
        return good.substr(0, at) + good.substr(next + 1);
    };
    const auto replaced = [&good](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const struct {
        const char* name;
        std::string text;
        const char* reason;
    } files[] = {
        {"no_xi.yaml", without("LeftXi"), "the value LeftXi is missing"},
        // The position number (0) is the first value of 0 in the file.
        {"big_position.yaml", replaced("data: [ 0. ]", "data: [ 3.e+10 ]"),
         "line 8, column 16: PositonNumber must be a finite number within the range of int"},
        // A tab cannot indent YAML: the fourth line's first character.
        {"tab.yaml", "%YAML:1.0\n---\nSerialNumber: 1\n\tPositonNumber: 2\n",
         "line 4, column 1: is not YAML: found a tab character that violates indentation"},
    };
    const std::vector<uint8_t> before = WholeFlash();
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        const std::string path = WriteFile(file.name, std::vector<uint8_t>(file.text.begin(), file.text.end()));
        const ProgramResult result = runProgram(programPath("flash_calibration"), {"0", path}, work.path(), kEnd);
        ASSERT_TRUE(result.exited);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(plainLines(result.out), path + " holds no calibration parameters: " + file.reason + "\n");
    }
    EXPECT_TRUE(WholeFlash() == before) << "the flash is untouched";
}
