/*
 * Tests how CameraDevice builds its list of cameras from video nodes on an emulated umockdev bus.
 * Init returns the number of records kept, and each record is filled from the node and its USB
 * parent's attributes. The fixture installs the bus's platform for the whole test. The tests cover
 * the record fields, which nodes are left out, the closing of descriptors on a refill, on UNInit
 * and on DelCameraASS, and a node that leaves and comes back between scans. Chip models are read
 * only under bus.lockModels(), because umockdev's thread also works on them.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <climits>
#include <cstring>

#include <algorithm>
#include <set>
#include <string>

#include "Extension_Unit_Integrate/CameraDevice.h"
#include "chip_profiles.h"
#include "model_platform.h"
#include "camera_bed.h"
#include "umockdev_bus.h"

namespace {

// Descriptors this process holds open on video nodes now (umockdev's own sockets, which its
// thread opens and closes on its own schedule, are not counted).
size_t OpenNodeDescriptors()
{
    size_t count = 0;
    // If /proc/self/fd cannot be opened, the count is 0.
    if (DIR* fds = opendir("/proc/self/fd")) {
        while (dirent* entry = readdir(fds)) {
            char target[PATH_MAX] = {};
            const std::string link = std::string("/proc/self/fd/") + entry->d_name;
            // The buffer is zeroed and readlink may fill at most its size minus one, so target
            // always stays terminated for strstr.
            if (readlink(link.c_str(), target, sizeof target - 1) > 0 && std::strstr(target, "/dev/video") != nullptr)
                ++count;
        }
        closedir(fds);
    }
    return count;
}

// A camera at USB port 1-n ("usb-0000:00:14.0-n").
BusNode Camera(int number, ChipModel& chip, int port, const std::string& serial)
{
    BusNode node;
    node.nodeNumber = number;
    node.chip = &chip;
    node.usbPort = "1-" + std::to_string(port);
    node.busInfo = "usb-0000:00:14.0-" + std::to_string(port);
    // The second attribute argument follows the node number, so node 3 gets 7.
    node.usbAttributes = cameraUsbAttributes(1, number + 4, serial);
    return node;
}

// A set drops the order of the records, so the tests compare only which nodes were kept.
std::set<std::string> Devices(CameraDevice& set)
{
    std::set<std::string> devices;
    for (const v4l2_dev_sys_data_t& record : set.deviceInfo_list)
        devices.insert(record.device);
    return devices;
}

class RealDeviceSet : public ::testing::Test {
protected:
    RealDeviceSet()
        : first(spca2650Chip()), second(spca2620Chip()), foreign(spca2650Chip()), detached(spca2085Chip())
    {
    }
    ChipModel first;
    ChipModel second;
    ChipModel foreign;
    ChipModel detached;
    // The bus is declared before installed, which takes bus.platform(). It is therefore built
    // first and outlives the installed platform when the fixture is destroyed.
    UmockdevBus bus;
    ScopedPlatform installed{bus.platform()};
};

TEST_F(RealDeviceSet, OneCameraIsFoundWithItsRecordThroughLibudev)
{
    // A 300-character serial must come back cut to 255 characters in the record.
    BusNode node = Camera(0, first, 1, std::string(300, 'S'));
    node.usbAttributes["bcdDevice"] = "0100";
    node.usbAttributes["busnum"] = "003";
    node.usbAttributes["devnum"] = "12";
    node.usbAttributes["idVendor"] = "04b4";
    bus.add(node);
    CameraDevice set;
    ASSERT_EQ(set.Init(), 1);
    const v4l2_dev_sys_data_t record = set.GetDeviceInfo(0);
    EXPECT_STREQ(record.device, "/dev/video0");
    EXPECT_STREQ(record.Device_Path, "/dev/video0");
    EXPECT_STREQ(record.driver, "uvcvideo");
    EXPECT_STREQ(record.name, "Korvell Stereo Camera");
    EXPECT_STREQ(record.location, "usb-0000:00:14.0-1");
    // idVendor "04b4" is read as hex, while bcdDevice "0100" is read as decimal, giving 100.
    EXPECT_EQ(record.vendor, 0x04B4u);
    EXPECT_EQ(record.Pid, 0x2C99);
    EXPECT_EQ(record.Bcd, 100) << "\"0100\" read as a decimal number";
    EXPECT_EQ(record.busnum, 3u);
    EXPECT_EQ(record.devnum, 12u);
    EXPECT_EQ(std::string(record.iSerialNumber), std::string(255, 'S'));
    EXPECT_STREQ(record.iManufacturer, "Korvell");
    auto hold = bus.lockModels();
    // A non-empty trace shows that Init sent the chip at least one request.
    EXPECT_GT(first.trace().size(), 0u);
}

TEST_F(RealDeviceSet, CamerasAreKeptAndOtherNodesLeftOut)
{
    bus.add(Camera(0, first, 1, "A"));
    BusNode metadata;
    metadata.nodeNumber = 1;
    metadata.metadata = true;
    metadata.usbPort = "1-1";
    bus.add(metadata);
    BusNode other;
    other.nodeNumber = 2;
    other.chip = &foreign;
    other.driver = "vivid";
    other.card = "vivid";
    other.busInfo = "platform:vivid-000";
    other.usbParent = false;
    bus.add(other);
    // A camera with no USB parent is kept, but its USB fields stay empty and location takes
    // busInfo.
    BusNode platformCamera = Camera(3, detached, 9, "");
    platformCamera.usbParent = false;
    platformCamera.busInfo = "platform:csi";
    bus.add(platformCamera);
    bus.add(Camera(4, second, 3, "B"));

    CameraDevice set;
    // Nodes 0, 3 and 4 are kept. The metadata node 1 and the vivid node 2 are left out.
    ASSERT_EQ(set.Init(), 3);
    EXPECT_EQ(Devices(set), (std::set<std::string>{"/dev/video0", "/dev/video3", "/dev/video4"}));
    for (const v4l2_dev_sys_data_t& record : set.deviceInfo_list) {
        if (std::string(record.device) == "/dev/video3") {
            EXPECT_EQ(record.vendor, 0u) << "no USB parent: no USB fields";
            EXPECT_STREQ(record.Device_Path, "");
            EXPECT_STREQ(record.location, "platform:csi");
        }
    }
    auto hold = bus.lockModels();
    EXPECT_EQ(foreign.trace().size(), 0u) << "another driver's node is never sent a vendor request";
}

TEST_F(RealDeviceSet, EmptyingTheSetClosesEveryDescriptor)
{
    bus.add(Camera(0, first, 1, "A"));
    bus.add(Camera(2, second, 2, "B"));
    const size_t before = OpenNodeDescriptors();
    // The count must start at 0, so every video-node descriptor seen later belongs to the set.
    ASSERT_EQ(before, 0u);
    CameraDevice set;
    ASSERT_EQ(set.Init(), 2);
    EXPECT_EQ(OpenNodeDescriptors(), before + 2);
    // A second Init on a filled set must not leave the first fill's two descriptors open.
    ASSERT_EQ(set.Init(), 2);
    EXPECT_EQ(OpenNodeDescriptors(), before + 2) << "a refill closes the first fill's descriptors";
    set.UNInit();
    EXPECT_EQ(OpenNodeDescriptors(), before);
    // The handle interface must close its descriptors on DelCameraASS, just as UNInit does.
    PVOID handle = CreatCameraASS();
    ASSERT_EQ(GetCameraASSDeviceInit(handle), 2);
    DelCameraASS(handle);
    EXPECT_EQ(OpenNodeDescriptors(), before);
}

TEST_F(RealDeviceSet, CameraThatLeftIsGoneFromTheNextScanAndBackWhenDue)
{
    bus.add(Camera(0, first, 1, "A"));
    CameraDevice set;
    ASSERT_EQ(set.Init(), 1);
    {
        // The node leaves and is set to return after one scan. The lock is held so umockdev's
        // thread sees both changes together.
        auto hold = bus.lockModels();
        bus.leave("/dev/video0");
        bus.arriveAfterScans("/dev/video0", 1);
    }
    EXPECT_EQ(set.Init(), 0);
    EXPECT_FALSE(bus.inSysfs("/dev/video0"));
    // The scan after the empty one finds the node again, at the same port.
    EXPECT_EQ(set.Init(), 1);
    EXPECT_STREQ(set.GetDeviceInfo(0).location, "usb-0000:00:14.0-1");
}

}  // namespace
