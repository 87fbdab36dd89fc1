/*
 * Emulates V4L2 video nodes with umockdev. add and addAbsent create nodes; plugIn puts a node in
 * sysfs and routes its device file's ioctls to onIoctl, which calls answer. answer serves
 * capability queries and UVC extension-unit queries from the node's chip model, passing each query
 * through the test's filters. Plug changes wait for scans: Platform forwards to the real platform
 * but calls beforeScan before each enumeration, which unplugs nodes marked gone and plugs in nodes
 * whose scan has come. Sleeps advance the bus's time instead of waiting. Every use of the shared
 * state takes lockModels, because answers run on umockdev's ioctl thread.
 */
#include "umockdev_bus.h"

#include <cerrno>
#include <cstdio>
#include <stdexcept>

#include <linux/uvcvideo.h>
#include <linux/videodev2.h>

#include <umockdev.h>

#include "umockdev_ioctl.h"
#include "umockdev_sysfs.h"
#include "v4l2_identity.h"

struct UmockdevBus::Testbed {
    // Created with the object and released in ~Testbed.
    UMockdevTestbed* bed = umockdev_testbed_new();
    // Parent devices in sysfs by name, with the number of nodes that hang under each.
    struct Parent {
        std::vector<std::string> syspaths;  // the device, then its interface
        // Nodes sharing a USB port share one parent, created by the first node and removed with
        // the last.
        int users = 0;
    };
    std::map<std::string, Parent> parents;
    ~Testbed() { g_object_unref(bed); }
};

struct UmockdevBus::Node {
    BusNode setup;
    std::string devnode;
    std::string parentName;
    std::string syspath;  // empty while not in sysfs
    UMockdevIoctlBase* handler = nullptr;
    bool gone = false;
    // Scan number at which the node plugs in; -1 when no arrival is scheduled.
    int arrivesAtScan = -1;
    // Lets the static ioctl callback reach the bus from the node.
    UmockdevBus* bus = nullptr;
};

class UmockdevBus::Platform : public XU_Platform {
public:
    Platform(XU_Platform& real, UmockdevBus& bus) : real(real), bus(bus) {}
    int Open(const char* path, int flags) override { return real.Open(path, flags); }
    int Close(int fd) override { return real.Close(fd); }
    int Ioctl(int fd, unsigned long request, void* arg) override { return real.Ioctl(fd, request, arg); }
    void Usleep(uint32_t microseconds) override { bus.time.pause(microseconds); }
    // Widening to 64 bits keeps long sleeps from overflowing: 32 bits would wrap past about 4294
    // seconds.
    void Sleep(uint32_t seconds) override { bus.time.pause(uint64_t{seconds} * 1000000u); }
    bool Enumerate_Video_Nodes(std::vector<XU_Video_Node>& listed) override
    {
        // Applies pending plug changes first, so the listing sees the new state.
        bus.beforeScan();
        return real.Enumerate_Video_Nodes(listed);
    }

private:
    XU_Platform& real;
    UmockdevBus& bus;
};

int UmockdevBus::answer(Node& node, unsigned long request, UMockdevIoctlData* argument)
{
    // Capability queries are answered even for a node marked gone.
    if (request == VIDIOC_QUERYCAP) {
        *reinterpret_cast<v4l2_capability*>(argument->data) =
            uvcCapability(node.setup.card, node.setup.driver, node.setup.busInfo);
        return 0;
    }
    if (request != UVCIOC_CTRL_QUERY)
        return ENOTTY;
    // A node marked gone fails unit queries with ENODEV until it is plugged in again.
    if (node.gone)
        return ENODEV;
    if (node.setup.metadata)
        return ENOTTY;
    if (node.setup.chip == nullptr)
        return ENOENT;
    // Filters run in the order they were added, each given the node's device path and the query.
    return answerUnitQuery(*node.setup.chip, argument, [this, &node](uvc_xu_control_query& query) {
        for (const AnswerFilter& filter : filters)
            filter(node.devnode, query);
    });
}

// Runs on umockdev's ioctl thread.
gboolean UmockdevBus::onIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer user)
{
    // user is the Node that plugIn registered with the handler.
    auto& node = *static_cast<UmockdevBus::Node*>(user);
    completeIoctl(client, [&node](unsigned long request, UMockdevIoctlData* argument) {
        // The lock keeps the test thread from changing models or filters in the middle of an
        // answer.
        auto hold = node.bus->lockModels();
        return node.bus->answer(node, request, argument);
    });
    return TRUE;
}

UmockdevBus::UmockdevBus()
    : testbed(std::make_unique<Testbed>()), scanning(std::make_unique<Platform>(XU_Current_Platform(), *this))
{
}

UmockdevBus::~UmockdevBus()
{
    // Only nodes still in sysfs have a handler and files to remove.
    for (auto& node : nodes)
        if (!node->syspath.empty())
            unplug(*node);
}

XU_Platform& UmockdevBus::platform()
{
    return *scanning;
}

void UmockdevBus::add(BusNode setup)
{
    // A node added this way is plugged in at once, without waiting for a scan.
    addAbsent(std::move(setup));
    auto hold = lockModels();
    plugIn(*nodes.back());
}

void UmockdevBus::addAbsent(BusNode setup)
{
    auto node = std::make_unique<Node>();
    node->devnode = "/dev/video" + std::to_string(setup.nodeNumber);
    // USB nodes group under their port; every other node gets its own platform parent.
    node->parentName = setup.usbParent ? setup.usbPort : "platform-video" + std::to_string(setup.nodeNumber);
    node->setup = std::move(setup);
    node->bus = this;
    auto hold = lockModels();
    nodes.push_back(std::move(node));
}

UmockdevBus::Node* UmockdevBus::find(const std::string& devnode)
{
    for (auto& node : nodes)
        if (node->devnode == devnode)
            return node.get();
    // An unknown path is a test error and throws.
    throw std::runtime_error("no node " + devnode + " on the bus");
}

void UmockdevBus::leave(const std::string& devnode)
{
    auto hold = lockModels();
    Node* node = find(devnode);
    // Removal waits for the next scan; any pending arrival is cancelled.
    node->gone = true;
    node->arrivesAtScan = -1;
}

void UmockdevBus::arriveAfterScans(const std::string& devnode, int scans)
{
    auto hold = lockModels();
    // With scanCount 3 and scans 0 this stores 4, so the next scan plugs the node in; scans 2 lets
    // two scans pass without it.
    find(devnode)->arrivesAtScan = scanCount + 1 + scans;
}

void UmockdevBus::addAnswerFilter(AnswerFilter filter)
{
    auto hold = lockModels();
    filters.push_back(std::move(filter));
}

int UmockdevBus::scans()
{
    auto hold = lockModels();
    return scanCount;
}

bool UmockdevBus::inSysfs(const std::string& devnode)
{
    auto hold = lockModels();
    return !find(devnode)->syspath.empty();
}

void UmockdevBus::beforeScan()
{
    auto hold = lockModels();
    ++scanCount;
    for (auto& node : nodes) {
        if (node->gone && !node->syspath.empty())
            unplug(*node);
        // An arrival clears gone; a node already in sysfs is not plugged in twice.
        if (node->arrivesAtScan >= 0 && node->arrivesAtScan <= scanCount) {
            node->arrivesAtScan = -1;
            node->gone = false;
            if (node->syspath.empty())
                plugIn(*node);
        }
    }
}

void UmockdevBus::plugIn(Node& node)
{
    // operator[] creates the parent entry on the first use of a name.
    Testbed::Parent& parent = testbed->parents[node.parentName];
    if (parent.users++ == 0)
        parent.syspaths = node.setup.usbParent
                              ? addUsbCameraDevice(testbed->bed, node.parentName, node.setup.usbAttributes, node.setup.driver)
                              : std::vector<std::string>{addSysfsDevice(testbed->bed, "platform", node.parentName, "", {},
                                                                        {{"DRIVER", node.setup.driver}})};
    // The video node hangs under the last parent path, which for USB is the interface.
    node.syspath = addVideoNode(testbed->bed, node.setup.nodeNumber, parent.syspaths.back(), node.setup.card,
                                node.setup.metadata ? 1 : 0);
    // Umockdev's preload library routes the node file's ioctls to the handler.
    createNodeFile(testbed->bed, node.devnode);
    node.handler = attachIoctlHandler(testbed->bed, node.devnode, G_CALLBACK(onIoctl), &node);
}

void UmockdevBus::unplug(Node& node)
{
    // The handler is detached before it is released and the device removed, so no ioctl reaches it
    // after this point.
    umockdev_testbed_detach_ioctl(testbed->bed, node.devnode.c_str(), nullptr);
    g_object_unref(node.handler);
    node.handler = nullptr;
    umockdev_testbed_remove_device(testbed->bed, node.syspath.c_str());
    node.syspath.clear();
    // The device file lives under the testbed's root, not in the real /dev.
    std::remove((testbedRootDir(testbed->bed) + node.devnode).c_str());
    Testbed::Parent& parent = testbed->parents[node.parentName];
    if (--parent.users == 0) {
        // Paths go in reverse, so the interface is removed before its device.
        for (auto path = parent.syspaths.rbegin(); path != parent.syspaths.rend(); ++path)
            umockdev_testbed_remove_device(testbed->bed, path->c_str());
        parent.syspaths.clear();
    }
}
