/*
 * Exercises the camera set that scans video nodes, keeps those whose chip answers a probe and
 * opens one descriptor per kept camera. The set is reached both through the CameraDevice members
 * and through the handle functions that wrap them. Each test fills an emulated platform, the
 * CameraBed, and then checks which nodes were kept, their order and records, and which descriptors
 * stay open. A set must be filled by Init before its entries are read, and releasing it by UNInit
 * or by deletion closes its descriptors. The last two tests check that null handles and a null
 * protocol object answer without acting.
 */
#include <gtest/gtest.h>

#include <fcntl.h>

#include <string>

#include "Extension_Unit_Integrate/CameraDevice.h"
#include "Extension_Unit_Integrate/Protocol_Forwarding.h"
#include "camera_bed.h"
#include "chip_profile.h"

namespace {

// A chip the probes recognise (0x20FF reads 0x00 on unit 4).
ChipProfile Recognised()
{
    return basicChipProfile(4, {0, 0, 0, 0, 0});
}

// A chip no probe answers.
ChipProfile Unrecognised()
{
    ChipProfile profile = basicChipProfile(4, {0, 0, 0, 0, 0});
    // Changing only the probed register from 0x00 to 0x33 makes every probe miss, while the node
    // still looks like a camera.
    profile.ispRegisters = {{0x20FF, 0x33}};
    return profile;
}

class DeviceSet : public ::testing::Test {
protected:
    // A new bed for each test, so nodes and open descriptors do not carry over between tests.
    CameraBed bed;
};

TEST_F(DeviceSet, TwoCamerasGiveTwoEntriesInScanOrderEachWithItsOwnOpenDescriptor)
{
    bed.addCamera("/dev/video0", Recognised(), "usb-0000:00:14.0-1", cameraUsbAttributes(1, 4, "A1"));
    bed.addCamera("/dev/video2", Recognised(), "usb-0000:00:14.0-2", cameraUsbAttributes(1, 5, "B2"));
    // The handle is untyped; every handle function below takes it exactly as returned here.
    PVOID set = CreatCameraASS();
    ASSERT_EQ(GetCameraASSDeviceInit(set), 2);
    EXPECT_EQ(CameraASSSize(set), 2);
    EXPECT_STREQ(GetCameraASSDeviceInfo(set, 0).device, "/dev/video0");
    EXPECT_STREQ(GetCameraASSDeviceInfo(set, 1).device, "/dev/video2");
    EXPECT_STREQ(GetCameraASSDeviceInfo(set, 1).iSerialNumber, "B2");
    EXPECT_NE(GetCameraASSEXUnit(set, 0), nullptr);
    EXPECT_NE(GetCameraASSEXUnit(set, 0), GetCameraASSEXUnit(set, 1));
    // One descriptor per kept camera, each opened read-write and non-blocking.
    EXPECT_EQ(bed.platform.openDescriptors().size(), 2u);
    for (int flags : bed.platform.openFlags())
        EXPECT_EQ(flags, O_RDWR | O_NONBLOCK);
    DelCameraASS(set);
    EXPECT_TRUE(bed.platform.openDescriptors().empty()) << "deleting the set closes its descriptors";
}

TEST_F(DeviceSet, RefillReleasesTheOldCamerasBeforeScanningAgain)
{
    bed.addCamera("/dev/video0", Recognised(), "usb-1", cameraUsbAttributes(1, 4, "A1"));
    bed.addCamera("/dev/video2", Recognised(), "usb-2", cameraUsbAttributes(1, 5, "B2"));
    CameraDevice set;
    ASSERT_EQ(set.Init(), 2);
    // Copied by value so it can still be compared after the second fill changes the platform's
    // descriptors.
    const auto first = bed.platform.openDescriptors();
    ASSERT_EQ(set.Init(), 2);
    const auto second = bed.platform.openDescriptors();
    EXPECT_EQ(second.size(), 2u) << "the first fill's descriptors are closed";
    // No descriptor of the first fill survives into the second.
    for (int fd : first)
        EXPECT_EQ(second.count(fd), 0u);
    // UNInit empties the set; Size then reports 0 and every descriptor is closed.
    set.UNInit();
    EXPECT_EQ(set.Size(), 0);
    EXPECT_TRUE(bed.platform.openDescriptors().empty());
}

TEST_F(DeviceSet, NodesThatAreNotSupportedCamerasAreLeftOutAndClosed)
{
    bed.addCamera("/dev/video0", Recognised(), "usb-1", cameraUsbAttributes(1, 4, "A1"));
    // Of the six nodes only /dev/video0 is kept: the metadata node is asked but not kept, the
    // foreign node gets no request, /dev/video6 answers no probe, /dev/video8 cannot be opened and
    // /dev/video9 gives no capability answer.
    ChipModel& metadata = bed.addMetadataNode("/dev/video1", "usb-1");
    ChipModel& foreign = bed.addForeignNode("/dev/video4", "bcm2835-codec");
    bed.addCamera("/dev/video6", Unrecognised(), "usb-3", cameraUsbAttributes(1, 6, "C3"));
    EmulatedNode closed;
    closed.devnode = "/dev/video8";
    closed.opens = false;
    bed.platform.addNode(closed);
    EmulatedNode silent;
    silent.devnode = "/dev/video9";
    silent.answersQuerycap = false;
    bed.platform.addNode(silent);

    CameraDevice set;
    EXPECT_EQ(set.Init(), 1);
    EXPECT_STREQ(set.GetDeviceInfo(0).device, "/dev/video0");
    // Only the kept camera's descriptor remains, so every node that was opened and rejected was
    // closed again.
    EXPECT_EQ(bed.platform.openDescriptors().size(), 1u);
    EXPECT_EQ(foreign.trace().size(), 0u) << "another driver's node gets no vendor request";
    EXPECT_GT(metadata.trace().size(), 0u) << "the metadata node is uvcvideo's and is asked";
}

TEST_F(DeviceSet, CameraWithoutUsbParentIsKeptWithZeroUsbFields)
{
    EmulatedNode node;
    node.devnode = "/dev/video3";
    ChipModel chip(Recognised());
    node.chip = &chip;
    node.busInfo = "platform:csi";
    // A node without a USB parent is still kept when its chip answers; its location then comes
    // from the bus info.
    node.hasUsbParent = false;
    bed.platform.addNode(node);
    CameraDevice set;
    ASSERT_EQ(set.Init(), 1);
    const v4l2_dev_sys_data_t record = set.GetDeviceInfo(0);
    EXPECT_STREQ(record.device, "/dev/video3");
    EXPECT_STREQ(record.location, "platform:csi");
    EXPECT_EQ(record.valid, 1);
    // Every USB-derived number stays zero and every string stays empty, while valid is still 1.
    EXPECT_EQ(record.vendor, 0u);
    EXPECT_EQ(record.product, 0u);
    EXPECT_EQ(record.busnum, 0u);
    EXPECT_EQ(record.devnum, 0u);
    EXPECT_EQ(record.Vid, 0);
    EXPECT_EQ(record.Bcd, 0);
    EXPECT_STREQ(record.iManufacturer, "");
    // Device_Path is empty here, whereas a camera with a USB parent gets its node path.
    EXPECT_STREQ(record.Device_Path, "");
}

TEST_F(DeviceSet, EnumerationThatCannotStartGivesAnEmptySet)
{
    bed.addCamera("/dev/video0", Recognised(), "usb-1", cameraUsbAttributes(1, 4, "A1"));
    bed.platform.setEnumerationAvailable(false);
    CameraDevice set;
    // With no enumeration the set is empty, and lookups at index 0 give null and a zeroed record
    // instead of failing.
    EXPECT_EQ(set.Init(), 0);
    EXPECT_EQ(set.GetEXUnit(0), nullptr);
    EXPECT_STREQ(set.GetDeviceInfo(0).device, "");
}

TEST_F(DeviceSet, IndexAtTheSizeGivesNullAndAZeroRecordThroughTheHandle)
{
    bed.addCamera("/dev/video0", Recognised(), "usb-1", cameraUsbAttributes(1, 4, "A1"));
    PVOID set = CreatCameraASS();
    ASSERT_EQ(GetCameraASSDeviceInit(set), 1);
    // The handle functions check the index against the size, so index 1 in a set of one gives null
    // and a record with valid 0.
    EXPECT_EQ(GetCameraASSEXUnit(set, 1), nullptr);
    const v4l2_dev_sys_data_t record = GetCameraASSDeviceInfo(set, 1);
    EXPECT_STREQ(record.device, "");
    EXPECT_EQ(record.valid, 0);
    // The member operations index as the list does: beyond the end is the first camera.
    auto* device = static_cast<CameraDevice*>(set);
    EXPECT_EQ(device->GetEXUnit(1), device->GetEXUnit(0));
    EXPECT_STREQ(device->GetDeviceInfo(7).device, "/dev/video0");
    // GetCameraASSDeviceUNInit empties the set but keeps the handle, which DelCameraASS must still
    // free.
    GetCameraASSDeviceUNInit(set);
    EXPECT_EQ(CameraASSSize(set), 0);
    DelCameraASS(set);
}

TEST(DeviceSetHandle, NullHandlesAreAnswered)
{
    // Each handle function checks for null first: counts answer -1, lookups give null or an empty
    // record, and the release calls do nothing.
    EXPECT_EQ(CameraASSSize(nullptr), -1);
    EXPECT_EQ(GetCameraASSDeviceInit(nullptr), -1);
    EXPECT_EQ(GetCameraASSEXUnit(nullptr, 0), nullptr);
    EXPECT_STREQ(GetCameraASSDeviceInfo(nullptr, 0).device, "");
    GetCameraASSDeviceUNInit(nullptr);
    DelCameraASS(nullptr);
}

TEST(ProtocolForwarding, NullObjectAnswersWithoutDoingAnything)
{
    uint8_t byte = 0x5A;
    uint16_t word = 0x1234;
    uint8_t buffer[16] = {};
    float schedule = 3.0f;
    const int32_t results[] = {
        Read_ISP_Register(nullptr, 0x20FF, &byte),     Write_ISP_Register(nullptr, 0x20FF, 1),
        Read_Sensor_Register(nullptr, 0, &word),       Write_Sensor_Register(nullptr, 0, 1),
        Read_ISP_Mem_Piece(nullptr, 0, buffer),        Write_ISP_Mem_Piece(nullptr, 0, buffer),
        Set_Rom_Code(nullptr, buffer, 16),             Download_Firmware(nullptr, buffer, 16, &schedule),
        reset(nullptr),                                Read_Exid(nullptr, buffer),
        Write_Exid(nullptr, buffer),                   Read_Flash_Piece(nullptr, 0, buffer),
        Read_Flash_type(nullptr),                      Write_Flash_Piece(nullptr, 0, buffer),
        Output_GPIO_Init_Api(nullptr, 0),              Input_GPIO_Init_Api(nullptr, 0),
        Set_Output_GPIO_Api(nullptr, 0, 1),            Get_Input_GPIO_Api(nullptr, 0, &byte),
    };
    // A null protocol object gives -1 from every forwarded operation, whereas the placeholder
    // protocol itself answers -7.
    for (int32_t result : results)
        EXPECT_EQ(result, -1);
    EXPECT_STREQ(This_is(nullptr), "");
    EXPECT_EQ(KAVR_Customer_Protocol(nullptr, 0xF005, buffer, 16), nullptr);
    EXPECT_EQ(Get_Customer(nullptr), 0u);
    // The output arguments keep their starting values, so nothing was written.
    EXPECT_EQ(byte, 0x5A);
    EXPECT_EQ(word, 0x1234);
    EXPECT_EQ(schedule, 3.0f);
}

}  // namespace
