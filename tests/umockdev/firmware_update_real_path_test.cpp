/*
 * Tests firmware updates through Camera_Updata on umockdev-emulated cameras that drop out of sysfs
 * when they restart and must be found again by enumerating. Each test adds BusCamera models to one
 * bus, scripts how each camera's boot returns, opens a device point by index and runs the update
 * with its output captured. It then checks the result code, the flash contents, the scan count or
 * the erase list, reading model state only while holding bus.lockModels(). Camera_UnInit runs
 * before and after every test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "bus_camera.h"
#include "camera_api.h"
#include "chip_profiles.h"
#include "firmware_images.h"
#include "flash_behind_isp.h"
#include "model_platform.h"
#include "output_capture.h"
#include "camera_bed.h"
#include "umockdev_bus.h"

namespace {

// Every road of the update through the real libudev: the camera leaves sysfs when it
// restarts and the library finds it again by enumerating.
class RealUpdate : public ::testing::Test {
protected:
    RealUpdate() { Camera_UnInit(); }
    ~RealUpdate() override
    {
        // The device point is released before the library is uninitialised.
        Camera_Device_Point_UnInit(&point);
        Camera_UnInit();
    }
    BusCamera& Add(const ChipProfile& profile, int number, int port, FlashPart part = en25q40aPart())
    {
        cameras.push_back(std::make_unique<BusCamera>(bus, profile, number, port, std::move(part)));
        return *cameras.back();
    }
    void Open(int index = 0)
    {
        int number = 0;
        Camera_Count(&number);
        // The library must count exactly the cameras added; a failed ASSERT here leaves only this
        // helper, so the test goes on with point still null.
        ASSERT_EQ(number, static_cast<int>(cameras.size()));
        point = Camera_Device_Point_Init(index);
        ASSERT_NE(point, nullptr);
    }
    int32_t Updata(FirmwareBytes& image)
    {
        OutputCapture output;
        const int32_t result = Camera_Updata(point, image.data(), static_cast<uint32_t>(image.size()), &schedule);
        output.finish();
        return result;
    }
    bool FlashHolds(BusCamera& camera, const FirmwareBytes& image, uint32_t area)
    {
        auto hold = bus.lockModels();
        // The image is padded with zeros up to the area, so the flash past the image must read
        // zero as well, e.g. a 0x34001-byte image checked against 0x40000 bytes.
        FirmwareBytes padded = image;
        padded.resize(area, 0);
        return std::equal(padded.begin(), padded.end(), camera.isp.flash().bytes().begin());
    }

    UmockdevBus bus;
    // Members are built in declaration order, so the bus exists before its platform is installed
    // and outlives it on teardown.
    ScopedPlatform installed{bus.platform()};
    std::vector<std::unique_ptr<BusCamera>> cameras;
    pDevice_Point point = nullptr;
    float schedule = 0.0f;
};

TEST_F(RealUpdate, LoaderRoadFindsTheCameraBackAtItsLocation)
{
    BusCamera& camera = Add(spca2650Chip(), 0, 1);
    camera.boot.returnsAfterScans(2);
    Open();
    FirmwareBytes image = image2650(0x34001);
    EXPECT_EQ(Updata(image), 0);
    EXPECT_TRUE(FlashHolds(camera, image, 0x40000));
    EXPECT_EQ(schedule, 100.0f);
    auto hold = bus.lockModels();
    EXPECT_EQ(camera.boot.mode(), BootMode::Firmware);
}

TEST_F(RealUpdate, LoaderRoadGivesUpWhenTheCameraNeverComesBack)
{
    BusCamera& camera = Add(spca2650Chip(), 0, 1);
    camera.boot.neverReturns();
    Open();
    FirmwareBytes image = image2650(0x34001);
    EXPECT_EQ(Updata(image), -6);
    EXPECT_EQ(bus.scans(), 1 + 1 + 30);
    EXPECT_FALSE(bus.inSysfs("/dev/video0"));
}

TEST_F(RealUpdate, CameraBackOnAnotherPortIsNotTakenForIt)
{
    BusCamera& camera = Add(spca2650Chip(), 0, 1);
    // A second node with the same chip sits absent on port 1-7; the camera comes back there as
    // /dev/video6 instead of at its own location, so the update must fail and leave the flash
    // unerased.
    BusNode moved;
    moved.nodeNumber = 6;
    moved.chip = &camera.chip;
    moved.usbPort = "1-7";
    moved.busInfo = "usb-0000:00:14.0-7";
    moved.usbAttributes = cameraUsbAttributes(1, 11, "RC0");
    bus.addAbsent(moved);
    camera.boot.returnsAt("/dev/video6", 0);
    Open();
    FirmwareBytes image = image2650(0x34001);
    EXPECT_EQ(Updata(image), -6);
    EXPECT_TRUE(bus.inSysfs("/dev/video6"));
    auto hold = bus.lockModels();
    EXPECT_TRUE(camera.isp.flash().erases().empty());
}

TEST_F(RealUpdate, RomCodeRoadFindsTheCameraBackAndDownloads)
{
    BusCamera& camera = Add(spca2620Chip(), 0, 1, mx25l512Part());
    camera.boot.returnsAfterScans(1);
    Open();
    FirmwareBytes image = image2610(0x10000);
    EXPECT_EQ(Updata(image), 0);
    EXPECT_TRUE(FlashHolds(camera, image, 0x10000));
    auto hold = bus.lockModels();
    EXPECT_EQ(camera.boot.restarts(), 2);
}

TEST_F(RealUpdate, TwinCameraIsUpdatedWithoutLeavingTheSet)
{
    BusCamera& camera = Add(spca2282Chip(), 0, 1);
    {
        auto hold = bus.lockModels();
        // Changing the model's boot behaviour needs the model lock, just as reading it does.
        camera.boot.loaderStaysOnBus();
    }
    Open();
    FirmwareBytes image = image2650(0x34001);
    EXPECT_EQ(Updata(image), 0);
    // A single scan means the update never had to enumerate again.
    EXPECT_EQ(bus.scans(), 1);
    EXPECT_TRUE(FlashHolds(camera, image, 0x40000));
}

TEST_F(RealUpdate, SecondOfTwoCamerasIsUpdatedAtItsLocation)
{
    BusCamera& first = Add(spca2650Chip(), 0, 1);
    BusCamera& second = Add(spca2650Chip(), 2, 2);
    second.boot.returnsAfterScans(0);
    Open(1);
    info_camera_os info;
    Camera_Get_information_Api(point, &info);
    // Index 1 must be the camera on port 2, so the update goes to the second camera and the first
    // stays unerased.
    ASSERT_STREQ(info.location, "usb-0000:00:14.0-2") << "libudev lists the cameras in port order";
    FirmwareBytes image = image2650(0x34001);
    EXPECT_EQ(Updata(image), 0);
    EXPECT_TRUE(FlashHolds(second, image, 0x40000));
    auto hold = bus.lockModels();
    EXPECT_TRUE(first.isp.flash().erases().empty());
}

}  // namespace
