/*
 * Stands in for the system calls of the extension-unit library: opens of listed paths give
 * descriptors tied to a node and its chip model, ioctls answer capability queries or pass control
 * queries to the chip, and sleeps only advance the virtual clock. Open flags and ioctl numbers are
 * recorded in order.
 */
#include "model_platform.h"

#include <cerrno>

#include <linux/uvcvideo.h>
#include <linux/videodev2.h>

#include "v4l2_identity.h"

ModelPlatform::ModelPlatform(VirtualClock& clock) : time(clock) {}

void ModelPlatform::addNode(EmulatedNode node)
{
    nodes.push_back(std::move(node));
    // The chip then reads its time from the same virtual clock, so pauses taken here move it too.
    if (nodes.back().chip != nullptr)
        nodes.back().chip->setTimeSource([this] { return time.nowUs(); });
}

int ModelPlatform::attach(ChipModel& chip)
{
    chip.setTimeSource([this] { return time.nowUs(); });
    // Descriptors start at 100 and only count up, so a closed one is never handed out again.
    const int fd = nextFd++;
    files[fd] = OpenFile{nullptr, &chip};
    return fd;
}

int ModelPlatform::Open(const char* path, int flags)
{
    flagsSeen.push_back(flags);
    for (const EmulatedNode& node : nodes) {
        if (path == nullptr || node.devnode != path)
            continue;
        // A node marked not to open ends the search, so the result is ENOENT even if a later node
        // has the same path.
        if (!node.opens)
            break;
        const int fd = nextFd++;
        files[fd] = OpenFile{&node, node.chip};
        return fd;
    }
    errno = ENOENT;
    return -1;
}

int ModelPlatform::Close(int fd)
{
    // Closing an unknown or already closed descriptor fails with EBADF.
    if (files.erase(fd) == 0) {
        errno = EBADF;
        return -1;
    }
    return 0;
}

int ModelPlatform::Ioctl(int fd, unsigned long request, void* arg)
{
    requests.push_back(request);
    auto file = files.find(fd);
    if (file == files.end()) {
        errno = EBADF;
        return -1;
    }
    if (request == VIDIOC_QUERYCAP) {
        const EmulatedNode* node = file->second.node;
        if (node == nullptr || !node->answersQuerycap) {
            errno = EINVAL;
            return -1;
        }
        *static_cast<v4l2_capability*>(arg) = uvcCapability(node->card, node->driver, node->busInfo);
        return 0;
    }
    if (request == UVCIOC_CTRL_QUERY) {
        ChipModel* chip = file->second.chip;
        if (chip == nullptr) {
            // uvcvideo on a device without extension units.
            errno = ENOENT;
            return -1;
        }
        auto* query = static_cast<uvc_xu_control_query*>(arg);
        // A nonzero error from the chip is returned as errno with -1.
        const int error = chip->query(query->unit, query->selector, query->query, query->size, query->data);
        if (error != 0) {
            errno = error;
            return -1;
        }
        return 0;
    }
    // Any other request is refused with ENOTTY, after being recorded.
    errno = ENOTTY;
    return -1;
}

void ModelPlatform::Usleep(uint32_t microseconds)
{
    time.pause(microseconds);
}

void ModelPlatform::Sleep(uint32_t seconds)
{
    // Widened to 64 bits before scaling, so 5000 seconds gives 5000000000 us without wrapping.
    time.pause(uint64_t{seconds} * 1000000u);
}

bool ModelPlatform::Enumerate_Video_Nodes(std::vector<XU_Video_Node>& listed)
{
    if (!enumerationAvailable)
        return false;
    for (const EmulatedNode& node : nodes) {
        XU_Video_Node entry;
        entry.devnode = node.devnode;
        entry.has_usb_parent = node.hasUsbParent;
        if (node.hasUsbParent)
            entry.usb_attributes = node.usbAttributes;
        listed.push_back(std::move(entry));
    }
    return true;
}

std::set<int> ModelPlatform::openDescriptors() const
{
    std::set<int> open;
    for (const auto& [fd, file] : files)
        open.insert(fd);
    return open;
}
