/*
 * Drives the extension-unit library through the real system platform (libc and libudev) against
 * two emulated UVC cameras, checking enumeration, the capability query, register reads, retries on
 * driver errors, refusal of a wrong size and an access-code exchange. The fixture builds both
 * cameras before each test. openNode binds an ExtUnit to /dev/video0, and the destructor closes
 * that descriptor only if it was opened. Chip models are changed, and their query traces read,
 * only while a hold from lockModels is alive. Each test then checks the trace the chip recorded to
 * see which queries reached it.
 */
#include <gtest/gtest.h>

#include <fcntl.h>

#include <cerrno>
#include <cstring>

#include <linux/usb/video.h>
#include <linux/videodev2.h>

#include "Extension_Unit/ExtUnit.h"
#include "Extension_Unit_Class/Access_Settings.h"
#include "Extension_Unit_Class/KAVR_Extension_Unit_Oper.h"
#include "Extension_Unit/XU_Platform.h"
#include "chip_profile.h"
#include "chip_profiles.h"
#include "isp_register_read.h"
#include "output_capture.h"
#include "umockdev_camera.h"

namespace {

// The library's real platform (libc and the real libudev) against the emulated machine.
class RealPath : public ::testing::Test {
protected:
    RealPath() : chip(spca2620Chip()), second(basicChipProfile(3, {}))
    {
        UmockdevCameraSetup first;
        first.nodeNumber = 0;
        first.chip = &chip;
        first.frames = sideBySideTestPattern();
        // The second camera starts as a copy of the first, so it differs only in the fields set
        // below; this lets the enumeration test tell the two apart by node, card, a missing serial
        // and bcdDevice.
        UmockdevCameraSetup other = first;
        other.nodeNumber = 1;
        other.chip = &second;
        other.card = "Other Camera";
        other.usbAttributes.erase("serial");
        other.usbAttributes["bcdDevice"] = "0100";
        camera = std::make_unique<UmockdevCamera>(std::vector<UmockdevCameraSetup>{first, other});
    }
    ~RealPath() override
    {
        if (fd >= 0)
            XU_Current_Platform().Close(fd);
    }
    void openNode()
    {
        fd = XU_Current_Platform().Open("/dev/video0", O_RDWR | O_NONBLOCK);
        ASSERT_GE(fd, 0) << strerror(errno);
        // Every unit query made through this object goes to unit 4 on the node just opened.
        unit.set_V4L2(fd, 4);
    }

    ChipModel chip;
    ChipModel second;
    std::unique_ptr<UmockdevCamera> camera;
    int fd = -1;
    ExtUnit unit;
    static constexpr XU_Request_Templates templates = XU_Make_Request_Templates(4, 1024);
};

TEST_F(RealPath, RealLibudevListsEveryCameraWithItsUsbAttributesInOrder)
{
    std::vector<XU_Video_Node> nodes;
    ASSERT_TRUE(XU_Current_Platform().Enumerate_Video_Nodes(nodes));
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0].devnode, "/dev/video0");
    ASSERT_TRUE(nodes[0].has_usb_parent);
    // Every attribute the library reads, as the USB device carries it ("devpath" is not one).
    std::map<std::string, std::string> expected = UmockdevCameraSetup::defaultUsbAttributes();
    // Only the first camera keeps the default attributes, so its whole map must equal the defaults
    // without devpath.
    expected.erase("devpath");
    EXPECT_EQ(nodes[0].usb_attributes, expected);
    EXPECT_EQ(nodes[1].devnode, "/dev/video1");
    EXPECT_EQ(nodes[1].usb_attributes.count("serial"), 0u) << "an absent attribute stays absent";
    EXPECT_EQ(nodes[1].usb_attributes.at("bcdDevice"), "0100");
}

TEST_F(RealPath, NodeAnswersTheCapabilityQueryAsUvcvideo)
{
    openNode();
    v4l2_capability capability{};
    ASSERT_EQ(XU_Current_Platform().Ioctl(fd, VIDIOC_QUERYCAP, &capability), 0) << strerror(errno);
    EXPECT_STREQ(reinterpret_cast<const char*>(capability.card), "Korvell Stereo Camera");
    EXPECT_STREQ(reinterpret_cast<const char*>(capability.driver), "uvcvideo");
    EXPECT_STREQ(reinterpret_cast<const char*>(capability.bus_info), "usb-0000:00:14.0-1");
    EXPECT_NE(capability.device_caps & V4L2_CAP_VIDEO_CAPTURE, 0u);
}

TEST_F(RealPath, RegisterReadTravelsAsTwoTwoPhaseTransfers)
{
    openNode();
    {
        // The hold ends with the braces, before the library queries the node, and the register is
        // set while it lasts.
        auto hold = camera->lockModels();
        chip.setIspRegister(0x20FF, 0xD2);
    }
    IspRegisterRead read(templates, 0x20FF, 0xFE);
    ASSERT_EQ(read.run(unit), std::make_pair(0, 0));
    EXPECT_EQ(read.registerValue, 0xD2);
    // Each value is read back from the GET_LEN answer: two bytes for the address and one for the
    // value, giving the two two-phase transfers.
    EXPECT_EQ(read.address.get_len.u_rev, 2u);
    EXPECT_EQ(read.value.get_len.u_rev, 1u);
    auto hold = camera->lockModels();
    const QueryTrace& trace = chip.trace();
    ASSERT_EQ(trace.size(), 4u);
    const uint8_t queries[] = {UVC_GET_LEN, UVC_SET_CUR, UVC_GET_LEN, UVC_GET_CUR};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(trace[i].query, queries[i]) << "query " << i;
    // The SET_CUR payload carries the address 0x20FF low byte first.
    EXPECT_EQ(trace[1].bytes, (std::vector<uint8_t>{0xFF, 0x20}));
}

TEST_F(RealPath, SingleGetLenOfATemplateRecordPassesTheDriver)
{
    openNode();
    _Windows_UVC_XU_control_ length = templates.Windows_set_isp_addr.get_len;
    // u_rev is cleared so the check sees the length the driver wrote back, not the value the
    // template already held.
    length.u_rev = 0;
    EXPECT_EQ(unit.EXT_UNIT_IO(&length), 0);
    EXPECT_EQ(length.u_rev, 2u);
}

TEST_F(RealPath, DriverErrorsReachTheRetryRule)
{
    openNode();
    {
        auto hold = camera->lockModels();
        // Five EINTR answers are queued, one more than the library retries.
        chip.faults().failNext({}, {EINTR, EINTR, EINTR, EINTR, EINTR});
    }
    uint8_t address[2] = {};
    OutputCapture output;
    EXPECT_EQ(unit.put_Property(2, 2, address), -1);
    output.finish();
    EXPECT_EQ(output.err(), "V4L2_CORE: ioctl (-1072663263) retried 4 times - giving up: Interrupted system call)\n");
    auto hold = camera->lockModels();
    // Five queries reached the chip: the first attempt plus the four retries named in the message.
    EXPECT_EQ(chip.trace().size(), 5u);
}

TEST_F(RealPath, SizeOtherThanTheControlsIsRefused)
{
    openNode();
    uint8_t value[4] = {};
    OutputCapture output;
    EXPECT_EQ(unit.put_Property(3, 4, value), -1);
    output.finish();
    auto hold = camera->lockModels();
    ASSERT_EQ(chip.trace().size(), 1u);
    // One query, refused with ENOBUFS, and no retry, unlike the EINTR case.
    EXPECT_EQ(chip.trace()[0].error, ENOBUFS);
}

TEST_F(RealPath, AccessCodeCommandIsAcknowledgedThroughTheDriver)
{
    openNode();
    const Access_Settings& settings = Current_Access_Settings();
    {
        auto hold = camera->lockModels();
        // The responder on the chip's unit 3 answers the access settings' read code with their
        // acknowledgement, so the exchange below can succeed.
        chip.customer(3, 3).setResponder(
            accessCodeResponder({settings.read_code.begin(), settings.read_code.end()},
                                {settings.acknowledgement.begin(), settings.acknowledgement.end()}));
    }
    ExtUnit unit3;
    // A second ExtUnit on the same descriptor, bound to unit 3, where the responder sits.
    unit3.set_V4L2(fd, 3);
    uint8_t code[16];
    std::memcpy(code, settings.read_code.data(), sizeof code);
    EXPECT_NE(QELN_AP(&unit3, 3, code, sizeof code, nullptr), nullptr);
}

}  // namespace
