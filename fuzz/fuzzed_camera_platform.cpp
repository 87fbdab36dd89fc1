/*
 * Answers the library's system calls from the fuzz input, so each consumed byte decides a success,
 * an errno or the content returned. Open hands out rising descriptors kept in a list, and Close
 * and Ioctl accept only listed ones; that list lets the fuzzer check afterwards that nothing stays
 * open. Each accepted Ioctl first draws a possible driver error, then fills a capability record or
 * an extension-unit answer. Enumeration invents up to three video nodes with optional USB
 * attributes.
 */
#include "fuzzed_camera_platform.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include <linux/usb/video.h>
#include <linux/uvcvideo.h>
#include <linux/videodev2.h>

namespace {

// The errnos a camera's driver gives, with those the retry rule repeats among them.
constexpr int kDriverErrors[] = {EINTR, EAGAIN, ETIMEDOUT, EPIPE, ENOENT, ENOBUFS, EIO, ENODEV, EBUSY, EFAULT};

// Attribute names offered for each USB parent; one input bool includes or skips each one.
const char* const kUsbAttributes[] = {"idVendor", "idProduct", "bcdDevice", "busnum", "devnum",
                                      "manufacturer", "product", "serial"};

// Writes a driver-like text into an already zeroed field. The text is either the fixed driver name
// or up to capacity input bytes, and fewer when the input runs short.
void Fill_Text(FuzzedDataProvider& input, uint8_t* field, size_t capacity)
{
    // Often the camera's own driver, so the library goes on to ask the chip.
    if (input.ConsumeBool()) {
        std::strncpy(reinterpret_cast<char*>(field), "uvcvideo", capacity);
        return;
    }
    const std::vector<uint8_t> bytes = input.ConsumeBytes<uint8_t>(input.ConsumeIntegralInRange<size_t>(0, capacity));
    std::copy(bytes.begin(), bytes.end(), field);
}

}  // namespace

int FuzzedCameraPlatform::Fail(int error)
{
    errno = error;
    return -1;
}

// Only picks 224 to 255 fail, which is 32 of 256 values, and the errno is pick modulo 10. For
// example, 230 gives index 0, EINTR. An exhausted input always fails with EIO.
int FuzzedCameraPlatform::DrawError()
{
    if (input.remaining_bytes() == 0)
        return EIO;
    const uint8_t pick = input.ConsumeIntegral<uint8_t>();
    // One query in eight fails.
    if (pick < 224)
        return 0;
    return kDriverErrors[pick % (sizeof kDriverErrors / sizeof kDriverErrors[0])];
}

// An exhausted input or a byte of 240 or above refuses the open. Descriptors start at 100 and are
// never reused within one object.
int FuzzedCameraPlatform::Open(const char*, int)
{
    if (input.remaining_bytes() == 0 || input.ConsumeIntegral<uint8_t>() >= 240)
        return Fail(ENOENT);
    open.push_back(nextFd);
    return nextFd++;
}

// A second close of the same descriptor gives EBADF, since it is no longer listed.
int FuzzedCameraPlatform::Close(int fd)
{
    auto found = std::find(open.begin(), open.end(), fd);
    if (found == open.end())
        return Fail(EBADF);
    open.erase(found);
    return 0;
}

int FuzzedCameraPlatform::Ioctl(int fd, unsigned long request, void* arg)
{
    // These checks consume no input, so a bad descriptor or a null argument leaves the byte stream
    // unchanged.
    if (std::find(open.begin(), open.end(), fd) == open.end())
        return Fail(EBADF);
    if (arg == nullptr)
        return Fail(EFAULT);
    const int error = DrawError();
    if (error != 0)
        return Fail(error);
    if (request == VIDIOC_QUERYCAP) {
        auto* capability = static_cast<v4l2_capability*>(arg);
        // Zeroed first, so any text bytes that Fill_Text leaves untouched stay nul.
        std::memset(capability, 0, sizeof *capability);
        Fill_Text(input, capability->driver, sizeof capability->driver);
        Fill_Text(input, capability->card, sizeof capability->card);
        Fill_Text(input, capability->bus_info, sizeof capability->bus_info);
        capability->capabilities = input.ConsumeIntegral<uint32_t>();
        return 0;
    }
    if (request != UVCIOC_CTRL_QUERY)
        return Fail(ENOTTY);
    auto* query = static_cast<uvc_xu_control_query*>(arg);
    if (query->data == nullptr)
        return Fail(EFAULT);
    // Writes succeed without reading the input or the caller's data.
    if (query->query == UVC_SET_CUR)
        return 0;
    // GET_LEN, GET_CUR and anything else that reads: exactly the asked bytes, from the input
    // while it lasts, zeros after.
    const std::vector<uint8_t> answer = input.ConsumeBytes<uint8_t>(query->size);
    // ConsumeBytes returns fewer bytes once the input runs short, and the zero fill covers the
    // rest of size.
    std::memset(query->data, 0, query->size);
    std::copy(answer.begin(), answer.end(), query->data);
    return 0;
}

bool FuzzedCameraPlatform::Enumerate_Video_Nodes(std::vector<XU_Video_Node>& nodes)
{
    // No input or a false bool reports that enumeration failed. Otherwise it makes 0 to 3 nodes
    // named from /dev/video0 onward, each attribute text at most 16 characters.
    if (input.remaining_bytes() == 0 || !input.ConsumeBool())
        return false;
    const int count = input.ConsumeIntegralInRange<int>(0, 3);
    for (int i = 0; i < count; ++i) {
        XU_Video_Node node;
        node.devnode = "/dev/video" + std::to_string(i);
        node.has_usb_parent = input.ConsumeBool();
        if (node.has_usb_parent) {
            for (const char* name : kUsbAttributes)
                if (input.ConsumeBool())
                    node.usb_attributes[name] = input.ConsumeRandomLengthString(16);
        }
        nodes.push_back(std::move(node));
    }
    return true;
}
