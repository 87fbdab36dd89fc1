/*
 * Drives Camera_Updata against emulated cameras whose serial flash sits behind the ISP and whose
 * restarts are played by CameraBoot. The fixture adds cameras, counts them and builds a device
 * point, then clears chip traces and clock pauses so each check sees only the update. Depending on
 * the chip, the update downloads at once, or first switches into ROM code or into a loader and
 * then searches again for the camera at its remembered location, pausing between searches. Its
 * statuses are -4 for an unknown flash, -5 for an unfit image, -1 for an unreadable state
 * register, -8 for a state of 4 or 5, -3 for a failed switch and -6 for a camera not found again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>

#include <linux/usb/video.h>

#include "camera_api.h"
#include "camera_bed.h"
#include "camera_boot.h"
#include "chip_profiles.h"
#include "firmware_images.h"
#include "flash_behind_isp.h"
#include "output_capture.h"

using namespace firmware_images;

namespace {

// A flash no part table knows: the camera reports part code 0.
FlashPart UnknownPart()
{
    return {{0x12, 0x34, 0x56}, {0x12, 0x34}, {0x34}, 0x20, false, 0x40000};
}

// The SPCA2650's transfer engine reads three identification bytes, by which this part is known.
FlashPart Spca2650Flash()
{
    return en25q40aPart();
}

// A camera on the bed with its serial flash and its way of restarting.
struct UpdatableCamera {
    // Members are built in declaration order: the chip is added to the bed, then the flash model,
    // and then the boot model, which needs the platform, chip, flash and node to replay restarts.
    UpdatableCamera(CameraBed& bed, const ChipProfile& profile, const std::string& devnode, const std::string& location,
                    FlashPart part = mx25l512Part(), uint16_t chunkLength = 1024)
        : chip(bed.addCamera(devnode, profile, location, cameraUsbAttributes(1, 4, devnode))),
          isp(std::move(part), chunkLength),
          boot(bed.platform, chip, isp, devnode)
    {
        isp.attach(chip);
    }
    ChipModel& chip;
    FlashBehindIsp isp;
    CameraBoot boot;
};

class Update : public ::testing::Test {
protected:
    // Starts without the interface's device set, so no set left over from an earlier test is used.
    Update() { Camera_UnInit(); }
    ~Update() override
    {
        // The device point is released before the set it indexes.
        Camera_Device_Point_UnInit(&point);
        Camera_UnInit();
    }
    UpdatableCamera& Add(const ChipProfile& profile, FlashPart part = mx25l512Part(), uint16_t chunkLength = 1024)
    {
        // Node and location follow the number of cameras already added: the first gets /dev/video0
        // at location ending -1, the second /dev/video2 at location ending -2.
        const std::string devnode = "/dev/video" + std::to_string(cameras.size() * 2);
        const std::string location = "usb-0000:00:14.0-" + std::to_string(cameras.size() + 1);
        cameras.push_back(std::make_unique<UpdatableCamera>(bed, profile, devnode, location, std::move(part), chunkLength));
        return *cameras.back();
    }
    // Counts the cameras and builds the device point of camera `index`, as the camera class does.
    void Open(int index = 0)
    {
        int number = 0;
        // Camera_Count is the scan that fills the set; it is the first 1 in every test's scan
        // count.
        Camera_Count(&number);
        point = Camera_Device_Point_Init(index);
        ASSERT_NE(point, nullptr);
        for (auto& camera : cameras)
            camera->chip.trace().clear();
        bed.clock.clearPauses();
    }
    int32_t Updata(FirmwareBytes& image)
    {
        // The progress lines go to the error stream, which is captured here and kept in progress.
        OutputCapture output;
        const int32_t result = Camera_Updata(point, image.data(), static_cast<uint32_t>(image.size()), &schedule);
        output.finish();
        progress = output.err();
        return result;
    }
    size_t SecondPauses() const
    {
        const auto& pauses = bed.clock.pauses();
        // Only pauses of exactly 1000000 are counted; pauses of any other length are ignored.
        return static_cast<size_t>(std::count(pauses.begin(), pauses.end(), 1000000u));
    }
    static size_t Sends(ChipModel& chip)
    {
        size_t sends = 0;
        for (const TraceEntry& entry : chip.trace().entries())
            sends += entry.query == UVC_SET_CUR ? 1 : 0;
        return sends;
    }
    bool FlashHolds(UpdatableCamera& camera, const FirmwareBytes& image, uint32_t area)
    {
        FirmwareBytes padded = image;
        // The image is padded with zeros to the area, or cut to it if longer, and compared with
        // the start of the flash, which must hold at least area bytes.
        padded.resize(area, 0);
        return std::equal(padded.begin(), padded.end(), camera.isp.flash().bytes().begin());
    }

    CameraBed bed;
    std::vector<std::unique_ptr<UpdatableCamera>> cameras;
    pDevice_Point point = nullptr;
    float schedule = 0.0f;
    std::string progress;
};

TEST_F(Update, UnrecognisedFlashIsRefusedWithMinus4)
{
    Add(spca2620Chip(), UnknownPart());
    Open();
    // Part code 0 is how the camera reports a flash that no part table knows.
    ASSERT_EQ(point->FlashType, 0);
    FirmwareBytes image = image2610(0x10000);
    EXPECT_EQ(Updata(image), -4);
    EXPECT_EQ(Sends(cameras[0]->chip), 0u);
}

TEST_F(Update, ImageOfAKindTheUpdateDoesNotTakeIsRefused)
{
    Add(spca2650Chip(), Spca2650Flash());
    Open();
    FirmwareBytes kun = imageKun(0x10000, true);
    EXPECT_EQ(Updata(kun), -5);
    FirmwareBytes unfit = image2650(0x34000, 0xCC33AA55);
    EXPECT_EQ(Updata(unfit), -5);
    EXPECT_EQ(Sends(cameras[0]->chip), 0u);
}

TEST_F(Update, ImageForAnotherChipIsRefusedBeforeTheCameraIsSwitched)
{
    UpdatableCamera& camera = Add(spca2650Chip(), Spca2650Flash());
    Open();
    FirmwareBytes image = image2085(0x10000);
    EXPECT_EQ(Updata(image), -5);
    EXPECT_EQ(Sends(camera.chip), 0u) << "no switch, no ROM code, no download";
    EXPECT_EQ(camera.boot.restarts(), 0);
    // The only scan is the one Open made.
    EXPECT_EQ(bed.platform.scans(), 1);
}

TEST_F(Update, LoaderRoadRefusesACameraWhoseStateRegisterReads4Or5)
{
    // Each pass adds a new camera and opens the newest, so the second pass works on /dev/video2 at
    // index 1.
    for (uint8_t state : {uint8_t{4}, uint8_t{5}}) {
        UpdatableCamera& camera = Add(spca2650Chip(), Spca2650Flash());
        camera.chip.setIspRegister(0x2310, state);
        Open(static_cast<int>(cameras.size()) - 1);
        FirmwareBytes image = image2650(0x34001);
        EXPECT_EQ(Updata(image), -8) << int(state);
        EXPECT_EQ(Sends(camera.chip), 1u) << "only the address of the state register";
        EXPECT_EQ(camera.boot.restarts(), 0);
        // Releasing the point lets the next pass build its own.
        Camera_Device_Point_UnInit(&point);
    }
}

TEST_F(Update, LoaderRoadDoesNotSwitchWhenTheStateCannotBeRead)
{
    UpdatableCamera& camera = Add(spca2650Chip(), Spca2650Flash());
    Open();
    // The next matching GET_CUR fails with EIO, so reading the state gives -1 and no switch
    // follows.
    camera.chip.faults().failNext({4, 3, UVC_GET_CUR}, {EIO});
    FirmwareBytes image = image2650(0x34001);
    EXPECT_EQ(Updata(image), -1);
    EXPECT_EQ(Sends(camera.chip), 1u);
    EXPECT_EQ(camera.boot.restarts(), 0);
}

TEST_F(Update, LoaderRoadDownloadsToTheCameraThatComesBackAtItsLocation)
{
    UpdatableCamera& camera = Add(spca2650Chip(), Spca2650Flash());
    // The camera reappears on the third search.
    camera.boot.returnsAfterScans(3);
    Open();
    const size_t writesBefore = camera.chip.ispWrites().size();
    FirmwareBytes image = image2650(0x34001);
    EXPECT_EQ(Updata(image), 0);
    EXPECT_EQ(camera.chip.ispWrites()[writesBefore], (std::pair<uint16_t, uint8_t>{0x20D8, 0x5A}))
        << "the first write switches to the loader";
    EXPECT_TRUE(FlashHolds(camera, image, 0x40000));
    EXPECT_EQ(camera.boot.mode(), BootMode::Firmware) << "the camera boots the new image";
    EXPECT_EQ(schedule, 100.0f);
    // Three scans miss it: the one that renews the set and the first two searches.
    EXPECT_EQ(SecondPauses(), 1u + 2u) << "one after the switch, one after each search that missed";
    // Scans: one in Open, one renewing the set, then three searches, the last of which finds the
    // camera: 1 + 1 + 3 = 5.
    EXPECT_EQ(bed.platform.scans(), 1 + 1 + 3);
    EXPECT_EQ(progress.substr(0, 30), "DownLoad Schedule 0.172414 %\r\n");
}

TEST_F(Update, LoaderRoadGivesUpAfterThirtySearches)
{
    UpdatableCamera& camera = Add(spca2650Chip(), Spca2650Flash());
    camera.boot.neverReturns();
    Open();
    FirmwareBytes image = image2650(0x34001);
    EXPECT_EQ(Updata(image), -6);
    // Thirty missed searches give 1 + 1 + 30 scans and 31 pauses, one after the switch and one
    // after each search; nothing is printed and the camera stays in its loader.
    EXPECT_EQ(bed.platform.scans(), 1 + 1 + 30);
    EXPECT_EQ(SecondPauses(), 31u);
    EXPECT_EQ(camera.boot.mode(), BootMode::Loader);
    EXPECT_EQ(progress, "");
    // Giving up still leaves no descriptor open.
    EXPECT_TRUE(bed.platform.openDescriptors().empty());
}

TEST_F(Update, CameraThatComesBackAtAnotherLocationIsNotFound)
{
    UpdatableCamera& camera = Add(spca2650Chip(), Spca2650Flash());
    // The same chip appears at /dev/video5 under another location; the search goes by location, so
    // that node is not taken and the flash is never erased.
    bed.addLaterNode("/dev/video5", camera.chip, "usb-0000:00:14.0-9", cameraUsbAttributes(1, 9, "moved"));
    camera.boot.returnsAt("/dev/video5", 0);
    Open();
    FirmwareBytes image = image2650(0x34001);
    EXPECT_EQ(Updata(image), -6);
    EXPECT_TRUE(bed.platform.present("/dev/video5"));
    EXPECT_EQ(camera.isp.flash().erases().size(), 0u);
}

TEST_F(Update, TwinCameraDownloadsWithoutSearching)
{
    UpdatableCamera& camera = Add(spca2282Chip(), Spca2650Flash());
    camera.boot.loaderStaysOnBus();
    Open();
    FirmwareBytes image = image2650(0x34001, 0xCC330201);
    EXPECT_EQ(Updata(image), 0);
    EXPECT_EQ(bed.platform.scans(), 1) << "no search: the device point stays valid";
    // A single pause after the switch and no search, since the loader stays on the bus.
    EXPECT_EQ(SecondPauses(), 1u);
    EXPECT_TRUE(FlashHolds(camera, image, 0x40000));
    info_camera_os info;
    // The point still reports the first location after the download.
    EXPECT_EQ(Camera_Get_information_Api(point, &info), 0);
    EXPECT_STREQ(info.location, "usb-0000:00:14.0-1");
}

TEST_F(Update, RomCodeRoadSwitchesSearchesAndDownloads)
{
    UpdatableCamera& camera = Add(spca2620Chip());
    // The camera is back on the second search.
    camera.boot.returnsAfterScans(2);
    Open();
    FirmwareBytes image = image2610(40000);
    EXPECT_EQ(Updata(image), 0);
    EXPECT_EQ(camera.boot.restarts(), 2) << "into the ROM code, then into the new firmware";
    // The ROM code block sent is 64 bytes long.
    EXPECT_EQ(camera.isp.romCodeBlock().size(), 64u);
    // This chip's firmware area is 0x10000 bytes, and the 40000-byte image is padded with zeros up
    // to it.
    EXPECT_TRUE(FlashHolds(camera, image, 0x10000));
    EXPECT_EQ(camera.boot.mode(), BootMode::Firmware);
}

TEST_F(Update, RomCodeRoadGivesUpAfterTwentySearches)
{
    UpdatableCamera& camera = Add(spca2085Chip());
    camera.boot.neverReturns();
    Open();
    FirmwareBytes image = image2085(0x10000);
    EXPECT_EQ(Updata(image), -6);
    // Twenty missed searches give 1 + 1 + 20 scans and 21 pauses, and the camera is left in ROM
    // code.
    EXPECT_EQ(bed.platform.scans(), 1 + 1 + 20);
    EXPECT_EQ(SecondPauses(), 21u);
    EXPECT_EQ(camera.boot.mode(), BootMode::RomCode);
}

TEST_F(Update, RomCodeSwitchThatFailsIsReturnedWithoutSearching)
{
    UpdatableCamera& camera = Add(spca2092Chip());
    Open();
    // The switch request fails with EIO, so the update returns -3 at once, with no search and no
    // pause.
    camera.chip.faults().failNext({4, 22, UVC_SET_CUR}, {EIO});
    FirmwareBytes image = image2085(0x10000);
    EXPECT_EQ(Updata(image), -3);
    EXPECT_EQ(bed.platform.scans(), 1);
    EXPECT_EQ(SecondPauses(), 0u);
}

TEST_F(Update, OtherModelsDownloadAtOnce)
{
    // A flash read and written in 4096-byte chunks.
    UpdatableCamera& camera = Add(spca2281Chip(), en25q40aPart(), 4096);
    Open();
    FirmwareBytes image = image2088(0x10000);
    EXPECT_EQ(Updata(image), 0);
    // No switch, so no pause and no scan beyond the one in Open.
    EXPECT_EQ(SecondPauses(), 0u);
    EXPECT_EQ(bed.platform.scans(), 1);
    EXPECT_TRUE(FlashHolds(camera, image, 0x10000));
}

TEST_F(Update, OnlyTheCameraAtTheRememberedLocationIsUpdated)
{
    UpdatableCamera& first = Add(spca2650Chip(), Spca2650Flash());
    UpdatableCamera& second = Add(spca2650Chip(), Spca2650Flash());
    second.boot.returnsAfterScans(1);
    // Opens the second camera; the first must see no erase and no restart.
    Open(1);
    FirmwareBytes image = image2650(0x34001);
    EXPECT_EQ(Updata(image), 0);
    EXPECT_TRUE(FlashHolds(second, image, 0x40000));
    EXPECT_TRUE(first.isp.flash().erases().empty());
    EXPECT_EQ(first.boot.restarts(), 0);
}

}  // namespace

// The update's tests of an image, asked before anything is kept or written: each refusal has
// the status the update gives it and a text that names it, and nothing reaches the camera.
TEST_F(Update, ImageCheckNamesEachRefusalWithoutTouchingTheCamera)
{
    UpdatableCamera& camera = Add(spca2620Chip(), mx25l512Part());
    Open();
    // The noise is deterministic: byte i is (i*37+11) % 251, so byte 0 is 11 and byte 1 is 48,
    // over 100 KiB.
    std::vector<uint8_t> noise(100 * 1024);
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>((i * 37 + 11) % 251);
    const FirmwareBytes taken = image2610(0x10000);
    // One byte longer than this chip's 0x10000 firmware area.
    const FirmwareBytes tooLong = image2610(0x10001);
    const FirmwareBytes otherChip = image2085(0x10000);
    const FirmwareBytes kun = imageKun(0x10000, true);
    const struct {
        const char* name;
        std::vector<uint8_t> image;
        int32_t status;
        std::string reason;
    } cases[] = {
        {"taken", {taken.begin(), taken.end()}, 0, ""},
        {"empty", {}, -5, "the image is empty"},
        {"random bytes", noise, -5, "the image carries no firmware signature a camera takes"},
        {"KUN image", {kun.begin(), kun.end()}, -5, "the image is of the KUN kind, which the update does not take"},
        {"another chip's", {otherChip.begin(), otherChip.end()}, -5, "the image is for another chip than the camera's"},
        {"one byte longer than the flash area", {tooLong.begin(), tooLong.end()}, -5,
         "the image is longer than the camera's firmware area"},
    };
    // Each case is copied so its image can be handed to Updata, whose parameter is a non-const
    // reference; SCOPED_TRACE names the case in any failure.
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        camera.chip.trace().clear();
        // A sentinel text, so a call that leaves reason unset fails the comparison; the accepted
        // image must set it to an empty text.
        const char* reason = "not set";
        EXPECT_EQ(Camera_Check_Firmware(point, c.image.data(), static_cast<uint32_t>(c.image.size()), &reason),
                  c.status);
        // reason is compared as text against a std::string, not as a pointer.
        EXPECT_EQ(reason, c.reason);
        EXPECT_TRUE(camera.chip.trace().entries().empty()) << "the check asks the camera nothing";
        // Only refused images go on to Updata, so the accepted image is never written to the
        // camera.
        if (c.status != 0) {
            EXPECT_EQ(Updata(c.image), c.status) << "the update refuses it alike";
            EXPECT_EQ(Sends(camera.chip), 0u) << "refused before anything is sent";
        }
    }
}
