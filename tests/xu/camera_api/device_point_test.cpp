/*
 * Exercises the C interface over the global device set. It covers counting calls that rescan,
 * device points built for an index of the set, and information and strings taken from the current
 * set's records. It also covers reset, the customer access-code call, the GPIO calls and the -1 or
 * null answers to missing arguments. The fixture clears the global set before and after each test,
 * so every test begins with no set and nothing scanned. A device point can be built only after a
 * counting call has filled the set, and it is released with Camera_Device_Point_UnInit.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "camera_api.h"
#include "camera_bed.h"
#include "Extension_Unit_Class/Access_Settings.h"
#include "chip_profile.h"
#include "chip_profiles.h"
#include "customer_channel.h"
#include "isp_pins.h"

namespace {

ChipProfile Recognised()
{
    return basicChipProfile(4, {0, 0, 0, 0, 0});
}

// Every case starts and ends without the interface's device set.
class PlainInterface : public ::testing::Test {
protected:
    PlainInterface() { Camera_UnInit(); }
    ~PlainInterface() override { Camera_UnInit(); }
    void AddTwoCameras()
    {
        auto first = cameraUsbAttributes(2, 7, "FIRST");
        // "0100" is read as decimal, which gives bcdDevice 100 in the information test.
        first["bcdDevice"] = "0100";
        bed.addCamera("/dev/video0", Recognised(), "usb-0000:00:14.0-1", first);
        bed.addCamera("/dev/video2", Recognised(), "usb-0000:00:14.0-2", cameraUsbAttributes(2, 8, "SECOND"));
    }
    CameraBed bed;
};

TEST_F(PlainInterface, WithoutADeviceSetNothingIsScannedOrBuilt)
{
    AddTwoCameras();
    // Without a counting call there is no set, so reset, device points and strings by index all
    // refuse, and no scan happens.
    EXPECT_EQ(Camera_Reset(), -1);
    EXPECT_EQ(Camera_Device_Point_Init(0), nullptr);
    info_camera_String strings;
    EXPECT_EQ(Camera_Get_Camera_String(0, &strings), -1);
    EXPECT_EQ(bed.platform.scans(), 0);
    // Releasing with no set still answers 0, under both spellings.
    EXPECT_EQ(Camera_UnInit(), 0);
    EXPECT_EQ(Camera_UNInit(), 0);
}

TEST_F(PlainInterface, EveryCountingCallScansAgain)
{
    AddTwoCameras();
    int number = -1;
    EXPECT_EQ(Camera_Count(&number), 0);
    EXPECT_EQ(number, 2);
    // The argument of Camera_Init does not change the count.
    EXPECT_EQ(Camera_Init(99), 2);
    EXPECT_EQ(Camera_Poll_Camera_Count(), 2);
    // Three counting calls, three scans.
    EXPECT_EQ(bed.platform.scans(), 3);
    EXPECT_EQ(bed.platform.openDescriptors().size(), 2u) << "each scan released the one before";
    EXPECT_EQ(Camera_UnInit(), 0);
    EXPECT_TRUE(bed.platform.openDescriptors().empty());
}

TEST_F(PlainInterface, DevicePointsExistOnlyForIndexesOfTheSet)
{
    AddTwoCameras();
    ASSERT_EQ(Camera_Poll_Camera_Count(), 2);
    EXPECT_EQ(Camera_Device_Point_Init(2), nullptr);
    EXPECT_EQ(Camera_Device_Point_Init(-1), nullptr) << "a negative index is no camera";
    // INT_MIN is written as -2147483647 - 1 because 2147483648 does not fit in an int literal.
    EXPECT_EQ(Camera_Device_Point_Init(-2147483647 - 1), nullptr);
    pDevice_Point point = Camera_Device_Point_Init(1);
    ASSERT_NE(point, nullptr);
    // The point records its index; ISP_ID starts at 0, and pInfo, RES_1, RES_2 and respoint start
    // null.
    EXPECT_EQ(point->u_index, 1u);
    EXPECT_NE(point->p_device, nullptr);
    EXPECT_EQ(point->ISP_ID, 0);
    // Each function slot holds the matching exported call, so calling through the point reaches
    // the same function.
    EXPECT_EQ(point->Falsh_R, &Camera_Flash_R_Api);
    EXPECT_EQ(point->Falsh_W, &Camera_Flash_W_Api);
    EXPECT_EQ(point->pInfo, nullptr);
    EXPECT_EQ(point->Set_ISP_Reg, &Camera_Set_ISP_Reg_Api);
    EXPECT_EQ(point->Get_ISP_Reg, &Camera_Get_ISP_Reg_Api);
    EXPECT_EQ(point->Set_Sensor_Reg, &Camera_Set_Sensor_Reg_Api);
    EXPECT_EQ(point->Get_Sensor_Reg, &Camera_Get_Sensor_Reg_Api);
    EXPECT_EQ(point->Input_Gpio_Get, &Camera_Get_Input_GPIO_Api);
    EXPECT_EQ(point->Output_Gpio_set, &Camera_Set_Output_GPIO_Api);
    EXPECT_EQ(point->Input_Gpio_init, &Camera_Input_GPIO_Init_Api);
    EXPECT_EQ(point->Output_Gpio_init, &Camera_Output_GPIO_Init_Api);
    EXPECT_EQ(point->RES_1, nullptr);
    EXPECT_EQ(point->RES_2, nullptr);
    EXPECT_EQ(point->pInfoStr, &Camera_Get_Info_String_Api);
    EXPECT_EQ(point->pExid_R, &Camera_Get_ExID_Api);
    EXPECT_EQ(point->pExid_W, &Camera_Set_ExID_Api);
    EXPECT_EQ(point->respoint, nullptr);
    EXPECT_EQ(point->pCustomer, &Camera_Customer_Api);
    Camera_Device_Point_UnInit(&point);
    // Release nulls the caller's pointer, so the second release sees null.
    EXPECT_EQ(point, nullptr);
    Camera_Device_Point_UnInit(&point);
}

TEST_F(PlainInterface, InformationComesFromTheRecordOfTheCurrentSet)
{
    AddTwoCameras();
    ASSERT_EQ(Camera_Poll_Camera_Count(), 2);
    pDevice_Point point = Camera_Device_Point_Init(0);
    ASSERT_NE(point, nullptr);
    info_camera_os info;
    // Filling with 0x5A shows which bytes the call leaves untouched.
    std::memset(&info, 0x5A, sizeof info);
    ASSERT_EQ(Camera_Get_information_Api(point, &info), 0);
    EXPECT_EQ(info.vid, 0x1BCF);
    EXPECT_EQ(info.pid, 0x2C99);
    EXPECT_EQ(info.bcdDevice, 100);
    EXPECT_STREQ(info.device, "/dev/video0");
    EXPECT_EQ(info.icType, 0);
    EXPECT_EQ(info.busnum, 2u);
    EXPECT_EQ(info.devnum, 7u);
    EXPECT_STREQ(info.location, "usb-0000:00:14.0-1");
    EXPECT_EQ(static_cast<uint8_t>(info.deviceID[0]), 0x5A) << "deviceID is never filled";

    info_camera_String strings;
    std::memset(&strings, 0x5A, sizeof strings);
    ASSERT_EQ(Camera_Get_Info_String_Api(point, &strings), 0);
    EXPECT_STREQ(strings.iManufacturer, "Korvell");
    EXPECT_STREQ(strings.iProduct, "Korvell Stereo Camera");
    EXPECT_STREQ(strings.iSerialNumber, "FIRST");
    EXPECT_EQ(strings.iSerialNumber[259], 0) << "the fields are cleared first";
    // Strings can be read by index without a device point; this reads the second camera.
    ASSERT_EQ(Camera_Get_Camera_String(1, &strings), 0);
    EXPECT_STREQ(strings.iSerialNumber, "SECOND");
    Camera_Device_Point_UnInit(&point);
}

TEST_F(PlainInterface, InformationWithoutARecordIsAllZero)
{
    AddTwoCameras();
    ASSERT_EQ(Camera_Poll_Camera_Count(), 2);
    pDevice_Point point = Camera_Device_Point_Init(1);
    ASSERT_NE(point, nullptr);
    // The point outlives the set, so its index then finds no record.
    Camera_UnInit();
    info_camera_os info;
    std::memset(&info, 0x5A, sizeof info);
    // The call still answers 0, with every field zeroed.
    EXPECT_EQ(Camera_Get_information_Api(point, &info), 0);
    EXPECT_EQ(info.vid, 0);
    EXPECT_EQ(info.busnum, 0u);
    EXPECT_STREQ(info.device, "");
    EXPECT_STREQ(info.location, "");
    Camera_Device_Point_UnInit(&point);
}

TEST_F(PlainInterface, ResetReachesEveryCameraAndReleasesTheSet)
{
    AddTwoCameras();
    ASSERT_EQ(Camera_Poll_Camera_Count(), 2);
    // Returns the number of cameras reached.
    EXPECT_EQ(Camera_Reset(), 2);
    EXPECT_TRUE(bed.platform.openDescriptors().empty());
    EXPECT_EQ(Camera_Device_Point_Init(0), nullptr) << "the set is gone";
    // The set is gone, so a second reset refuses with -1.
    EXPECT_EQ(Camera_Reset(), -1);
}

TEST_F(PlainInterface, CustomerCallAlwaysSendsTheAccessCodeCommand)
{
    // A camera whose identification enables the access-code command, answering on unit 3.
    ChipModel& chip = bed.addCamera("/dev/video0", spca2620Chip({0xFF00, 0x4A00, 0xFF00, 0x7F80, 0xFF00}), "usb-1",
                                    cameraUsbAttributes(1, 4, "A"));
    // The code the responder accepts and the acknowledgement it sends both come from the current
    // access settings.
    const Access_Settings& settings = Current_Access_Settings();
    std::vector<uint8_t> code(settings.read_code.begin(), settings.read_code.end());
    chip.customer(3, 3).setResponder(
        accessCodeResponder(code, {settings.acknowledgement.begin(), settings.acknowledgement.end()}));
    ASSERT_EQ(Camera_Poll_Camera_Count(), 1);
    pDevice_Point point = Camera_Device_Point_Init(0);
    ASSERT_NE(point, nullptr);
    // Any type value, 0x8000 here and 0 through the point below, sends the same command.
    EXPECT_NE(Camera_Customer_Api(point, 0x8000, code.data(), 16), nullptr) << "the type is not looked at";
    EXPECT_NE(point->pCustomer(point, 0, code.data(), 16), nullptr);
    // Flipping the bits of the first byte gives a code the responder refuses.
    code[0] ^= 0xFF;
    EXPECT_EQ(Camera_Customer_Api(point, 0xF005, code.data(), 16), nullptr) << "a code the camera does not take";
    Camera_Device_Point_UnInit(&point);
}

TEST_F(PlainInterface, GpioCallsReachTheirPinAndAnIdBeyond32BitsStaysOnTheHighDrivePin)
{
    ChipModel& chip = bed.addCamera("/dev/video0", spca2620Chip(), "usb-1", cameraUsbAttributes(1, 4, "A"));
    ASSERT_EQ(Camera_Poll_Camera_Count(), 1);
    pDevice_Point point = Camera_Device_Point_Init(0);
    ASSERT_NE(point, nullptr);
    ASSERT_EQ(Camera_Output_GPIO_Init_Api(point, 3), 0);
    ASSERT_EQ(Camera_Set_Output_GPIO_Api(point, 3, 1), 0);
    EXPECT_TRUE(pinIsOutput(chip, 3));
    EXPECT_TRUE(pinOutputHigh(chip, 3));
    // Pin 3 of the emulated chip is driven high from outside, so the input read gives 1.
    setPinInput(chip, 3, true);
    BYTE level = 0;
    ASSERT_EQ(Camera_Get_Input_GPIO_Api(point, 3, &level), 0);
    EXPECT_EQ(level, 1);

    // Truncated to 32 bits this id would be pin 3.
    const ULONG beyond = (ULONG{1} << 32) | 3u;
    // The id needs a ULONG wider than 32 bits, and both init and set reach pin 256 of the emulated
    // chip.
    ASSERT_EQ(point->Output_Gpio_init(point, beyond), 0);
    ASSERT_EQ(point->Output_Gpio_set(point, beyond, 1), 0);
    EXPECT_TRUE(pinIsOutput(chip, 256));
    EXPECT_TRUE(pinOutputHigh(chip, 256));
    ASSERT_EQ(point->Output_Gpio_set(point, beyond, 0), 0);
    EXPECT_FALSE(pinOutputHigh(chip, 256));
    EXPECT_TRUE(pinOutputHigh(chip, 3)) << "pin 3 keeps its level";
    ASSERT_EQ(point->Input_Gpio_init(point, beyond), 0);
    // Switching the wide id to input affects pin 256 only; pin 3 stays an output.
    EXPECT_FALSE(pinIsOutput(chip, 256));
    EXPECT_TRUE(pinIsOutput(chip, 3));
    setPinInput(chip, 256, false);
    level = 7;
    // level starts at 7, so reading 0 shows that the call wrote it.
    ASSERT_EQ(point->Input_Gpio_Get(point, beyond, &level), 0);
    EXPECT_EQ(level, 0);
    Camera_Device_Point_UnInit(&point);
}

TEST_F(PlainInterface, ANullDevicePointOrRecordAnswersTheErrorCode)
{
    AddTwoCameras();
    ASSERT_EQ(Camera_Poll_Camera_Count(), 2);
    BYTE byte = 0;
    WORD word = 0;
    BYTE buffer[16] = {};
    float schedule = 0.0f;
    const int32_t results[] = {
        Camera_Set_ISP_Reg_Api(nullptr, 0x2000, 1),
        Camera_Get_ISP_Reg_Api(nullptr, 0x2000, &byte),
        Camera_Set_Sensor_Reg_Api(nullptr, 0, 0, 1),
        Camera_Get_Sensor_Reg_Api(nullptr, 0, 0, &word),
        Camera_Flash_R_Api(nullptr, 0, buffer),
        Camera_Flash_W_Api(nullptr, 0, buffer),
        Camera_Get_ExID_Api(nullptr, buffer),
        Camera_Set_ExID_Api(nullptr, buffer),
        Camera_Output_GPIO_Init_Api(nullptr, 0),
        Camera_Input_GPIO_Init_Api(nullptr, 0),
        Camera_Set_Output_GPIO_Api(nullptr, 0, 1),
        Camera_Get_Input_GPIO_Api(nullptr, 0, &byte),
        Camera_Get_information_Api(nullptr, nullptr),
        Camera_Get_Info_String_Api(nullptr, nullptr),
        Camera_Updata(nullptr, buffer, sizeof buffer, &schedule),
    };
    // The index in the failure message names the failing call.
    for (size_t i = 0; i < sizeof results / sizeof results[0]; ++i)
        EXPECT_EQ(results[i], -1) << "call " << i;
    EXPECT_EQ(Camera_Customer_Api(nullptr, 0xF005, buffer, 16), nullptr);
    // A null strings pointer is refused even though the set is filled.
    EXPECT_EQ(Camera_Get_Camera_String(0, nullptr), -1);

    pDevice_Point point = Camera_Device_Point_Init(0);
    ASSERT_NE(point, nullptr);
    // A valid point with a null output pointer still answers -1.
    EXPECT_EQ(Camera_Get_information_Api(point, nullptr), -1);
    EXPECT_EQ(Camera_Get_Info_String_Api(point, nullptr), -1);
    Camera_Device_Point_UnInit(&point);
    // A null address of a point is accepted as well.
    Camera_Device_Point_UnInit(nullptr);
}

}  // namespace
