#include "umockdev_camera.h"

#include <cerrno>
#include <chrono>

#include <linux/uvcvideo.h>
#include <linux/videodev2.h>

#include <umockdev.h>

#include "umockdev_environment.h"
#include "umockdev_ioctl.h"
#include "umockdev_sysfs.h"
#include "v4l2_capture_model.h"
#include "v4l2_identity.h"

std::map<std::string, std::string> UmockdevCameraSetup::defaultUsbAttributes()
{
    return {{"idVendor", "1bcf"},     {"idProduct", "2c99"}, {"bcdDevice", "0102"},
            {"busnum", "1"},          {"devnum", "4"},       {"manufacturer", "Korvell"},
            {"product", "Stereo Camera"}, {"serial", "KV0001"}, {"devpath", "1"}};
}

struct UmockdevCamera::Testbed {
    UMockdevTestbed* bed = umockdev_testbed_new();
    ~Testbed() { g_object_unref(bed); }
};

struct UmockdevCamera::Node {
    UmockdevCameraSetup setup;
    std::string devnode;
    std::unique_ptr<V4l2CaptureModel> capture;
    UMockdevIoctlBase* handler = nullptr;
    bool unplugged = false;  // guarded by the models lock
};

// What umockdev's ioctl thread reaches the cameras through. Releasing the testbed does not
// stop that thread, which may still be inside a request of a client that has just died (a
// dequeue waits for its frame's time, then renders the frame into the node's buffer). Each
// handler holds a share of this, and the cameras are taken down only after they were closed
// to the thread under the models lock: a request still to come answers as a camera gone.
struct UmockdevCamera::Serving {
    std::mutex models;
    bool closed = false;  // guarded by models
};

namespace {

// The user data of one node's handler, freed with the handler.
struct NodeHandle {
    std::shared_ptr<UmockdevCamera::Serving> serving;
    UmockdevCamera::Node* node;
};

void releaseHandle(gpointer user, GClosure*)
{
    delete static_cast<NodeHandle*>(user);
}

int answer(UmockdevCamera::Node& node, unsigned long request, UMockdevIoctlData* argument)
{
    // uvcvideo fails every call on a node whose camera left the bus.
    if (node.unplugged)
        return ENODEV;
    if (request == VIDIOC_QUERYCAP) {
        *reinterpret_cast<v4l2_capability*>(argument->data) =
            uvcCapability(node.setup.card, "uvcvideo", node.setup.busInfo);
        return 0;
    }
    if (request == UVCIOC_CTRL_QUERY)
        return node.setup.chip != nullptr ? answerUnitQuery(*node.setup.chip, argument) : ENOENT;
    return node.capture->handle(request, argument->data);
}

// Runs on umockdev's ioctl thread.
gboolean onIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer user)
{
    const NodeHandle& handle = *static_cast<NodeHandle*>(user);
    completeIoctl(client, [&handle](unsigned long request, UMockdevIoctlData* argument) {
        std::lock_guard<std::mutex> hold(handle.serving->models);
        if (handle.serving->closed)
            return ENODEV;
        return answer(*handle.node, request, argument);
    });
    return TRUE;
}

}  // namespace

UmockdevCamera::UmockdevCamera(std::vector<UmockdevCameraSetup> cameras)
    : serving(std::make_shared<Serving>()), testbed(std::make_unique<Testbed>())
{
    // On the real path the library sleeps for real: trace entries carry microseconds since the
    // machine was set up.
    const auto start = std::chrono::steady_clock::now();
    auto elapsedUs = [start] {
        return static_cast<uint64_t>(
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());
    };
    for (UmockdevCameraSetup& setup : cameras) {
        auto node = std::make_unique<Node>();
        node->setup = std::move(setup);
        if (node->setup.chip != nullptr)
            node->setup.chip->setTimeSource(elapsedUs);
        node->devnode = "/dev/video" + std::to_string(node->setup.nodeNumber);
        const std::string port = "1-" + std::to_string(node->setup.nodeNumber + 1);
        if (node->setup.busInfo.empty())
            node->setup.busInfo = "usb-0000:00:14.0-" + std::to_string(node->setup.nodeNumber + 1);
        const std::vector<std::string> usb = addUsbCameraDevice(testbed->bed, port, node->setup.usbAttributes, "uvcvideo");
        addVideoNode(testbed->bed, node->setup.nodeNumber, usb.back(), node->setup.card, 0);
        // The capture model sizes the node file for the buffers, and the client maps it at the
        // offsets QUERYBUF hands out.
        const std::string nodeFile = createNodeFile(testbed->bed, node->devnode);
        node->capture = std::make_unique<V4l2CaptureModel>(nodeFile, node->setup.frames, node->setup.width,
                                                           node->setup.height, node->setup.fps);
        node->handler = attachIoctlHandler(testbed->bed, node->devnode, G_CALLBACK(onIoctl),
                                           new NodeHandle{serving, node.get()}, releaseHandle);
        nodes.push_back(std::move(node));
    }
}

UmockdevCamera::~UmockdevCamera()
{
    {
        std::lock_guard<std::mutex> hold(serving->models);
        serving->closed = true;
    }
    for (const auto& node : nodes) {
        umockdev_testbed_detach_ioctl(testbed->bed, node->devnode.c_str(), nullptr);
        g_object_unref(node->handler);
    }
}

std::string UmockdevCamera::rootDir() const
{
    return testbedRootDir(testbed->bed);
}

bool UmockdevCamera::preloaded()
{
    return umockdevPreloaded();
}

std::unique_lock<std::mutex> UmockdevCamera::lockModels()
{
    return std::unique_lock<std::mutex>(serving->models);
}

uint64_t UmockdevCamera::framesDelivered(int camera)
{
    std::lock_guard<std::mutex> hold(serving->models);
    return nodes.at(static_cast<size_t>(camera))->capture->framesDelivered();
}

uint64_t UmockdevCamera::dequeuesAsked(int camera)
{
    std::lock_guard<std::mutex> hold(serving->models);
    return nodes.at(static_cast<size_t>(camera))->capture->dequeuesAsked();
}

void UmockdevCamera::stallFrames()
{
    std::lock_guard<std::mutex> hold(serving->models);
    for (const auto& node : nodes)
        node->capture->stall();
}

void UmockdevCamera::unplug()
{
    std::lock_guard<std::mutex> hold(serving->models);
    for (const auto& node : nodes)
        node->unplugged = true;
}
