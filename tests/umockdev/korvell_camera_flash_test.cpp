// The camera class on emulated cameras, through the real libudev and V4L2 path: calibration
// from the camera's flash, calibration written into it, the version string, and what the
// class does on machines where the camera is not where it looks.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Extension_Unit_Class/Access_Settings.h"
#include "camera_api.h"
#include "emulated_machine.h"
#include "frame_source_registry.h"
#include "korvell_camera.h"
#include "output_capture.h"
#include "rig_calibration_block.h"
#include "rig_truth.h"
#include "stereo_rig.h"
#include "temp_dir.h"

namespace {

std::string info(const std::string& text) { return "\033[32m[KorvellCameraSDK][INFO] " + text + "\033[0m"; }
std::string error(const std::string& text) { return "\033[1m\033[31m[KorvellCameraSDK][ERROR] " + text + "\033[0m"; }

const std::string kLoaded = info("Load camera flash parameters OK!\n");
const std::string kNoInternalParameters =
    error("This camera cannot get internal parameters!\n") +
    error("You should flash the calibration parameters or load it from disk.\n");
const std::string kLoadFailed = error("load tmp file failed, temp file permission error!\n") + kNoInternalParameters;

// A KorvellCamera whose compute loop's publications the test can wait for.
class WatchedKorvellCamera : public KorvellCamera {
public:
    explicit WatchedKorvellCamera(int node) : KorvellCamera(node) {}
    bool nextDisparity(cv::Mat& disparity)
    {
        std::unique_lock<std::mutex> lock(m_computeMutex);
        const uint64_t seen = m_computeSeq;
        m_computeCond.wait(lock, [&] { return m_computeSeq != seen || !m_computing; });
        if (m_computeSeq == seen)
            return false;
        m_computeFrame.second.copyTo(disparity);
        return true;
    }
};

// A camera object on no device, to write configuration and calibration files as the kit
// writes them.
class CalibrationWriter : public StereoCamera {
public:
    explicit CalibrationWriter(int node = 0) : StereoCamera(node, std::make_unique<cv::VideoCapture>())
    {
        setCalibParams(StereoRig::instance().calibration(false), false);
        setCalibParams(StereoRig::instance().calibration(true), true);
        setRectFrameSize(kRigRectifiedSize);
    }
};

std::vector<uint8_t> fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> paddedBlock(std::vector<uint8_t> bytes)
{
    bytes.resize(4096, 0);
    return bytes;
}

// Whether the host moved flash data (memory address or data chunks) on this camera.
bool flashDataTouched(ChipModel& chip)
{
    return !chip.trace().of(4, 14).empty() || !chip.trace().of(4, 15).empty();
}

std::set<std::string> calibTempFiles(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("calib.", 0) == 0)
            names.insert(name);
    }
    return names;
}

struct CameraAt {
    int node;
    std::map<std::string, std::string> usbAttributes = UmockdevCameraSetup::defaultUsbAttributes();
    FlashPart part = en25q40aPart();
};

// Emulated cameras, each an SPCA2650 whose flash carries the rig's calibration; the test runs
// in a folder of its own, so that any temporary calibration file left behind shows.
class DeviceClass : public ::testing::Test {
protected:
    DeviceClass() : previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder.path());
        Camera_UnInit();
    }
    ~DeviceClass() override
    {
        std::filesystem::current_path(previous);
        Camera_UnInit();
    }
    void Plug(std::vector<CameraAt> cameras, FrameSource frames = sideBySideTestPattern())
    {
        std::vector<UmockdevCameraSetup> setups;
        for (const CameraAt& at : cameras) {
            chips.push_back(std::make_unique<EmulatedCameraChip>(at.part));
            UmockdevCameraSetup setup;
            setup.nodeNumber = at.node;
            setup.chip = &chips.back()->chip;
            setup.frames = frames;
            setup.usbAttributes = at.usbAttributes;
            setup.busInfo = "usb-0000:00:14.0-" + std::to_string(at.node + 1);
            setups.push_back(setup);
        }
        machine = std::make_unique<UmockdevCamera>(setups);
    }
    EmulatedCameraChip& Chip(size_t index = 0) { return *chips.at(index); }
    bool FolderIsEmpty() const { return std::filesystem::is_empty(folder.path()); }
    // A calibration file written by the kit with the given serial number.
    std::string CalibrationFile(int serialNumber, const std::string& name = "new_calibration.yaml")
    {
        CalibrationWriter writer;
        writer.setSerialNumber(serialNumber);
        const std::string path = files.file(name);
        EXPECT_TRUE(writer.saveCalibParams(path));
        return path;
    }

    // A good calibration of exactly `size` bytes, longer only by its comment lines.
    std::string LongCalibrationFile(size_t size, const std::string& name)
    {
        const std::vector<uint8_t> text = fileBytes(CalibrationFile(7));
        std::string padded(text.begin(), text.end());
        while (padded.size() < size)
            padded += "# a comment line that only makes the file longer\n";
        padded.resize(size - 1, '#');
        return files.write(name, padded + "\n");
    }

    TempDir folder;
    TempDir files;
    std::filesystem::path previous;
    std::vector<std::unique_ptr<EmulatedCameraChip>> chips;
    std::unique_ptr<UmockdevCamera> machine;
};

void expectRigCalibration(KorvellCamera& camera)
{
    for (bool right : {false, true}) {
        std::vector<cv::Mat> loaded;
        ASSERT_TRUE(camera.getCalibParams(loaded, right));
        const std::vector<cv::Mat> truth = StereoRig::instance().calibration(right);
        for (size_t k = 0; k < 5; ++k)
            EXPECT_LT(cv::norm(loaded[k], truth[k], cv::NORM_INF), 1e-9) << (right ? "right " : "left ") << k;
    }
}

}  // namespace

// The robot program's whole road: construct from the node, capture, compute; the depth comes
// out right with the calibration the camera carries and no calibration file anywhere.
TEST_F(DeviceClass, NodeConstructionLoadsTheFlashCalibrationAndDepthMatchesTheRig)
{
    Plug({{0}}, frameSourceNamed("scene"));
    OutputCapture output;
    auto camera = std::make_unique<WatchedKorvellCamera>(0);
    output.finish();
    EXPECT_NE(output.out().find(kLoaded), std::string::npos) << output.out();
    EXPECT_TRUE(FolderIsEmpty()) << "the temporary calibration file is removed";
    ASSERT_TRUE(camera->isOpened());
    expectRigCalibration(*camera);

    ASSERT_TRUE(camera->setRectFrameSize(kRigRectifiedSize));
    ASSERT_TRUE(camera->startCapture(false, false));
    ASSERT_TRUE(camera->startStereoCompute());
    cv::Mat disparity, depth;
    ASSERT_TRUE(camera->nextDisparity(disparity));
    ASSERT_TRUE(camera->getDepthFrame(disparity, depth));
    const DepthMapAccuracy accuracy = depthMapAccuracy(depth, 1);
    std::cout << "[ flash    ] depth map coverage " << accuracy.coverage * 100 << " %, median relative error "
              << accuracy.medianError * 100 << " %" << std::endl;
    EXPECT_LT(accuracy.medianError, 0.03);
    EXPECT_GT(accuracy.coverage, 0.2) << "too few pixels with a depth to judge";
    camera.reset();  // the loops stop in the destructor
}

// The default constructor takes node 0; the configuration constructor the configured node and,
// for its device log, the configured level (0: errors only, so no information line).
TEST_F(DeviceClass, DefaultAndConfigurationConstructionLoadTheFlashCalibration)
{
    Plug({{0}, {3}});
    {
        OutputCapture output;
        KorvellCamera camera;
        output.finish();
        EXPECT_NE(output.out().find(kLoaded), std::string::npos) << output.out();
        EXPECT_TRUE(camera.isOpened());
        EXPECT_EQ(camera.getDeviceNode(), 0);
        expectRigCalibration(camera);
    }
    for (int level : {0, 1}) {
        SCOPED_TRACE(level);
        CalibrationWriter writer(3);
        writer.setLogLevel(level);
        ASSERT_TRUE(writer.setRawFrameSize(cv::Size(1856, 800)));
        const std::string config = files.file("camera.yaml");
        ASSERT_TRUE(writer.saveConfig(config));
        OutputCapture output;
        KorvellCamera camera(config);
        output.finish();
        EXPECT_EQ(output.out().find(kLoaded) != std::string::npos, level >= 1) << output.out();
        EXPECT_TRUE(camera.isOpened());
        EXPECT_EQ(camera.getDeviceNode(), 3);
        EXPECT_EQ(camera.getRawFrameSize(), cv::Size(1856, 800));
        expectRigCalibration(camera);
    }
    EXPECT_TRUE(FolderIsEmpty());
}

// A camera whose flash holds no calibration: the object is still made, nothing stays behind.
TEST_F(DeviceClass, FlashWithoutCalibrationLeavesTheObjectUncalibrated)
{
    Plug({{0}});
    for (uint8_t fill : {0x00, 0xFF}) {
        SCOPED_TRACE(static_cast<int>(fill));
        Chip().setCalibrationBlock(std::vector<uint8_t>(4096, fill));
        OutputCapture output;
        KorvellCamera camera(0);
        output.finish();
        EXPECT_NE(output.out().find(kLoadFailed), std::string::npos) << output.out();
        EXPECT_TRUE(camera.isOpened());
        std::vector<cv::Mat> params;
        camera.getCalibParams(params, false);
        EXPECT_TRUE(params.at(0).empty());
        EXPECT_TRUE(FolderIsEmpty());
    }
}

// A flash that cannot be read gives the same: no calibration, no file left.
TEST_F(DeviceClass, FlashReadFailureLeavesTheObjectUncalibrated)
{
    Plug({{0}});
    {
        auto hold = machine->lockModels();
        Chip().chip.faults().failAlways({4, 15, 0x81}, EPIPE);
    }
    OutputCapture output;
    KorvellCamera camera(0);
    output.finish();
    EXPECT_NE(output.out().find(kLoadFailed), std::string::npos) << output.out();
    EXPECT_TRUE(FolderIsEmpty());
}

// The temporary file goes where the process can write when the working directory takes none;
// it is removed there as well.
TEST_F(DeviceClass, WorkingDirectoryThatTakesNoFileStillLoadsTheCalibration)
{
    Plug({{0}});
    const std::string gone = folder.file("gone");
    std::filesystem::create_directory(gone);
    std::filesystem::current_path(gone);
    std::filesystem::remove(gone);
    const std::set<std::string> before = calibTempFiles(P_tmpdir);
    OutputCapture output;
    {
        KorvellCamera camera(0);
        expectRigCalibration(camera);
    }
    output.finish();
    EXPECT_NE(output.out().find(kLoaded), std::string::npos) << output.out();
    EXPECT_EQ(calibTempFiles(P_tmpdir), before);
}

// One read access code when the object is made, one closing code when it goes.
TEST_F(DeviceClass, AccessCodesReachTheCameraOnceEach)
{
    Plug({{0}});
    const Access_Settings& settings = Current_Access_Settings();
    OutputCapture output;
    auto camera = std::make_unique<KorvellCamera>(0);
    {
        auto hold = machine->lockModels();
        EXPECT_EQ(accessCodePackets(Chip().chip, settings.read_code), 1);
        EXPECT_EQ(accessCodePackets(Chip().chip, settings.closing_code), 0);
    }
    camera.reset();
    output.finish();
    EXPECT_NE(output.out().find(info("Korvell camera resource has released.\n")), std::string::npos);
    auto hold = machine->lockModels();
    EXPECT_EQ(accessCodePackets(Chip().chip, settings.read_code), 1);
    EXPECT_EQ(accessCodePackets(Chip().chip, settings.closing_code), 1);
    EXPECT_EQ(output.out().find("Cannot detect"), std::string::npos);
}

// Written, read back by the flash, loaded by the next camera object.
TEST_F(DeviceClass, CalibrationWrittenToFlashIsLoadedNextTime)
{
    Plug({{0}});
    const std::string path = CalibrationFile(4242);
    const std::vector<uint8_t> file = fileBytes(path);
    ASSERT_LT(file.size(), 4096u);
    {
        KorvellCamera camera(0);
        EXPECT_NE(camera.getSerialNumber(), 4242);
        OutputCapture output;
        EXPECT_TRUE(camera.updateCalibParams2Flash(path));
        output.finish();
        char size[64];
        snprintf(size, sizeof size, "%zu bytes (%.1f KB)", file.size(), file.size() / 1024.0);
        EXPECT_EQ(output.out(), "Binary file: [" + path + "] " + size +
                                    " has been loaded.\nStart Updating CalibParams ...\ndone!\n");
    }
    {
        auto hold = machine->lockModels();
        EXPECT_EQ(Chip().calibrationBlock(), paddedBlock(file));
    }
    KorvellCamera again(0);
    EXPECT_EQ(again.getSerialNumber(), 4242);
}

// A calibration that fills the block exactly is taken whole.
TEST_F(DeviceClass, CalibrationFillingTheBlockIsWritten)
{
    Plug({{0}});
    const std::string path = LongCalibrationFile(4096, "full.yaml");
    KorvellCamera camera(0);
    OutputCapture output;
    EXPECT_TRUE(camera.updateCalibParams2Flash(path));
    output.finish();
    auto hold = machine->lockModels();
    EXPECT_EQ(Chip().calibrationBlock(), fileBytes(path));
}

// Files that would leave the camera without a loadable calibration are refused before the
// flash is touched.
TEST_F(DeviceClass, FilesThatAreNoCalibrationNeverReachTheFlash)
{
    Plug({{0}});
    const std::string oversize = LongCalibrationFile(5000, "oversize.yaml");
    const std::string oneByteOver = LongCalibrationFile(4097, "one_byte_over.yaml");
    const std::string fifo = files.file("fifo.yaml");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string folderPath = files.path();
    const std::string missing = files.file("missing.yaml");
    struct Case {
        std::string path;
        std::string output;
    };
    const Case cases[] = {
        {oversize, oversize + " has 5000 bytes, more than the 4096 bytes of the calibration block\n"},
        {oneByteOver, oneByteOver + " has 4097 bytes, more than the 4096 bytes of the calibration block\n"},
        {files.write("other.yaml", "%YAML:1.0\nLogLevel: 1\nDeviceNode: [0.\n"),
         files.file("other.yaml") + " holds no calibration parameters: line 4, column 1: is not YAML: did not find "
                                    "expected ',' or ']'\n"},
        {files.write("config.yaml", "%YAML:1.0\n---\nLogLevel: 1\n"),
         files.file("config.yaml") + " holds no calibration parameters: the value SerialNumber is missing\n"},
        {files.write("binary.bin", std::string("\x89\x26\x01\x02\x00\x10", 6)),
         files.file("binary.bin") + " holds no calibration parameters: line 1, column 5: holds a zero byte inside its "
                                       "text\n"},
        {files.write("empty.yaml", ""), files.file("empty.yaml") + " holds no calibration parameters: the value "
                                                                   "SerialNumber is missing\n"},
        {missing, "Open " + missing + " failed\n" + missing + ": No such file or directory\n"},
        {folderPath, "Open " + folderPath + " failed\n" + folderPath + ": Is a directory\n"},
        {fifo, "Open " + fifo + " failed\n" + fifo + ": Is a FIFO\n"},
    };
    KorvellCamera camera(0);
    std::vector<uint8_t> before;
    {
        auto hold = machine->lockModels();
        before = Chip().calibrationBlock();
        Chip().chip.trace().clear();
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        OutputCapture output;
        EXPECT_FALSE(camera.updateCalibParams2Flash(c.path));
        output.finish();
        EXPECT_EQ(output.out(), c.output);
        auto hold = machine->lockModels();
        EXPECT_EQ(Chip().calibrationBlock(), before);
        EXPECT_FALSE(flashDataTouched(Chip().chip));
        EXPECT_TRUE(Chip().isp.flash().erases().empty());
    }
}

// A flash write the camera does not complete, or whose read-back fails, is a failure.
TEST_F(DeviceClass, FailedFlashWriteReportsFailure)
{
    Plug({{0}});
    const std::string path = CalibrationFile(99);
    KorvellCamera camera(0);
    struct Case {
        const char* name;
        QueryMatch match;
    };
    const Case cases[] = {
        {"data chunk not taken", {4, 15, 0x01}},
        {"read-back fails", {4, 15, 0x81}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            auto hold = machine->lockModels();
            Chip().chip.faults().failAlways(c.match, EPIPE);
        }
        OutputCapture output;
        EXPECT_FALSE(camera.updateCalibParams2Flash(path));
        output.finish();
        EXPECT_NE(output.out().find("Start Updating CalibParams ...\nfailed!\n"), std::string::npos) << output.out();
        auto hold = machine->lockModels();
        Chip().chip.faults().clear();
    }
}

// A flash part that answers as its family but ignores that family's sector erase: every
// transfer succeeds, the program only clears bits, and only reading the block back shows it.
TEST_F(DeviceClass, FlashThatDoesNotTakeTheBlockReportsFailure)
{
    CameraAt at{0};
    at.part.sectorErase = 0xD7;
    Plug({at});
    const std::string path = CalibrationFile(99);
    KorvellCamera camera(0);
    OutputCapture output;
    EXPECT_FALSE(camera.updateCalibParams2Flash(path));
    output.finish();
    EXPECT_NE(output.out().find("Start Updating CalibParams ...\nfailed!\n"), std::string::npos) << output.out();
    auto hold = machine->lockModels();
    EXPECT_NE(Chip().calibrationBlock(), paddedBlock(fileBytes(path)));
}

// Release number (decimal, twice), vendor id (decimal) and serial-number text.
TEST_F(DeviceClass, VersionStringFromTheUsbIdentity)
{
    CameraAt at{0};
    at.usbAttributes["bcdDevice"] = "0100";
    at.usbAttributes["idVendor"] = "03e7";
    at.usbAttributes["serial"] = "A1";
    Plug({at});
    KorvellCamera camera(0);
    std::string version = "unchanged";
    OutputCapture output;
    EXPECT_TRUE(camera.checkFirmwareVersion(version));
    output.finish();
    EXPECT_EQ(version, "100-100-999-A1");
    EXPECT_EQ(output.out(), "");
}

// Cameras on the machine, none on the object's node: nothing happens, and nothing is said.
TEST_F(DeviceClass, NodeNoCameraHasTouchesNothing)
{
    Plug({{0}});
    OutputCapture construction;
    KorvellCamera camera(5);
    construction.finish();
    EXPECT_NE(construction.out().find(kLoadFailed), std::string::npos) << construction.out();
    EXPECT_TRUE(FolderIsEmpty());
    std::vector<uint8_t> before;
    {
        auto hold = machine->lockModels();
        before = Chip().calibrationBlock();
    }
    const std::string calibration = CalibrationFile(5);
    const std::string firmware = files.write("firmware.bin", std::string(0x100, 'x'));
    std::string version = "unchanged";
    std::string unusedPath;
    OutputCapture output;
    EXPECT_TRUE(camera.updateCalibParams2Flash(calibration));
    EXPECT_TRUE(camera.updateFirmware(firmware));
    EXPECT_TRUE(camera.checkFirmwareVersion(version));
    for (int op : {0, 1, 7})
        EXPECT_TRUE(cameraSpecailOprations(5, unusedPath, op)) << op;
    output.finish();
    EXPECT_EQ(output.out(), "");
    EXPECT_EQ(version, "unchanged");
    auto hold = machine->lockModels();
    EXPECT_EQ(Chip().calibrationBlock(), before);
    EXPECT_FALSE(flashDataTouched(Chip().chip));
    EXPECT_TRUE(Chip().isp.flash().erases().empty());
}

// Two cameras: only the one on the object's node is reached; the other is enumerated only.
TEST_F(DeviceClass, OnlyTheCameraOnTheNodeIsTouched)
{
    Plug({{0}, {1}});
    const Access_Settings& settings = Current_Access_Settings();
    const std::string path = CalibrationFile(31);
    {
        KorvellCamera camera(1);
        expectRigCalibration(camera);
        OutputCapture output;
        EXPECT_TRUE(camera.updateCalibParams2Flash(path));
        output.finish();
    }
    auto hold = machine->lockModels();
    EXPECT_EQ(Chip(1).calibrationBlock(), paddedBlock(fileBytes(path)));
    EXPECT_EQ(accessCodePackets(Chip(1).chip, settings.read_code), 1);
    EXPECT_EQ(accessCodePackets(Chip(1).chip, settings.closing_code), 1);
    EXPECT_EQ(Chip(0).calibrationBlock(), rigCalibrationBlock());
    EXPECT_FALSE(flashDataTouched(Chip(0).chip));
    EXPECT_EQ(accessCodePackets(Chip(0).chip, settings.read_code), 0);
    EXPECT_EQ(accessCodePackets(Chip(0).chip, settings.closing_code), 0);
    EXPECT_FALSE(Chip(0).chip.trace().entries().empty()) << "the other camera was enumerated";
}

// Reading the block into a file a caller names: all 4096 bytes, zero bytes included.
TEST_F(DeviceClass, BlockReadIntoANamedFile)
{
    Plug({{0}});
    std::string path = files.file("block.bin");
    EXPECT_TRUE(cameraSpecailOprations(0, path, 0));
    EXPECT_EQ(fileBytes(path), rigCalibrationBlock());
    std::string unwritable = files.file("no/such/folder/block.bin");
    OutputCapture output;
    EXPECT_FALSE(cameraSpecailOprations(0, unwritable, 0));
    output.finish();
    EXPECT_EQ(output.out(), "Open " + unwritable + " failed\n");
}
