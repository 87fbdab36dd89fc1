#ifndef KIT_TESTS_UMOCKDEV_UMOCKDEV_BUS_H
#define KIT_TESTS_UMOCKDEV_UMOCKDEV_BUS_H

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <umockdev.h>

#include "Extension_Unit/XU_Platform.h"
#include "camera_bus.h"
#include "chip_model.h"
#include "virtual_clock.h"

// One video node of the emulated machine on the real path.
struct BusNode {
    int nodeNumber = 0;                 // /dev/videoN
    ChipModel* chip = nullptr;          // the ISP behind units 3 and 4; null: no extension units
    std::string driver = "uvcvideo";
    std::string card = "Korvell Stereo Camera";
    std::string busInfo = "usb-0000:00:14.0-1";
    bool metadata = false;              // uvcvideo's metadata node: unit queries are not supported
    bool usbParent = true;              // false: a platform device without USB attributes
    std::string usbPort = "1-1";        // the USB device it hangs under; nodes may share one
    std::map<std::string, std::string> usbAttributes;  // cameraUsbAttributes() for a camera
};

// A machine whose devices the real libudev enumerates and whose nodes' ioctls the chip models
// answer, through umockdev, with cameras that leave the bus and come back: a node that left
// answers ENODEV at once and is taken out of sysfs at the next scan; a node due back is put
// into sysfs (at its port, with its location) before the scan it is due for.
// The library runs on platform(): the real libc and libudev, with pauses on the virtual clock
// and every enumeration first bringing the testbed up to date. Install it for the test.
class UmockdevBus : public CameraBus {
public:
    UmockdevBus();
    ~UmockdevBus() override;
    UmockdevBus(const UmockdevBus&) = delete;
    UmockdevBus& operator=(const UmockdevBus&) = delete;

    // A node on the bus now, or one known but not on the bus yet.
    void add(BusNode node);
    void addAbsent(BusNode node);

    void leave(const std::string& devnode) override;
    void arriveAfterScans(const std::string& devnode, int scans) override;
    void addAnswerFilter(AnswerFilter filter) override;

    XU_Platform& platform();
    VirtualClock& clock() { return time; }
    int scans();
    bool inSysfs(const std::string& devnode);
    // Keeps umockdev's ioctl thread out while the test looks at or scripts a chip model.
    std::unique_lock<std::recursive_mutex> lockModels() { return std::unique_lock<std::recursive_mutex>(models); }

    struct Node;

private:
    class Platform;
    void beforeScan();
    void plugIn(Node& node);
    void unplug(Node& node);
    Node* find(const std::string& devnode);
    // Umockdev's ioctl thread; answer() runs with the models lock held.
    static gboolean onIoctl(UMockdevIoctlBase* base, UMockdevIoctlClient* client, gpointer user);
    int answer(Node& node, unsigned long request, UMockdevIoctlData* argument);

    struct Testbed;
    std::unique_ptr<Testbed> testbed;
    std::vector<std::unique_ptr<Node>> nodes;
    std::recursive_mutex models;
    std::vector<AnswerFilter> filters;
    VirtualClock time;
    std::unique_ptr<Platform> scanning;
    int scanCount = 0;
};

#endif
