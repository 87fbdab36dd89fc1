/*
 * Emulates cameras leaving and rejoining the bus on top of the model platform. An absent node is
 * left out of scans and refuses opens with ENOENT. Each departure raises the node's visit count,
 * so a descriptor opened during an earlier visit fails its ioctls with ENODEV. Pending arrivals
 * are settled at the start of each scan, and successful UVC control queries pass through the
 * registered answer filters.
 */
#include "usb_bus_platform.h"

#include <cerrno>

UsbBusPlatform::UsbBusPlatform(VirtualClock& clock) : ModelPlatform(clock) {}

void UsbBusPlatform::addAbsentNode(EmulatedNode node)
{
    // Marked absent before it is added, so the base platform knows the node while scans and opens
    // skip it until an arrival clears it.
    absent.insert(node.devnode);
    addNode(std::move(node));
}

void UsbBusPlatform::leave(const std::string& devnode)
{
    absent.insert(devnode);
    // Leaving cancels an arrival that was still pending for the node.
    arrivals.erase(devnode);
    ++visit[devnode];
}

void UsbBusPlatform::arriveAfterScans(const std::string& devnode, int scans)
{
    // With scanCount 2 and scans 1, afterScan is 4: scan 3 still skips the node and scan 4 lists
    // it. With scans 0, the very next scan lists it.
    arrivals[devnode] = Arrival{scanCount + 1 + scans};
}

bool UsbBusPlatform::present(const std::string& devnode) const
{
    return absent.count(devnode) == 0;
}

int UsbBusPlatform::Open(const char* path, int flags)
{
    if (path != nullptr && !present(path)) {
        errno = ENOENT;
        return -1;
    }
    const int fd = ModelPlatform::Open(path, flags);
    // Records the node and its visit at open time; visit[path] starts at 0 for a node that never
    // left.
    if (fd >= 0)
        openVisits[fd] = {path, visit[path]};
    return fd;
}

int UsbBusPlatform::Close(int fd)
{
    openVisits.erase(fd);
    return ModelPlatform::Close(fd);
}

int UsbBusPlatform::Ioctl(int fd, unsigned long request, void* arg)
{
    auto opened = openVisits.find(fd);
    // The count only grows, so a node that left and came back still fails descriptors from before
    // it left.
    if (opened != openVisits.end() && visit[opened->second.first] != opened->second.second) {
        errno = ENODEV;
        return -1;
    }
    const int result = ModelPlatform::Ioctl(fd, request, arg);
    // Filters see the query only after the base platform answered it successfully.
    if (result == 0 && request == UVCIOC_CTRL_QUERY) {
        // Descriptors handed out below the scan (attach) have no node.
        const std::string devnode = opened != openVisits.end() ? opened->second.first : std::string();
        for (const AnswerFilter& filter : answerFilters)
            filter(devnode, *static_cast<uvc_xu_control_query*>(arg));
    }
    return result;
}

bool UsbBusPlatform::Enumerate_Video_Nodes(std::vector<XU_Video_Node>& nodes)
{
    // Counted first so that afterScan values set by arriveAfterScans compare against this scan's
    // number.
    ++scanCount;
    for (auto arrival = arrivals.begin(); arrival != arrivals.end();) {
        if (arrival->second.afterScan <= scanCount) {
            absent.erase(arrival->first);
            arrival = arrivals.erase(arrival);
        } else {
            ++arrival;
        }
    }
    std::vector<XU_Video_Node> all;
    if (!ModelPlatform::Enumerate_Video_Nodes(all))
        return false;
    for (XU_Video_Node& node : all)
        if (present(node.devnode))
            nodes.push_back(std::move(node));
    return true;
}
