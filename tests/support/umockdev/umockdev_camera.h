#ifndef KIT_TESTS_UMOCKDEV_UMOCKDEV_CAMERA_H
#define KIT_TESTS_UMOCKDEV_UMOCKDEV_CAMERA_H

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "chip_model.h"
#include "frame_source.h"

// One camera of the emulated machine.
struct UmockdevCameraSetup {
    int nodeNumber = 0;                 // /dev/videoN
    ChipModel* chip = nullptr;          // the ISP behind units 3 and 4; not owned
    FrameSource frames;                 // what the camera films
    int width = 1856;
    int height = 800;
    int fps = 30;
    std::string card = "Korvell Stereo Camera";
    // V4L2 bus information; empty: the USB port the camera sits on, as uvcvideo reports it.
    std::string busInfo;
    // Attributes of the camera's USB device (idVendor, idProduct, bcdDevice, busnum,
    // devnum, manufacturer, product, serial, devpath); leave one out to emulate its absence.
    std::map<std::string, std::string> usbAttributes = defaultUsbAttributes();

    static std::map<std::string, std::string> defaultUsbAttributes();
};

// The real kernel interfaces of a machine with the cameras plugged in, through umockdev: a
// mock sysfs that the real libudev enumerates (a "video4linux" node under a USB interface
// under a USB device) and device nodes whose ioctls (VIDIOC_QUERYCAP, the V4L2 capture
// ioctls, UVCIOC_CTRL_QUERY) are answered by the camera's models on umockdev's own thread.
// The process, or the program it starts, must run with umockdev's preload library
// (umockdev-wrapper); the library code under test runs unmodified.
class UmockdevCamera {
public:
    explicit UmockdevCamera(std::vector<UmockdevCameraSetup> cameras);
    ~UmockdevCamera();
    UmockdevCamera(const UmockdevCamera&) = delete;
    UmockdevCamera& operator=(const UmockdevCamera&) = delete;

    // The testbed's root; children started from this process find it through UMOCKDEV_DIR.
    std::string rootDir() const;
    // Whether this process runs with umockdev's preload library.
    static bool preloaded();

    // Keeps the ioctl thread out while a test looks at or scripts a camera's chip model.
    std::unique_lock<std::mutex> lockModels();
    // Frames the camera has delivered.
    uint64_t framesDelivered(int camera);
    // Dequeues the camera's client asked for, frames or not.
    uint64_t dequeuesAsked(int camera);

    // From now on every camera answers every call but sends no frame, as a stalled stream.
    void stallFrames();
    // From now on every call on every camera's node fails with ENODEV, as after a USB unplug.
    void unplug();

    struct Node;
    struct Serving;

private:
    struct Testbed;
    std::shared_ptr<Serving> serving;
    std::unique_ptr<Testbed> testbed;
    std::vector<std::unique_ptr<Node>> nodes;
};

#endif
