/*
 * Tests the platform seam that the extension-unit library calls for sleeps, file access, ioctls
 * and node enumeration. A ScopedPlatform installs a replacement for its scope and restores the
 * system platform on exit. ModelPlatform is the replacement: it records pauses on a VirtualClock
 * instead of sleeping and serves emulated video nodes added with addNode. The fixture builds three
 * nodes, one per case: a camera with a chip model and a USB parent, a node with neither, and one
 * that cannot be opened.
 */
#include <gtest/gtest.h>

#include <fcntl.h>

#include <cerrno>

#include <linux/uvcvideo.h>
#include <linux/videodev2.h>

#include "Extension_Unit/XU_Platform.h"
#include "chip_profile.h"
#include "model_platform.h"

namespace {

TEST(PlatformSeam, InstalledPlatformServesUntilRemoved)
{
    XU_Platform& system = XU_Current_Platform();
    VirtualClock clock;
    ModelPlatform model(clock);
    {
        ScopedPlatform installed(model);
        EXPECT_EQ(&XU_Current_Platform(), &model);
        XU_Current_Platform().Usleep(1000);
        XU_Current_Platform().Sleep(2);
    }
    EXPECT_EQ(&XU_Current_Platform(), &system);
    // Sleep takes seconds and is recorded in microseconds, so 2 becomes 2000000, and the clock
    // stands at 1000 + 2000000 = 2001000.
    EXPECT_EQ(clock.pauses(), (std::vector<uint64_t>{1000, 2000000}));
    EXPECT_EQ(clock.nowUs(), 2001000u);
}

TEST(PlatformSeam, SystemPlatformReportsOpenFailuresLikeLibc)
{
    errno = 0;
    EXPECT_EQ(XU_Current_Platform().Open("/nonexistent/video0", O_RDWR | O_NONBLOCK), -1);
    EXPECT_EQ(errno, ENOENT);
}

// The model platform is the machine unit tests run on: its nodes open, answer the capability
// query and carry the camera's units like uvcvideo's.
class ModelMachine : public ::testing::Test {
protected:
    ModelMachine() : chip(basicChipProfile(4, {}))
    {
        EmulatedNode camera;
        camera.devnode = "/dev/video0";
        camera.chip = &chip;
        camera.usbAttributes = {{"idVendor", "1bcf"}};
        platform.addNode(camera);
        EmulatedNode webcam;
        webcam.devnode = "/dev/video1";
        webcam.card = "Webcam";
        webcam.hasUsbParent = false;
        platform.addNode(webcam);
        EmulatedNode gone;
        gone.devnode = "/dev/video2";
        // Listed by enumeration but refused on open with ENOENT.
        gone.opens = false;
        platform.addNode(gone);
    }
    VirtualClock clock;
    ModelPlatform platform{clock};
    ChipModel chip;
};

TEST_F(ModelMachine, EnumerationListsNodesInOrderWithTheirUsbParents)
{
    std::vector<XU_Video_Node> nodes;
    ASSERT_TRUE(platform.Enumerate_Video_Nodes(nodes));
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[0].devnode, "/dev/video0");
    EXPECT_TRUE(nodes[0].has_usb_parent);
    EXPECT_EQ(nodes[0].usb_attributes.at("idVendor"), "1bcf");
    EXPECT_FALSE(nodes[1].has_usb_parent);
    platform.setEnumerationAvailable(false);
    // With enumeration switched off the call fails instead of returning an empty list.
    EXPECT_FALSE(platform.Enumerate_Video_Nodes(nodes));
}

TEST_F(ModelMachine, NodesOpenAnswerAndCloseLikeDevices)
{
    const int fd = platform.Open("/dev/video0", O_RDWR | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    v4l2_capability capability{};
    ASSERT_EQ(platform.Ioctl(fd, VIDIOC_QUERYCAP, &capability), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(capability.driver), "uvcvideo");
    EXPECT_EQ(platform.openFlags(), std::vector<int>{O_RDWR | O_NONBLOCK});
    EXPECT_EQ(platform.Close(fd), 0);
    // A descriptor closes once; the second close fails with EBADF and leaves no descriptor open.
    EXPECT_EQ(platform.Close(fd), -1);
    EXPECT_EQ(errno, EBADF);
    EXPECT_TRUE(platform.openDescriptors().empty());
    EXPECT_EQ(platform.Open("/dev/video2", O_RDWR), -1);
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(ModelMachine, NodeWithoutTheCameraUnitsRefusesUnitQueries)
{
    const int fd = platform.Open("/dev/video1", O_RDWR);
    uint8_t length[2] = {};
    uvc_xu_control_query query{4, 2, 0x85, 2, length};
    // The webcam node has no chip model behind it, so a unit query fails with ENOENT, while an
    // ioctl the model does not know fails with ENOTTY.
    EXPECT_EQ(platform.Ioctl(fd, UVCIOC_CTRL_QUERY, &query), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(platform.Ioctl(fd, 0x1234, nullptr), -1);
    EXPECT_EQ(errno, ENOTTY);
}

}  // namespace
