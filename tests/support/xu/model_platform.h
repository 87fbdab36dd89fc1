#ifndef KIT_TESTS_XU_MODEL_PLATFORM_H
#define KIT_TESTS_XU_MODEL_PLATFORM_H

#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Extension_Unit/XU_Platform.h"
#include "chip_model.h"
#include "virtual_clock.h"

// One video node of the emulated machine.
struct EmulatedNode {
    std::string devnode;             // "/dev/videoN"
    ChipModel* chip = nullptr;       // null: a video device without the camera's units
    bool opens = true;               // false: open fails with ENOENT
    bool answersQuerycap = true;     // false: VIDIOC_QUERYCAP fails with EINVAL
    std::string card = "Korvell Stereo Camera";
    std::string driver = "uvcvideo";
    std::string busInfo = "usb-0000:00:14.0-1";
    bool hasUsbParent = true;
    std::map<std::string, std::string> usbAttributes;
};

// The operating system as the extension-unit library sees it in unit tests: video nodes
// backed by chip models, descriptors that only this object hands out, pauses that advance a
// virtual clock, and an enumeration that lists the nodes in the order added.
class ModelPlatform : public XU_Platform {
public:
    explicit ModelPlatform(VirtualClock& clock);

    void addNode(EmulatedNode node);
    // The enumeration service fails to start.
    void setEnumerationAvailable(bool available) { enumerationAvailable = available; }
    // A descriptor on a chip, as if its node had been opened; for tests below the scan.
    int attach(ChipModel& chip);

    int Open(const char* path, int flags) override;
    int Close(int fd) override;
    int Ioctl(int fd, unsigned long request, void* arg) override;
    void Usleep(uint32_t microseconds) override;
    void Sleep(uint32_t seconds) override;
    bool Enumerate_Video_Nodes(std::vector<XU_Video_Node>& nodes) override;

    // Descriptors open now, and the flags of every open in order.
    std::set<int> openDescriptors() const;
    const std::vector<int>& openFlags() const { return flagsSeen; }
    // Every ioctl request number in order.
    const std::vector<unsigned long>& ioctlRequests() const { return requests; }
    VirtualClock& clock() { return time; }

private:
    struct OpenFile {
        const EmulatedNode* node;  // null for attached chips
        ChipModel* chip;
    };
    VirtualClock& time;
    std::deque<EmulatedNode> nodes;  // stable addresses: open files point at their node
    std::map<int, OpenFile> files;
    std::vector<int> flagsSeen;
    std::vector<unsigned long> requests;
    int nextFd = 100;
    bool enumerationAvailable = true;
};

// Installs a platform for the extension-unit library for one scope.
class ScopedPlatform {
public:
    explicit ScopedPlatform(XU_Platform& platform) { XU_Install_Platform(&platform); }
    ~ScopedPlatform() { XU_Install_Platform(nullptr); }
    ScopedPlatform(const ScopedPlatform&) = delete;
    ScopedPlatform& operator=(const ScopedPlatform&) = delete;
};

#endif
