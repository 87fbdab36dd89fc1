/*
 * Checks the record that a camera scan fills for each kept node, from the node's capability answer
 * and the attributes of its USB parent. It covers how numbers are parsed and how long strings are
 * cut. It also covers the older enumeration, Usb_Video_Dev_Enum, which lists nodes without probing
 * chips, and the indexing rule of List_Container.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Extension_Unit_Integrate/CameraDevice.h"
#include "Linux_V4L2_Enum/V4L2_Device_Enum.h"
#include "camera_bed.h"
#include "chip_profile.h"

namespace {

class DeviceRecord : public ::testing::Test {
protected:
    // Scans a bed holding one recognised camera with these USB attributes.
    v4l2_dev_sys_data_t Scan(std::map<std::string, std::string> attributes, const std::string& busInfo = "usb-1")
    {
        // Adds one recognised camera at /dev/video0 and expects the set to keep exactly that
        // camera; each test calls this once, since the fixture is rebuilt for every test.
        bed.addCamera("/dev/video0", basicChipProfile(4, {0, 0, 0, 0, 0}), busInfo, std::move(attributes));
        EXPECT_EQ(set.Init(), 1);
        return set.GetDeviceInfo(0);
    }
    CameraBed bed;
    CameraDevice set;
};

TEST_F(DeviceRecord, FieldsComeFromTheCapabilityAndTheUsbParent)
{
    const v4l2_dev_sys_data_t record = Scan(cameraUsbAttributes(3, 17, "SN0042"), "usb-0000:00:14.0-3");
    EXPECT_STREQ(record.device, "/dev/video0");
    EXPECT_STREQ(record.name, "Korvell Stereo Camera");
    EXPECT_STREQ(record.driver, "uvcvideo");
    EXPECT_STREQ(record.location, "usb-0000:00:14.0-3");
    EXPECT_EQ(record.vendor, 0x1BCFu) << "idVendor is hexadecimal";
    EXPECT_EQ(record.product, 0x2C99u);
    EXPECT_EQ(record.Vid, 0x1BCF);
    EXPECT_EQ(record.Pid, 0x2C99);
    EXPECT_EQ(record.valid, 1);
    EXPECT_EQ(record.current, 0);
    EXPECT_EQ(record.busnum, 3u) << "busnum is decimal";
    EXPECT_EQ(record.devnum, 17u);
    EXPECT_EQ(record.Bcd, 102) << "bcdDevice \"0102\" is read as the decimal number 102";
    EXPECT_STREQ(record.iManufacturer, "Korvell");
    EXPECT_STREQ(record.iProduct, "Korvell Stereo Camera");
    EXPECT_STREQ(record.iSerialNumber, "SN0042");
    EXPECT_STREQ(record.Device_Path, "/dev/video0");
}

TEST_F(DeviceRecord, DecimalReadingOfTheReleaseNumber)
{
    auto attributes = cameraUsbAttributes(1, 2, "x");
    // Read as decimal, "0100" gives 100, not 0x100.
    attributes["bcdDevice"] = "0100";
    EXPECT_EQ(Scan(attributes).Bcd, 100);
}

TEST_F(DeviceRecord, BusAndDeviceNumbersAreDecimalEvenWithLeadingZeros)
{
    auto attributes = cameraUsbAttributes(1, 2, "x");
    // Decimal reading turns "010" into 10 and "0127" into 127, where an octal reading would give 8
    // and 87.
    attributes["busnum"] = "010";
    attributes["devnum"] = "0127";
    const v4l2_dev_sys_data_t record = Scan(attributes);
    EXPECT_EQ(record.busnum, 10u);
    EXPECT_EQ(record.devnum, 127u);
}

TEST_F(DeviceRecord, LongTextsAreCutTo255Characters)
{
    // The fields hold 255 characters plus the terminator: the 300-character serial and the
    // 256-character manufacturer both end up 255 long.
    auto attributes = cameraUsbAttributes(1, 2, std::string(300, 's'));
    attributes["manufacturer"] = std::string(256, 'm');
    const v4l2_dev_sys_data_t record = Scan(attributes);
    EXPECT_EQ(std::string(record.iManufacturer), std::string(255, 'm'));
    EXPECT_EQ(std::string(record.iSerialNumber), std::string(255, 's'));
}

TEST_F(DeviceRecord, AbsentStringAttributesLeaveEmptyFields)
{
    auto attributes = cameraUsbAttributes(1, 2, "x");
    attributes.erase("manufacturer");
    attributes.erase("serial");
    const v4l2_dev_sys_data_t record = Scan(attributes);
    EXPECT_STREQ(record.iManufacturer, "");
    EXPECT_STREQ(record.iSerialNumber, "");
    // The product string is still filled, so only the removed attributes are empty.
    EXPECT_STREQ(record.iProduct, "Korvell Stereo Camera");
}

TEST(OlderScan, ListsEveryNodeThatAnswersWithoutAskingAChipAndClosesIt)
{
    CameraBed bed;
    ChipModel& camera =
        bed.addCamera("/dev/video0", basicChipProfile(4, {0, 0, 0, 0, 0}), "usb-1", cameraUsbAttributes(1, 2, "A"));
    bed.addForeignNode("/dev/video4", "vivid");
    EmulatedNode silent;
    silent.devnode = "/dev/video9";
    silent.answersQuerycap = false;
    bed.platform.addNode(silent);
    // The list counts the camera and the foreign node but not the node that gives no capability
    // answer; the camera's chip gets no request and every descriptor is closed again.
    v4l2_device_list_t* list = Usb_Video_Dev_Enum();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->num_devices, 2u);
    EXPECT_STREQ(list->list_devices[0].device, "/dev/video0");
    EXPECT_STREQ(list->list_devices[1].driver, "vivid");
    EXPECT_EQ(camera.trace().size(), 0u);
    EXPECT_TRUE(bed.platform.openDescriptors().empty());
    // The caller owns both allocations and frees the array before the list that points to it.
    std::free(list->list_devices);
    std::free(list);
}

TEST(OlderScan, EnumerationThatCannotStartGivesNull)
{
    CameraBed bed;
    bed.platform.setEnumerationAvailable(false);
    EXPECT_EQ(Usb_Video_Dev_Enum(), nullptr);
}

TEST(ListContainerIndexing, IndexBeyondTheEndGivesTheFirstElement)
{
    List_Container<int> list;
    list.push_back(7);
    list.push_back(8);
    EXPECT_EQ(list[1], 8);
    // Index 2 in a list of two wraps to the first element, and so does the largest 32-bit index.
    EXPECT_EQ(list[2], 7);
    EXPECT_EQ(list[0xFFFFFFFFu], 7);
}

}  // namespace
