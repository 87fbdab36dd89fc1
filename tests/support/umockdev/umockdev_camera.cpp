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
    std::mutex* models = nullptr;
    bool unplugged = false;  // guarded by models
};

namespace {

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
    auto& node = *static_cast<UmockdevCamera::Node*>(user);
    completeIoctl(client, [&node](unsigned long request, UMockdevIoctlData* argument) {
        std::lock_guard<std::mutex> hold(*node.models);
        return answer(node, request, argument);
    });
    return TRUE;
}

}  // namespace

UmockdevCamera::UmockdevCamera(std::vector<UmockdevCameraSetup> cameras) : testbed(std::make_unique<Testbed>())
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
        node->models = &models;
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
        node->handler = attachIoctlHandler(testbed->bed, node->devnode, G_CALLBACK(onIoctl), node.get());
        nodes.push_back(std::move(node));
    }
}

UmockdevCamera::~UmockdevCamera()
{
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

uint64_t UmockdevCamera::framesDelivered(int camera)
{
    std::lock_guard<std::mutex> hold(models);
    return nodes.at(static_cast<size_t>(camera))->capture->framesDelivered();
}

uint64_t UmockdevCamera::dequeuesAsked(int camera)
{
    std::lock_guard<std::mutex> hold(models);
    return nodes.at(static_cast<size_t>(camera))->capture->dequeuesAsked();
}

void UmockdevCamera::stallFrames()
{
    std::lock_guard<std::mutex> hold(models);
    for (const auto& node : nodes)
        node->capture->stall();
}

void UmockdevCamera::unplug()
{
    std::lock_guard<std::mutex> hold(models);
    for (const auto& node : nodes)
        node->unplugged = true;
}
