// Firmware updates through the camera class, on the real path's bus where the camera restarts
// and is found again by enumerating; the calibration in the camera's flash is saved to a file
// first and survives them where the image leaves its block blank.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bus_camera.h"
#include "camera_api.h"
#include "chip_profiles.h"
#include "firmware_images.h"
#include "korvell_camera.h"
#include "model_platform.h"
#include "output_capture.h"
#include "rig_calibration_block.h"
#include "stereo_rig.h"
#include "temp_dir.h"

using namespace firmware_images;

namespace {

const char kRestored[] = "\nCalibration parameters written back to the flash.\n";

// One road of the update: the chip, its flash, an image it takes, and where the chip keeps
// its calibration block (customer piece 0).
struct Road {
    const char* name;
    ChipProfile (*chip)(std::array<uint16_t, 5>);
    FlashPart (*part)();
    FirmwareBytes (*image)();
    uint32_t calibrationAddress;
};

const Road kRoads[] = {
    {"loader road (SPCA2650)", spca2650Chip, en25q40aPart, [] { return image2650(0x34001); }, 46 * 4096},
    {"ROM-code road (SPCA2620)", spca2620Chip, mx25l512Part, [] { return image2610(0x10000); }, 15 * 4096},
};

std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string readMessage(const std::string& path, size_t size)
{
    char text[512];
    snprintf(text, sizeof text, "Binary file : [%s] %zu bytes (%.1f KB) has been read\n", path.c_str(), size,
             size / 1024.0);
    return text;
}

// A machine with one camera on the bus at /dev/video0 whose flash carries the rig's
// calibration; the library runs on the bus's platform with its virtual clock.
class UpdateBench {
public:
    explicit UpdateBench(const Road& road)
        : camera(bus, road.chip(kAllCapabilities), 0, 1, road.part()), calibrationAddress(road.calibrationAddress)
    {
        Camera_UnInit();
        const std::vector<uint8_t> block = rigCalibrationBlock();
        std::copy(block.begin(), block.end(), camera.isp.flash().bytes().begin() + calibrationAddress);
    }
    ~UpdateBench() { Camera_UnInit(); }

    std::vector<uint8_t> Block()
    {
        auto hold = bus.lockModels();
        const std::vector<uint8_t>& bytes = camera.isp.flash().bytes();
        return std::vector<uint8_t>(bytes.begin() + calibrationAddress, bytes.begin() + calibrationAddress + 4096);
    }
    // The image with its bytes at the calibration block's place erased (0xFF), as an image that
    // leaves the block to the camera carries it.
    FirmwareBytes Blanked(FirmwareBytes image) const
    {
        std::fill_n(image.begin() + calibrationAddress, 4096, uint8_t{0xFF});
        return image;
    }
    // The line that says where the copy of the calibration block was saved: beside the image,
    // named after the camera's USB serial number.
    std::string SavedMessage() const
    {
        return "Calibration parameters saved to " + files.file("calibration_RC0.yaml") + "\n";
    }
    std::string Write(const FirmwareBytes& image)
    {
        const std::string path = files.file("firmware.bin");
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(image.data()),
                                                    static_cast<std::streamsize>(image.size()));
        return path;
    }
    // Runs the update on a camera object made on the node, with its output.
    bool Update(const std::string& path, std::string& out, std::string& err)
    {
        OutputCapture construction;
        KorvellCamera korvell(0);
        construction.finish();
        OutputCapture output;
        const bool result = korvell.updateFirmware(path);
        output.finish();
        out = output.out();
        err = output.err();
        return result;
    }

    UmockdevBus bus;
    ScopedPlatform installed{bus.platform()};
    BusCamera camera;
    uint32_t calibrationAddress;
    TempDir files;
};

// Where the rig's block holds its serial number's value, "data: [ 0. ]".
std::vector<uint8_t>::iterator serialValue(std::vector<uint8_t>& block)
{
    const std::string serial = "SerialNumber: !!opencv-matrix";
    const auto at = std::search(block.begin(), block.end(), serial.begin(), serial.end());
    const std::string data = "data: [ 0. ]";
    return std::search(at, block.end(), data.begin(), data.end());
}

}  // namespace

// Each road downloads the image, shows its progress, and the camera keeps its calibration:
// the block the download erased is written back and loads as before.
TEST(FirmwareUpdate, EachRoadDownloadsAndKeepsTheCalibration)
{
    for (const Road& road : kRoads) {
        SCOPED_TRACE(road.name);
        UpdateBench bench(road);
        bench.camera.boot.returnsAfterScans(1);
        const FirmwareBytes image = bench.Blanked(road.image());
        const std::string path = bench.Write(image);
        std::string out, err;
        EXPECT_TRUE(bench.Update(path, out, err));
        EXPECT_EQ(out, readMessage(path, image.size()) + bench.SavedMessage() + "Start Updating Firmware ...\ndone!" +
                           kRestored);
        EXPECT_NE(err.find("DownLoad Schedule 100.000000 %\r\n"), std::string::npos) << err;
        {
            auto hold = bench.bus.lockModels();
            const std::vector<uint8_t>& flash = bench.camera.isp.flash().bytes();
            EXPECT_TRUE(std::equal(image.begin(), image.begin() + bench.calibrationAddress, flash.begin()))
                << "the image is in the flash";
            EXPECT_EQ(bench.camera.boot.mode(), BootMode::Firmware);
        }
        EXPECT_EQ(bench.Block(), rigCalibrationBlock());
        const std::vector<uint8_t> rig = rigCalibrationBlock();
        EXPECT_EQ(fileText(bench.files.file("calibration_RC0.yaml")), std::string(rig.begin(), rig.end()));

        OutputCapture output;
        KorvellCamera again(0);
        output.finish();
        std::vector<cv::Mat> left;
        again.getCalibParams(left, false);
        ASSERT_FALSE(left.at(0).empty()) << output.out();
        EXPECT_LT(cv::norm(left.at(0), StereoRig::instance().calibration(false).at(0), cv::NORM_INF), 1e-9);
    }
}

// An image that brings a calibration of its own at the block keeps it.
TEST(FirmwareUpdate, ImageCarryingACalibrationKeepsIts)
{
    UpdateBench bench(kRoads[0]);
    FirmwareBytes image = kRoads[0].image();
    // The rig's calibration with another serial number, as the image's own.
    std::vector<uint8_t> own = rigCalibrationBlock();
    const auto value = serialValue(own);
    ASSERT_NE(value, own.end());
    *(value + 8) = '7';
    std::copy(own.begin(), own.end(), image.begin() + bench.calibrationAddress);
    const std::string path = bench.Write(image);
    std::string out, err;
    EXPECT_TRUE(bench.Update(path, out, err));
    EXPECT_EQ(out, readMessage(path, image.size()) + bench.SavedMessage() + "Start Updating Firmware ...\ndone!");
    EXPECT_EQ(bench.Block(), own);
}

// A block the loader would not take is still the camera's: where the image leaves the block
// blank, the update puts it back as it was.
TEST(FirmwareUpdate, BlocksTheLoaderRefusesAreKeptToo)
{
    std::vector<uint8_t> bigSerial = rigCalibrationBlock();
    const auto value = serialValue(bigSerial);
    ASSERT_NE(value, bigSerial.end());
    const std::string beyondInt = "data: [ 3.e+10 ]";
    bigSerial.erase(value, value + 12);
    bigSerial.insert(bigSerial.begin() + (value - bigSerial.begin()), beyondInt.begin(), beyondInt.end());
    bigSerial.resize(4096);
    std::vector<uint8_t> trailingByte = rigCalibrationBlock();
    trailingByte.back() = 0xA5;
    const struct {
        const char* what;
        std::vector<uint8_t> block;
    } cases[] = {{"a serial number beyond int", bigSerial}, {"a byte after the zero padding", trailingByte}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.block.size(), 4096u);
        UpdateBench bench(kRoads[1]);
        std::copy(c.block.begin(), c.block.end(), bench.camera.isp.flash().bytes().begin() + bench.calibrationAddress);
        bench.camera.boot.returnsAfterScans(1);
        const FirmwareBytes image = bench.Blanked(kRoads[1].image());
        const std::string path = bench.Write(image);
        std::string out, err;
        EXPECT_TRUE(bench.Update(path, out, err));
        EXPECT_EQ(out, readMessage(path, image.size()) + bench.SavedMessage() + "Start Updating Firmware ...\ndone!" +
                           kRestored);
        EXPECT_EQ(bench.Block(), c.block);
    }
}

// A flash without calibration before the update gets none written afterwards.
TEST(FirmwareUpdate, NothingIsWrittenBackWhenTheFlashHeldNoCalibration)
{
    UpdateBench bench(kRoads[1]);
    std::fill_n(bench.camera.isp.flash().bytes().begin() + bench.calibrationAddress, 4096, uint8_t{0xFF});
    const FirmwareBytes image = kRoads[1].image();
    const std::string path = bench.Write(image);
    std::string out, err;
    EXPECT_TRUE(bench.Update(path, out, err));
    EXPECT_EQ(out, readMessage(path, image.size()) + "Start Updating Firmware ...\ndone!");
    EXPECT_EQ(bench.Block(), std::vector<uint8_t>(image.begin() + bench.calibrationAddress,
                                                  image.begin() + bench.calibrationAddress + 4096));
}

// Failures of the download, its writes and its reads are failures of the update, reported as
// such; the text stays what the maintenance tool shows.
TEST(FirmwareUpdate, FailedDownloadsReportFailure)
{
    struct Case {
        const char* name;
        void (*arrange)(BusCamera&);
        // Before the download: the line that refuses the image, or none when it starts.
        const char* refusal;
    };
    const Case cases[] = {
        {"camera never comes back", [](BusCamera& c) { c.boot.neverReturns(); }, nullptr},
        {"chunk writes fail", [](BusCamera& c) { c.chip.faults().failAlways({4, 15, 0x01}, EPIPE); }, nullptr},
        // Every read fails, the flash's identification included.
        {"chunk reads fail", [](BusCamera& c) { c.chip.faults().failAlways({4, 15, 0x81}, EPIPE); },
         "The camera does not take the image: the camera's serial flash is not recognised\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateBench bench(kRoads[0]);
        c.arrange(bench.camera);
        const FirmwareBytes image = kRoads[0].image();
        const std::string path = bench.Write(image);
        std::string out, err;
        EXPECT_FALSE(bench.Update(path, out, err));
        EXPECT_EQ(out, readMessage(path, image.size()) +
                           (c.refusal != nullptr ? std::string(c.refusal)
                                                 : bench.SavedMessage() + "Start Updating Firmware ...\n") +
                           "failed!\n");
    }
}

// An image the camera does not take never starts the download: the flash is as it was, no
// copy of the calibration is saved, and one line says why.
TEST(FirmwareUpdate, RefusedImageLeavesTheFlashAlone)
{
    UpdateBench bench(kRoads[0]);
    const FirmwareBytes image = imageKun(0x10000, true);
    const std::string path = bench.Write(image);
    std::string out, err;
    EXPECT_FALSE(bench.Update(path, out, err));
    EXPECT_EQ(out, readMessage(path, image.size()) +
                       "The camera does not take the image: the image is of the KUN kind, which the update does not "
                       "take\nfailed!\n");
    EXPECT_NE(access(bench.files.file("calibration_RC0.yaml").c_str(), F_OK), 0);
    auto hold = bench.bus.lockModels();
    EXPECT_TRUE(bench.camera.isp.flash().erases().empty());
    EXPECT_EQ(bench.camera.boot.restarts(), 0);
}

// Only a regular file is read; a FIFO would block, a directory has no size. The line after
// the failure says why.
TEST(FirmwareUpdate, ImageThatIsNoRegularFileIsNotOpened)
{
    UpdateBench bench(kRoads[0]);
    const std::string fifo = bench.files.file("fifo.bin");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string loop = bench.files.file("loop.bin");
    ASSERT_EQ(symlink(loop.c_str(), loop.c_str()), 0);
    const struct {
        std::string path;
        const char* reason;
    } files[] = {{bench.files.file("missing.bin"), "No such file or directory"},
                 {bench.files.path(), "Is a directory"},
                 {fifo, "Is a FIFO"},
                 {loop, "Too many levels of symbolic links"}};
    for (const auto& file : files) {
        SCOPED_TRACE(file.path);
        std::string out, err;
        EXPECT_FALSE(bench.Update(file.path, out, err));
        EXPECT_EQ(out, "Open firmware file: " + file.path + " failed\n" + file.path + ": " + file.reason + "\n");
    }
    auto hold = bench.bus.lockModels();
    EXPECT_TRUE(bench.camera.isp.flash().erases().empty());
}

// A copy saved before is never overwritten: the next update's copy takes the next free name,
// and each holds the block as it was before its own update.
TEST(FirmwareUpdate, EarlierCopiesAreKept)
{
    UpdateBench bench(kRoads[1]);
    const std::vector<uint8_t> rig = rigCalibrationBlock();
    const std::string earlier = "an earlier copy";
    std::ofstream(bench.files.file("calibration_RC0.yaml")) << earlier;
    for (const char* name : {"calibration_RC0.1.yaml", "calibration_RC0.2.yaml"}) {
        SCOPED_TRACE(name);
        bench.camera.boot.returnsAfterScans(1);
        const FirmwareBytes image = bench.Blanked(kRoads[1].image());
        const std::string path = bench.Write(image);
        std::string out, err;
        EXPECT_TRUE(bench.Update(path, out, err));
        EXPECT_NE(out.find("Calibration parameters saved to " + bench.files.file(name) + "\n"), std::string::npos)
            << out;
        EXPECT_EQ(fileText(bench.files.file(name)), std::string(rig.begin(), rig.end()));
    }
    EXPECT_EQ(fileText(bench.files.file("calibration_RC0.yaml")), earlier);
}

// No folder takes the copy of the calibration block (neither the image's nor the working
// directory, both under /proc here; the image is read through the test's own descriptor): the
// update does not start, the line says what each folder answered, and the flash is as it was.
TEST(FirmwareUpdate, NoUpdateWithoutACopyOfTheCalibration)
{
    UpdateBench bench(kRoads[0]);
    const std::string written = bench.Write(kRoads[0].image());
    const int fd = open(written.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    // What each folder answers to a new file, asked here.
    const auto answer = [](const std::string& folder) {
        const int probe = open((folder + "/probe").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        EXPECT_LT(probe, 0) << folder << " takes a new file";
        return folder + ": " + std::strerror(errno);
    };
    char before[4096];
    ASSERT_NE(getcwd(before, sizeof before), nullptr);
    ASSERT_EQ(chdir("/proc/self"), 0);
    const std::string reasons = answer("/proc/self/fd") + "; " + answer(".");
    std::string out, err;
    const bool updated = bench.Update(path, out, err);
    ASSERT_EQ(chdir(before), 0);
    close(fd);
    EXPECT_FALSE(updated);
    EXPECT_EQ(out, readMessage(path, 0x34001) + "The calibration parameters cannot be saved to a file (" + reasons +
                       "); the firmware is not updated.\n");
    auto hold = bench.bus.lockModels();
    EXPECT_TRUE(bench.camera.isp.flash().erases().empty());
}
