#include "umockdev_bus.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <stdexcept>

#include <linux/uvcvideo.h>
#include <linux/videodev2.h>

#include <umockdev.h>

#include "umockdev_sysfs.h"
#include "v4l2_identity.h"


struct UmockdevBus::Testbed {
    UMockdevTestbed* bed = umockdev_testbed_new();
    // Parent devices in sysfs by name, with the number of nodes that hang under each.
    struct Parent {
        std::vector<std::string> syspaths;  // the device, then its interface
        int users = 0;
    };
    std::map<std::string, Parent> parents;
    ~Testbed() { g_object_unref(bed); }
};

struct UmockdevBus::Node {
    BusNode spec;
    std::string devnode;
    std::string parentName;
    std::string syspath;  // empty while not in sysfs
    UMockdevIoctlBase* handler = nullptr;
    bool gone = false;
    int arrivesAtScan = -1;
    UmockdevBus* bus = nullptr;
};

class UmockdevBus::Platform : public XU_Platform {
public:
    Platform(XU_Platform& real, UmockdevBus& bus) : real(real), bus(bus) {}
    int Open(const char* path, int flags) override { return real.Open(path, flags); }
    int Close(int fd) override { return real.Close(fd); }
    int Ioctl(int fd, unsigned long request, void* arg) override { return real.Ioctl(fd, request, arg); }
    void Usleep(uint32_t microseconds) override { bus.time.pause(microseconds); }
    void Sleep(uint32_t seconds) override { bus.time.pause(uint64_t{seconds} * 1000000u); }
    bool Enumerate_Video_Nodes(std::vector<XU_Video_Node>& listed) override
    {
        bus.beforeScan();
        return real.Enumerate_Video_Nodes(listed);
    }

private:
    XU_Platform& real;
    UmockdevBus& bus;
};

int UmockdevBus::answerUnitQuery(Node& node, UMockdevIoctlData* arg)
{
    auto* query = reinterpret_cast<uvc_xu_control_query*>(arg->data);
    if (node.gone)
        return ENODEV;
    if (node.spec.metadata)
        return ENOTTY;
    if (node.spec.chip == nullptr)
        return ENOENT;
    UMockdevIoctlData* buffer = nullptr;
    if (query->data != nullptr && query->size != 0)
        buffer = umockdev_ioctl_data_resolve(arg, offsetof(uvc_xu_control_query, data), query->size, nullptr);
    uvc_xu_control_query seen = *query;
    seen.data = buffer != nullptr ? buffer->data : nullptr;
    const int error = node.spec.chip->query(seen.unit, seen.selector, seen.query, seen.size, seen.data);
    if (error == 0)
        for (const AnswerFilter& filter : filters)
            filter(node.devnode, seen);
    if (buffer != nullptr)
        g_object_unref(buffer);
    return error;
}

// Runs on umockdev's ioctl thread; every request is completed, answered or refused.
gboolean UmockdevBus::onIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer user)
{
    auto& node = *static_cast<UmockdevBus::Node*>(user);
    const gulong request = umockdev_ioctl_client_get_request(client);
    UMockdevIoctlData* pointer = umockdev_ioctl_client_get_arg(client);
    UMockdevIoctlData* argument = nullptr;
    if (pointer != nullptr && _IOC_SIZE(request) != 0)
        argument = umockdev_ioctl_data_resolve(pointer, 0, _IOC_SIZE(request), nullptr);
    int error = EFAULT;
    if (argument != nullptr) {
        auto hold = node.bus->lockModels();
        if (request == VIDIOC_QUERYCAP)
            *reinterpret_cast<v4l2_capability*>(argument->data) =
                uvcCapability(node.spec.card, node.spec.driver, node.spec.busInfo);
        error = request == VIDIOC_QUERYCAP    ? 0
                : request == UVCIOC_CTRL_QUERY ? node.bus->answerUnitQuery(node, argument)
                                               : ENOTTY;
    }
    umockdev_ioctl_client_complete(client, error == 0 ? 0 : -1, error);
    if (argument != nullptr)
        g_object_unref(argument);
    return TRUE;
}

UmockdevBus::UmockdevBus()
    : testbed(std::make_unique<Testbed>()), scanning(std::make_unique<Platform>(XU_Current_Platform(), *this))
{
}

UmockdevBus::~UmockdevBus()
{
    for (auto& node : nodes)
        if (!node->syspath.empty())
            unplug(*node);
}

std::string UmockdevBus::rootDir() const
{
    gchar* root = umockdev_testbed_get_root_dir(testbed->bed);
    std::string path = root != nullptr ? root : "";
    g_free(root);
    return path;
}

XU_Platform& UmockdevBus::platform()
{
    return *scanning;
}

void UmockdevBus::add(BusNode spec)
{
    addAbsent(std::move(spec));
    auto hold = lockModels();
    plugIn(*nodes.back());
}

void UmockdevBus::addAbsent(BusNode spec)
{
    auto node = std::make_unique<Node>();
    node->devnode = "/dev/video" + std::to_string(spec.nodeNumber);
    node->parentName = spec.usbParent ? spec.usbPort : "platform-video" + std::to_string(spec.nodeNumber);
    node->spec = std::move(spec);
    node->bus = this;
    auto hold = lockModels();
    nodes.push_back(std::move(node));
}

UmockdevBus::Node* UmockdevBus::find(const std::string& devnode)
{
    for (auto& node : nodes)
        if (node->devnode == devnode)
            return node.get();
    throw std::runtime_error("no node " + devnode + " on the bus");
}

void UmockdevBus::leave(const std::string& devnode)
{
    auto hold = lockModels();
    Node* node = find(devnode);
    node->gone = true;
    node->arrivesAtScan = -1;
}

void UmockdevBus::arriveAfterScans(const std::string& devnode, int scans)
{
    auto hold = lockModels();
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
    const std::string number = std::to_string(node.spec.nodeNumber);
    Testbed::Parent& parent = testbed->parents[node.parentName];
    if (parent.users++ == 0) {
        if (node.spec.usbParent) {
            const std::string usb = addSysfsDevice(testbed->bed, "usb", node.parentName, "", node.spec.usbAttributes,
                                              {{"DEVTYPE", "usb_device"}});
            const std::string interface = addSysfsDevice(testbed->bed, "usb", node.parentName + ":1.0", usb,
                                                    {{"bInterfaceClass", "0e"}, {"bInterfaceSubClass", "01"}},
                                                    {{"DEVTYPE", "usb_interface"}, {"DRIVER", node.spec.driver}});
            parent.syspaths = {usb, interface};
        } else {
            parent.syspaths = {addSysfsDevice(testbed->bed, "platform", node.parentName, "", {}, {{"DRIVER", node.spec.driver}})};
        }
    }
    node.syspath = addSysfsDevice(testbed->bed, "video4linux", "video" + number, parent.syspaths.back(),
                             {{"name", node.spec.card}, {"index", node.spec.metadata ? "1" : "0"}, {"dev", "81:" + number}},
                             {{"DEVNAME", node.devnode}, {"MAJOR", "81"}, {"MINOR", number}});
    // The node is a regular file that umockdev's preload library routes the ioctls of.
    const std::string nodeFile = rootDir() + node.devnode;
    if (FILE* created = fopen(nodeFile.c_str(), "w"))
        fclose(created);
    else
        throw std::runtime_error("cannot create the device node " + nodeFile);
    node.handler = umockdev_ioctl_base_new();
    g_signal_connect(node.handler, "handle-ioctl", G_CALLBACK(onIoctl), &node);
    GError* error = nullptr;
    if (!umockdev_testbed_attach_ioctl(testbed->bed, node.devnode.c_str(), node.handler, &error)) {
        const std::string message = error != nullptr ? error->message : "unknown error";
        g_clear_error(&error);
        throw std::runtime_error("umockdev cannot take the ioctls of " + node.devnode + ": " + message);
    }
}

void UmockdevBus::unplug(Node& node)
{
    umockdev_testbed_detach_ioctl(testbed->bed, node.devnode.c_str(), nullptr);
    g_object_unref(node.handler);
    node.handler = nullptr;
    umockdev_testbed_remove_device(testbed->bed, node.syspath.c_str());
    node.syspath.clear();
    std::remove((rootDir() + node.devnode).c_str());
    Testbed::Parent& parent = testbed->parents[node.parentName];
    if (--parent.users == 0) {
        for (auto path = parent.syspaths.rbegin(); path != parent.syspaths.rend(); ++path)
            umockdev_testbed_remove_device(testbed->bed, path->c_str());
        parent.syspaths.clear();
    }
}
