/*
 * Tests V4L2_DownLoad_FW_File, and once V4L2_DownLoad_FW_Bin, against a chip model on a umockdev
 * bus whose serial flash sits behind the chip's ISP. The FileDownload fixture plugs one camera at
 * /dev/video0 and writes firmware files into a temporary folder. Its Download helper runs one
 * download while capturing stderr and checks that the descriptor count returns to where it was.
 * Parameterised suites cover a successful write per chip, file failures that must be reported
 * before the device is opened, and files reached through symbolic links. Single tests cover bad
 * device paths, an unrecognised chip, a failing transfer, how get_error_info keeps its text,
 * descriptor 0, Face_to_MCU's byte order and the result code values.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Android_Linux/Android_Linux_API_XU_Camera.h"
#include "chip_profiles.h"
#include "firmware_images.h"
#include "flash_behind_isp.h"
#include "model_platform.h"
#include "output_capture.h"
#include "temp_dir.h"
#include "camera_bed.h"
#include "umockdev_bus.h"

using namespace firmware_images;

namespace {

// The real platform of the bus, counting the device nodes the library opens.
class CountingPlatform : public XU_Platform {
public:
    explicit CountingPlatform(XU_Platform& real) : real(real) {}
    // Every open is counted before it is forwarded, so failed opens count too. The failure suite
    // expects no opens at all.
    int Open(const char* path, int flags) override
    {
        ++opens;
        return real.Open(path, flags);
    }
    int Close(int fd) override { return real.Close(fd); }
    int Ioctl(int fd, unsigned long request, void* arg) override { return real.Ioctl(fd, request, arg); }
    void Usleep(uint32_t microseconds) override { real.Usleep(microseconds); }
    void Sleep(uint32_t seconds) override { real.Sleep(seconds); }
    bool Enumerate_Video_Nodes(std::vector<XU_Video_Node>& nodes) override { return real.Enumerate_Video_Nodes(nodes); }
    int opens = 0;

private:
    // A reference only, so the wrapped platform (the bus's) must outlive this object. The
    // fixture's member order ensures this.
    XU_Platform& real;
};

// Descriptors of this process open on files (device nodes and firmware files); umockdev's
// own sockets and event descriptors are not counted.
size_t OpenDescriptors()
{
    size_t count = 0;
    // The opendir descriptor itself links under /proc/ and is excluded by the prefix test below.
    // Sockets and event descriptors have targets that do not start with '/', so they are left out
    // as well.
    DIR* dir = opendir("/proc/self/fd");
    while (dirent* entry = readdir(dir)) {
        char target[512] = {};
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        // readlink writes no terminator, but the zeroed buffer and the size minus one keep target
        // terminated.
        if (readlink(link.c_str(), target, sizeof target - 1) > 0 && target[0] == '/' &&
            std::string(target).rfind("/proc/", 0) != 0)
            ++count;
    }
    closedir(dir);
    return count;
}

// A camera at /dev/video0 on the real path (umockdev), with its serial flash, and a folder for
// firmware files.
class FileDownload : public ::testing::Test {
public:
    // The node holds a raw pointer to the chip, so the chip and the flash are kept in the fixture.
    // Each call replaces them, so Plug is meant to be called once per test, before any download.
    void Plug(const ChipProfile& profile, uint16_t chunk = 1024, const std::string& driver = "uvcvideo")
    {
        chip = std::make_unique<ChipModel>(profile);
        isp = std::make_unique<FlashBehindIsp>(mx25l512Part(), chunk);
        isp->attach(*chip);
        BusNode node;
        node.nodeNumber = 0;
        node.chip = chip.get();
        node.driver = driver;
        node.usbAttributes = cameraUsbAttributes(1, 4, "F0");
        bus.add(node);
    }
    std::string Image(const std::string& name, const FirmwareBytes& bytes)
    {
        const std::string path = files.file(name);
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete before its path is returned.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    uint32_t Download(const std::string& device, const std::string& file)
    {
        const size_t before = OpenDescriptors();
        OutputCapture output;
        // stderr is captured around the call, so err holds exactly what this download printed.
        const uint32_t result = api.V4L2_DownLoad_FW_File(device.c_str(), file.c_str());
        output.finish();
        err = output.err();
        // umockdev's own thread answers the library's device opens and may still hold a file
        // of the testbed for a moment after the library closed its descriptor.
        for (int wait = 0; wait < 200 && OpenDescriptors() != before; ++wait) usleep(10000);
        EXPECT_EQ(OpenDescriptors(), before) << "every descriptor is closed";
        return result;
    }
    bool FlashHolds(const FirmwareBytes& image, uint32_t area)
    {
        auto hold = bus.lockModels();
        // The image is padded with zeros to the full area and compared from the first byte of the
        // flash. For example, a 40000-byte image in a 0x10000 area requires bytes 40000 to 65535
        // of the flash to be 0.
        FirmwareBytes padded = image;
        padded.resize(area, 0);
        return std::equal(padded.begin(), padded.end(), isp->flash().bytes().begin());
    }
    size_t Queries()
    {
        auto hold = bus.lockModels();
        // The number of requests the chip has received. The failure tests expect 0.
        return chip->trace().size();
    }

    UmockdevBus bus;
    // Declared after bus and before installed, so the counting wrapper is what the library sees,
    // and it is removed before the bus is destroyed.
    CountingPlatform platform{bus.platform()};
    ScopedPlatform installed{platform};
    std::unique_ptr<ChipModel> chip;
    std::unique_ptr<FlashBehindIsp> isp;
    TempDir files;
    Android_Linux_API_XU_Camera api;
    std::string err;
};

struct ChipFile {
    const char* chip;
    // Builds the chip's profile from a capability set. The tests pass kAllCapabilities.
    ChipProfile (*profile)(std::array<uint16_t, 5>);
    FirmwareBytes image;
    uint16_t chunk;
    uint32_t area;
    // The pair is a register and value, the last ISP write the chip must have seen after the
    // download.
    std::pair<uint16_t, uint8_t> lastWrite;  // the chip's reset
};

class FileDownloadPerChip : public FileDownload, public ::testing::WithParamInterface<ChipFile> {};

TEST_P(FileDownloadPerChip, FlashHoldsThePreparedImageZeroPaddedAndTheCameraIsReset)
{
    const ChipFile& c = GetParam();
    Plug(c.profile(kAllCapabilities), c.chunk);
    // The image file is written under the name image.bin in the temporary folder before the
    // download reads it.
    EXPECT_EQ(Download("/dev/video0", Image("image.bin", c.image)), 0u) << c.chip;
    EXPECT_TRUE(FlashHolds(c.image, c.area)) << c.chip;
    auto hold = bus.lockModels();
    // The write list is checked for emptiness first, because back() on an empty list is undefined.
    ASSERT_FALSE(chip->ispWrites().empty());
    EXPECT_EQ(chip->ispWrites().back(), c.lastWrite) << c.chip;
    EXPECT_STREQ(api.get_error_info(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Chips, FileDownloadPerChip,
    ::testing::Values(ChipFile{"SPCA2620", spca2620Chip, Sized(Make_2610(), 40000), 1024, 0x10000, {0x2034, 0x01}},
                      ChipFile{"SPCA2092", spca2092Chip, Sized(Make_2092(), 0x10000), 1024, 0x10000, {0x2034, 0x01}},
                      ChipFile{"SPCA2281", spca2281Chip, Sized(Make_2088(), 60000), 4096, 0x10000, {0x2034, 0x01}},
                      ChipFile{"SPCA2650", spca2650Chip, Sized(Make_2650(), 0x34001), 1024, 0x40000, {0x20D8, 0xA5}}),
    [](const ::testing::TestParamInfo<ChipFile>& info) { return info.param.chip; });

// A symbolic link named name in the folder, pointing at target.
std::string Link(const TempDir& files, const std::string& name, const std::string& target)
{
    const std::string link = files.file(name);
    // A relative target is resolved against the link's own folder, not the working directory.
    EXPECT_EQ(symlink(target.c_str(), link.c_str()), 0);
    return link;
}

// Failures found before any device is touched, in the order the download checks them.
struct FileFailure {
    const char* what;
    uint32_t code;
    const char* text;
    // Builds the failing file in the folder and returns the path to download.
    std::string (*make)(FileDownload& test, const TempDir& files);
};

class FileDownloadFailure : public FileDownload, public ::testing::WithParamInterface<FileFailure> {
public:
    static std::string Missing(FileDownload&, const TempDir& files) { return files.file("absent.bin"); }
    static std::string DanglingLink(FileDownload&, const TempDir& files)
    {
        // The target is never created, so the link dangles.
        return Link(files, "current.bin", files.file("removed-release.bin"));
    }
    static std::string LinkLoop(FileDownload&, const TempDir& files)
    {
        // Each link names the other, so resolving either one never ends.
        Link(files, "b.bin", files.file("a.bin"));
        return Link(files, "a.bin", files.file("b.bin"));
    }
    static std::string Fifo(FileDownload&, const TempDir& files)
    {
        const std::string path = files.file("fifo.bin");
        EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
        return path;
    }
    static std::string LinkToFifo(FileDownload& test, const TempDir& files)
    {
        return Link(files, "current.bin", Fifo(test, files));
    }
    static std::string Directory(FileDownload&, const TempDir& files) { return files.path(); }
    static std::string LinkToDirectory(FileDownload&, const TempDir& files)
    {
        return Link(files, "current.bin", files.path());
    }
    static std::string Device(FileDownload&, const TempDir&) { return "/dev/null"; }
    // 524289 is 512 KiB plus one byte.
    static std::string TooLong(FileDownload& test, const TempDir&)
    {
        return test.Image("long.bin", FirmwareBytes(524289, 0x89));
    }
    static std::string Empty(FileDownload& test, const TempDir&) { return test.Image("empty.bin", {}); }
    // Exactly 524288 bytes passes the length check but is still refused as unsupported, because
    // the padded image fits no chip's area.
    static std::string Longest(FileDownload& test, const TempDir&)
    {
        FirmwareBytes image = Sized(Make_2650(), 0x40000);
        image.resize(524288, 0);
        return test.Image("longest.bin", image);
    }
    static std::string Foreign(FileDownload& test, const TempDir&)
    {
        // Filled with 0x5A only, so it carries no chip signature.
        return test.Image("foreign.bin", FirmwareBytes(40000, 0x5A));
    }
    static std::string Unchecked(FileDownload& test, const TempDir&)
    {
        // A 2610 signature without the CDSP-init block the 2610 check looks for.
        return test.Image("unchecked.bin", image2610(40000));
    }
    static std::string Oversized2610(FileDownload& test, const TempDir&)
    {
        // 0x10001 is one byte more than the 0x10000 area that the 2610 images are checked against
        // in the per-chip suite.
        return test.Image("oversized.bin", Sized(Make_2610(), 0x10001));
    }
};

TEST_P(FileDownloadFailure, GivesItsCodeAndTextWithoutOpeningTheDevice)
{
    const FileFailure& c = GetParam();
    Plug(spca2620Chip(kAllCapabilities));
    const std::string file = c.make(*this, files);
    EXPECT_EQ(Download("/dev/video0", file), c.code) << c.what;
    EXPECT_STREQ(api.get_error_info(), c.text) << c.what;
    // No open, no query and no stderr line proves each failure is found from the file alone.
    EXPECT_EQ(platform.opens, 0) << c.what;
    EXPECT_EQ(Queries(), 0u) << c.what;
    EXPECT_EQ(err, "") << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    InOrder, FileDownloadFailure,
    ::testing::Values(FileFailure{"missing", 32, "FW not Exist!", FileDownloadFailure::Missing},
                      FileFailure{"dangling_link", 32, "FW not Exist!", FileDownloadFailure::DanglingLink},
                      FileFailure{"link_loop", 32, "FW not Exist!", FileDownloadFailure::LinkLoop},
                      FileFailure{"bytes_524289", 35, "FW Check Length Error!", FileDownloadFailure::TooLong},
                      FileFailure{"empty", 38, "FW MAP ERROR!", FileDownloadFailure::Empty},
                      FileFailure{"fifo", 38, "FW MAP ERROR!", FileDownloadFailure::Fifo},
                      FileFailure{"link_to_fifo", 38, "FW MAP ERROR!", FileDownloadFailure::LinkToFifo},
                      FileFailure{"directory", 38, "FW MAP ERROR!", FileDownloadFailure::Directory},
                      FileFailure{"link_to_directory", 38, "FW MAP ERROR!", FileDownloadFailure::LinkToDirectory},
                      FileFailure{"device", 38, "FW MAP ERROR!", FileDownloadFailure::Device},
                      FileFailure{"bytes_524288", 33, "FW Not Supprot", FileDownloadFailure::Longest},
                      FileFailure{"foreign", 33, "FW Not Supprot", FileDownloadFailure::Foreign},
                      FileFailure{"image_longer_than_its_chips", 33, "FW Not Supprot",
                                  FileDownloadFailure::Oversized2610},
                      FileFailure{"check_fails", 34, "Fw Check Fail", FileDownloadFailure::Unchecked}),
    [](const ::testing::TestParamInfo<FileFailure>& info) { return info.param.what; });

// Firmware shipped as a link to the release file: the image behind the link goes into the
// flash.
struct LinkedFile {
    const char* what;
    // The name to download, made in the folder for the release file at `release`.
    std::string (*make)(const TempDir& files, const std::string& release);
};

class FileDownloadThroughLink : public FileDownload, public ::testing::WithParamInterface<LinkedFile> {
public:
    static std::string Absolute(const TempDir& files, const std::string& release)
    {
        return Link(files, "current.bin", release);
    }
    static std::string Relative(const TempDir& files, const std::string&)
    {
        // The relative name works only because Image wrote the release file into the same folder.
        return Link(files, "current.bin", "release-1.2.bin");
    }
    static std::string LinkToLink(const TempDir& files, const std::string& release)
    {
        // Two links deep: latest.bin points to current.bin, which points to the release file.
        return Link(files, "latest.bin", Absolute(files, release));
    }
};

TEST_P(FileDownloadThroughLink, DownloadsTheImageBehindIt)
{
    Plug(spca2620Chip(kAllCapabilities));
    const FirmwareBytes image = Sized(Make_2610(), 40000);
    const std::string name = GetParam().make(files, Image("release-1.2.bin", image));
    EXPECT_EQ(Download("/dev/video0", name), 0u);
    EXPECT_TRUE(FlashHolds(image, 0x10000));
    EXPECT_STREQ(api.get_error_info(), "");
}

INSTANTIATE_TEST_SUITE_P(Links, FileDownloadThroughLink,
                         ::testing::Values(LinkedFile{"absolute", FileDownloadThroughLink::Absolute},
                                           LinkedFile{"relative", FileDownloadThroughLink::Relative},
                                           LinkedFile{"link_to_link", FileDownloadThroughLink::LinkToLink}),
                         [](const ::testing::TestParamInfo<LinkedFile>& info) { return info.param.what; });

TEST_F(FileDownload, DeviceThatIsNoCameraNodeGives517AndOneErrorLine)
{
    Plug(spca2620Chip(kAllCapabilities));
    const std::string image = Image("image.bin", Sized(Make_2610(), 40000));
    struct Case {
        std::string device;
        const char* line;
    };
    // A missing node fails with ENOENT. A regular file and a directory open but are refused as no
    // video device, with ENODEV.
    const Case cases[] = {
        {"/dev/video7", "Open V4L2 Device Fail: No such file or directory\n"},
        {image, "Open V4L2 Device Fail: No such device\n"},
        {files.path(), "Open V4L2 Device Fail: No such device\n"},
    };
    for (const Case& c : cases) {
        // The download is run once per case, and each run must print exactly one line to stderr.
        EXPECT_EQ(Download(c.device, image), 517u) << c.device;
        EXPECT_STREQ(api.get_error_info(), "v4l2 Open Device error");
        EXPECT_EQ(err, c.line) << c.device;
    }
    EXPECT_EQ(Queries(), 0u);
}

TEST_F(FileDownload, NodeOfAnotherDriverIsNeverSentAQuery)
{
    // The node is a video node, but its driver is not uvcvideo, so it is refused before any
    // request.
    Plug(spca2620Chip(kAllCapabilities), 1024, "gspca_main");
    EXPECT_EQ(Download("/dev/video0", Image("image.bin", Sized(Make_2610(), 40000))), 517u);
    EXPECT_STREQ(api.get_error_info(), "v4l2 Open Device error");
    EXPECT_EQ(err, "Open V4L2 Device Fail: No such device\n");
    EXPECT_EQ(Queries(), 0u);
}

TEST_F(FileDownload, CameraWithoutAProtocolGives50AndKeepsTheLastText)
{
    ChipProfile unknown = basicChipProfile(4, kAllCapabilities);
    // No probe recognises 0x20FF = 0x55 with 0x2051 = 0x55.
    unknown.ispRegisters = {{0x20FF, 0x55}, {0x2051, 0x55}, {0x20D9, 0x55}};
    Plug(unknown);
    // The first call sets the text to "FW not Exist!", so the check below shows that the 50
    // failure leaves that text in place.
    EXPECT_EQ(Download("/dev/video0", files.file("absent.bin")), 32u);
    EXPECT_EQ(Download("/dev/video0", Image("image.bin", Sized(Make_2610(), 40000))), 50u);
    EXPECT_STREQ(api.get_error_info(), "FW not Exist!");
}

TEST_F(FileDownload, FailedDownloadGives50WithItsText)
{
    Plug(spca2620Chip(kAllCapabilities));
    {
        auto hold = bus.lockModels();
        // Set under the lock, because umockdev's thread answers requests from the chip model.
        chip->faults().failAlways({4, 15, 0x01}, EPIPE);
    }
    EXPECT_EQ(Download("/dev/video0", Image("image.bin", Sized(Make_2610(), 40000))), 50u);
    EXPECT_STREQ(api.get_error_info(), "DownLoad_Fail");
}

TEST_F(FileDownload, SuccessKeepsTheTextOfTheFailureBefore)
{
    Plug(spca2620Chip(kAllCapabilities));
    EXPECT_STREQ(api.get_error_info(), "");
    // The 38 failure sets "FW MAP ERROR!". The following success must not clear it.
    EXPECT_EQ(Download("/dev/video0", Image("empty.bin", {})), 38u);
    EXPECT_EQ(Download("/dev/video0", Image("image.bin", Sized(Make_2610(), 40000))), 0u);
    EXPECT_STREQ(api.get_error_info(), "FW MAP ERROR!");
}

// Whether descriptor 0 is open on a file whose path ends in the given text. Descriptor 0 being
// open at all says nothing: the emulated camera's own thread may open a file of its own the
// moment the library closes the device, and gets the lowest free number too.
bool DescriptorZeroNames(const std::string& ending)
{
    char target[PATH_MAX];
    // readlink does not terminate the buffer, so the path is built from the returned length. A
    // failure, as on a closed descriptor, gives false.
    const ssize_t length = readlink("/proc/self/fd/0", target, sizeof target - 1);
    if (length < 0) {
        return false;
    }
    const std::string path(target, static_cast<size_t>(length));
    // A suffix match, so a temporary folder of any name still matches "/image.bin".
    return path.size() >= ending.size() && path.compare(path.size() - ending.size(), ending.size(), ending) == 0;
}

TEST_F(FileDownload, DescriptorZeroIsAsGoodAsAnyOther)
{
    Plug(spca2620Chip(kAllCapabilities));
    FirmwareBytes image = Sized(Make_2610(), 40000);
    // With standard input closed the next descriptor the process gets is 0.
    const int saved = dup(0);
    ASSERT_GE(saved, 0);
    close(0);
    const uint32_t fromBuffer = api.V4L2_DownLoad_FW_Bin("/dev/video0", image.data(), static_cast<uint32_t>(image.size()));
    const bool zeroFree = !DescriptorZeroNames("/dev/video0");
    const uint32_t fromFile = api.V4L2_DownLoad_FW_File("/dev/video0", Image("image.bin", image).c_str());
    const bool zeroFreeAgain = !DescriptorZeroNames("/dev/video0") && !DescriptorZeroNames("/image.bin");
    // Restored before any EXPECT, so a failed check cannot leave descriptor 0 closed for later
    // tests.
    dup2(saved, 0);
    close(saved);
    EXPECT_EQ(fromBuffer, 0u) << "the device opened as descriptor 0";
    EXPECT_TRUE(zeroFree) << "and was closed";
    EXPECT_EQ(fromFile, 0u) << "the file opened as descriptor 0";
    EXPECT_TRUE(zeroFreeAgain);
    EXPECT_TRUE(FlashHolds(image, 0x10000));
}

TEST(FaceToMcu, EveryFieldTurnsBigEndian)
{
    // Each of the seven fields must come back byte-swapped. For example, 1 becomes 0x0100, -2
    // (0xFFFE) becomes 0xFEFF, and -32768 (0x8000) becomes 0x0080.
    const Face_Position face = {1, -2, 0x1234, 0x7F00, -32768, 0xABCD, 0x00FF};
    const Face_Position mcu = Face_to_MCU(face);
    EXPECT_EQ(mcu.u16_Count, 0x0100);
    EXPECT_EQ(static_cast<uint16_t>(mcu.i16_X_Coordinates), 0xFEFF);
    EXPECT_EQ(static_cast<uint16_t>(mcu.i16_Y_Coordinates), 0x3412);
    EXPECT_EQ(static_cast<uint16_t>(mcu.i16_Face_With), 0x007F);
    EXPECT_EQ(static_cast<uint16_t>(mcu.i16_Face_High), 0x0080);
    EXPECT_EQ(mcu.u16_Expected_Value, 0xCDAB);
    EXPECT_EQ(mcu.u16_Current_Value, 0xFF00);
    // The global Face_Coord must still be zero after the call.
    EXPECT_EQ(Face_Coord.u16_Count, 0);
    EXPECT_EQ(Face_Coord.i16_X_Coordinates, 0);
    EXPECT_EQ(Face_Coord.u16_Current_Value, 0);
    // Seven 16-bit fields with no padding make 14 bytes.
    EXPECT_EQ(sizeof(Face_Position), 14u);
}

TEST(DownloadInterface, ResultCodesHaveTheirValues)
{
    using S = Android_Linux_API_Xu_Camera_Base_Class;
    const std::pair<int, int> codes[] = {
        {S::Success, 0}, {S::FW_Not_Exist, 32}, {S::FW_Not_Supprot, 33}, {S::FW_Check_Fail, 34},
        {S::FW_Check_Length_Error, 35}, {S::FW_Open_Error, 36}, {S::FW_State_Anomaly, 37}, {S::FW_MAP_ERROR, 38},
        {S::DownLoad_Fail, 50}, {S::v4l2_Open_Dev_error, 517}, {S::Device_Not_Found, 2}, {S::Device_Busy, 17},
        {S::Device_FW_NOT_Match, 48}, {S::Flash_Error, 49}, {S::libusb_init_error, 256}, {S::libusb_uninit_error, 260},
        {S::v4l2_init_error, 512}, {S::v4l2_uninit_error, 516},
    };
    for (const auto& code : codes)
        EXPECT_EQ(code.first, code.second);
    Android_Linux_API_XU_Camera api;
    // A fresh object starts with an empty error text.
    EXPECT_STREQ(api.get_error_info(), "");
}

}  // namespace
