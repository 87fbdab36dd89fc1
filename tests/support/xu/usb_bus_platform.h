#ifndef KIT_TESTS_XU_USB_BUS_PLATFORM_H
#define KIT_TESTS_XU_USB_BUS_PLATFORM_H

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <linux/uvcvideo.h>

#include "model_platform.h"

// The emulated machine with cameras that leave the bus and come back: a node that left is
// neither listed nor opened, and a descriptor opened on it before it left answers ENODEV as
// a device gone from uvcvideo does. A node may be set to arrive after a number of further
// scans, which is how a restarted camera reappears (at its old node and location, or at
// another node added for the purpose with another location).
class UsbBusPlatform : public ModelPlatform {
public:
    explicit UsbBusPlatform(VirtualClock& clock);

    // Adds a node that is not on the bus yet.
    void addAbsentNode(EmulatedNode node);
    // The node leaves the bus now.
    void leave(const std::string& devnode);
    // The node is listed from the scan after `scans` further scans (0: from the next scan).
    void arriveAfterScans(const std::string& devnode, int scans);
    bool present(const std::string& devnode) const;
    // Scans so far.
    int scans() const { return scanCount; }
    // Sees every extension-unit query a camera answered, after the answer, with the node it
    // came through (a GET_CUR's data may be changed: a flash cell that does not hold what was
    // written). Filters run in the order added.
    using AnswerFilter = std::function<void(const std::string& devnode, uvc_xu_control_query&)>;
    void addAnswerFilter(AnswerFilter filter) { answerFilters.push_back(std::move(filter)); }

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
