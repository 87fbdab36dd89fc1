/*
 * Runs the CameraBoot model against one spca2620Chip camera on the emulated bed, with an
 * mx25l512Part flash behind its ISP. The fixture opens the camera's node and writes ISP registers
 * through extension-unit queries on unit 4. Selector 2 takes the register address and selector 3
 * the value. Each test then checks how many restarts CameraBoot counted and which mode it reports.
 * Listed shows whether the node is on the bus.
 */
#include <gtest/gtest.h>

#include <fcntl.h>

#include <cerrno>
#include <vector>

#include <linux/usb/video.h>
#include <linux/uvcvideo.h>

#include "camera_bed.h"
#include "camera_boot.h"
#include "chip_profiles.h"
#include "firmware_images.h"
#include "flash_behind_isp.h"

using namespace firmware_images;

namespace {

// One camera on the bed whose restarts the boot model follows; the host's register writes
// are sent as plain driver queries.
class CameraBootModel : public ::testing::Test {
protected:
    // Members are built in declaration order, so bed exists before chip is taken from it, and chip
    // and isp exist before boot receives them.
    CameraBootModel()
        : chip(bed.addCamera("/dev/video0", spca2620Chip(), "usb-1", cameraUsbAttributes(1, 4, "B"))),
          isp(mx25l512Part()),
          boot(bed.platform, chip, isp, "/dev/video0")
    {
        isp.attach(chip);
        fd = bed.platform.Open("/dev/video0", O_RDWR);
    }
    ~CameraBootModel() override { bed.platform.Close(fd); }
    int Send(uint8_t selector, std::vector<uint8_t> data)
    {
        uvc_xu_control_query query{4, selector, UVC_SET_CUR, static_cast<uint16_t>(data.size()), data.data()};
        // Returns 0 on success and otherwise the errno the ioctl left.
        return bed.platform.Ioctl(fd, UVCIOC_CTRL_QUERY, &query) == 0 ? 0 : errno;
    }
    int WriteRegister(uint16_t address, uint8_t value)
    {
        // The address is sent low byte first; if it is refused, that error is returned and no
        // value is written.
        const int addressed = Send(2, {static_cast<uint8_t>(address), static_cast<uint8_t>(address >> 8)});
        return addressed != 0 ? addressed : Send(3, {value});
    }
    void SixWriteReset()
    {
        // Only this full sequence of six writes, ending with 0x01 in 0x2034, counts as a restart;
        // the partial-reset test shows that the last two writes alone do not.
        for (auto [address, value] : std::vector<std::pair<uint16_t, uint8_t>>{
                 {0x2034, 0x00}, {0x2030, 0xFF}, {0x2031, 0x00}, {0x2032, 0x00}, {0x2033, 0x02}, {0x2034, 0x01}})
            WriteRegister(address, value);
    }
    // After a restart: the machine scans, finds the camera back and opens it again.
    void Reopen()
    {
        // The scan comes first so the boot model can bring the camera back before its node is
        // opened again.
        Listed();
        bed.platform.Close(fd);
        fd = bed.platform.Open("/dev/video0", O_RDWR);
    }
    std::vector<std::string> Listed()
    {
        std::vector<XU_Video_Node> nodes;
        bed.platform.Enumerate_Video_Nodes(nodes);
        std::vector<std::string> names;
        for (const XU_Video_Node& node : nodes)
            names.push_back(node.devnode);
        return names;
    }

    CameraBed bed;
    ChipModel& chip;
    FlashBehindIsp isp;
    CameraBoot boot;
    int fd = -1;
};

TEST_F(CameraBootModel, RestartBootsTheImageWhoseSignatureTheFlashHolds)
{
    const FirmwareBytes image = image2610(0x10000);
    std::copy(image.begin(), image.end(), isp.flash().bytes().begin());
    SixWriteReset();
    EXPECT_EQ(boot.restarts(), 1);
    EXPECT_EQ(boot.mode(), BootMode::Firmware);
}

TEST_F(CameraBootModel, RestartWithoutAnImageBootsTheLoader)
{
    SixWriteReset();
    EXPECT_EQ(boot.mode(), BootMode::Loader);
    const FirmwareBytes other = image2085(0x10000);
    std::copy(other.begin(), other.end(), isp.flash().bytes().begin());
    Reopen();
    SixWriteReset();
    EXPECT_EQ(boot.restarts(), 2);
    EXPECT_EQ(boot.mode(), BootMode::Loader) << "another chip's image does not boot";
}

TEST_F(CameraBootModel, RomCodeBlockBeforeTheRestartBootsTheRomCode)
{
    // A 64-byte block for selector 22 whose first two bytes are zero and whose other bytes are
    // 0xFF.
    std::vector<uint8_t> block(64, 0xFF);
    block[0] = block[1] = 0;
    ASSERT_EQ(Send(22, block), 0);
    SixWriteReset();
    EXPECT_EQ(boot.mode(), BootMode::RomCode);
}

TEST_F(CameraBootModel, LoaderSwitchLeavesTheBusAndComesBackAfterItsScans)
{
    // The camera stays off the bus for two scans; the third scan lists it again.
    boot.returnsAfterScans(2);
    ASSERT_EQ(WriteRegister(0x20D8, 0x5A), 0);
    EXPECT_EQ(boot.mode(), BootMode::Loader);
    // The write of 0x5A already made the device leave the bus, so the open descriptor now gets
    // ENODEV.
    EXPECT_EQ(WriteRegister(0x20D8, 0x00), ENODEV) << "the old descriptor is gone with the device";
    EXPECT_TRUE(Listed().empty());
    EXPECT_TRUE(Listed().empty());
    EXPECT_EQ(Listed(), std::vector<std::string>{"/dev/video0"});
}

TEST_F(CameraBootModel, PartialResetSequenceDoesNotRestart)
{
    WriteRegister(0x2033, 0x02);
    WriteRegister(0x2034, 0x01);
    EXPECT_EQ(boot.restarts(), 0);
    EXPECT_EQ(Listed(), std::vector<std::string>{"/dev/video0"});
}

}  // namespace
