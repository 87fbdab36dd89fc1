#ifndef KIT_TESTS_XU_USB_BUS_PLATFORM_H
#define KIT_TESTS_XU_USB_BUS_PLATFORM_H

#include <map>
#include <set>
#include <string>
#include <vector>

#include "camera_bus.h"
#include "model_platform.h"

// The emulated machine with cameras that leave the bus and come back: a node that left is
// neither listed nor opened, and a descriptor opened on it before it left answers ENODEV as
// a device gone from uvcvideo does. A node may be set to arrive after a number of further
// scans, which is how a restarted camera reappears (at its old node and location, or at
// another node added for the purpose with another location).
class UsbBusPlatform : public ModelPlatform, public CameraBus {
public:
    explicit UsbBusPlatform(VirtualClock& clock);

    // Adds a node that is not on the bus yet.
    void addAbsentNode(EmulatedNode node);
    void leave(const std::string& devnode) override;
    void arriveAfterScans(const std::string& devnode, int scans) override;
    void addAnswerFilter(AnswerFilter filter) override { answerFilters.push_back(std::move(filter)); }
    bool present(const std::string& devnode) const;
    // Scans so far.
    int scans() const { return scanCount; }

    int Open(const char* path, int flags) override;
    int Close(int fd) override;
    int Ioctl(int fd, unsigned long request, void* arg) override;
    bool Enumerate_Video_Nodes(std::vector<XU_Video_Node>& nodes) override;

private:
    struct Arrival {
        int afterScan;  // listed from this scan number on
    };
    std::set<std::string> absent;
    std::map<std::string, Arrival> arrivals;
    // Each node's visit on the bus, counted up when it leaves; descriptors remember theirs.
    std::map<std::string, int> visit;
    std::map<int, std::pair<std::string, int>> openVisits;
    int scanCount = 0;
    std::vector<AnswerFilter> answerFilters;
};

#endif
