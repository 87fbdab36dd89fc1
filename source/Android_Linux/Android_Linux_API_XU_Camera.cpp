#include "Android_Linux/Android_Linux_API_XU_Camera.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

#include "Extension_Unit_Class/Extension_Unit_Factory.h"
#include "Linux_V4L2_Enum/Device_Record.h"
#include "Extension_Unit/XU_Platform.h"
#include "firmware/firmware_attribute.h"

namespace {

// The largest firmware file taken.
constexpr off_t kLargestFile = 0x80000;

// Closes a descriptor when the call ends, whichever way it ends; 0 is a descriptor like any.
class Descriptor {
public:
    Descriptor(int fd, bool platform) : fd(fd), platform(platform) {}
    ~Descriptor()
    {
        if (fd < 0)
            return;
        if (platform)
            XU_Current_Platform().Close(fd);
        else
            ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd; }

private:
    int fd;
    bool platform;
};

// Reads the whole file; false when it ends early (another process shortened it meanwhile).
bool Read_All(int fd, std::vector<uint8_t>& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

// Opens the camera's node for the download: only a character device whose driver is the
// camera's, so a firmware image never goes to a file, a FIFO or another driver's device.
// -1 with errno set otherwise.
int Open_Camera_Node(const char* path)
{
    struct stat node {};
    if (::stat(path, &node) != 0)
        return -1;
    if (!S_ISCHR(node.st_mode)) {
        errno = ENODEV;
        return -1;
    }
    XU_Platform& platform = XU_Current_Platform();
    const int fd = platform.Open(path, O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return -1;
    v4l2_capability capability;
    int error = 0;
    if (!Query_Capability(fd, capability))
        error = errno;
    else if (!Is_Camera_Driver(capability))
        error = ENODEV;
    if (error == 0)
        return fd;
    platform.Close(fd);
    errno = error;
    return -1;
}

}  // namespace

Android_Linux_API_XU_Camera::Android_Linux_API_XU_Camera() = default;

Android_Linux_API_XU_Camera::~Android_Linux_API_XU_Camera() = default;

const char* Android_Linux_API_XU_Camera::get_error_info()
{
    return return_str.c_str();
}

uint32_t Android_Linux_API_XU_Camera::V4L2_DownLoad_FW_File(const char* Device_Path, const char* FW_PATH)
{
    // One open, and everything after looks at what was opened, never at the name again. A
    // link is followed (firmware is often shipped as a link to the release file); non-blocking,
    // so a FIFO named here is refused below instead of holding the call until a writer comes.
    const Descriptor file(::open(FW_PATH, O_RDONLY | O_NONBLOCK | O_CLOEXEC), false);
    if (file.get() < 0) {
        // Nothing at the end of the name: missing, a dangling link or a loop of links.
        if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP) {
            return_str = "FW not Exist!";
            return FW_Not_Exist;
        }
        return_str = "FW Open Error!";
        return FW_Open_Error;
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) {
        return_str = "FW State Anomaly!";
        return FW_State_Anomaly;
    }
    if (status.st_size > kLargestFile) {
        return_str = "FW Check Length Error!";
        return FW_Check_Length_Error;
    }
    // Only a regular file holds an image to map: a directory, a device or a FIFO is refused
    // before anything is read from it, as is an empty file.
    if (!S_ISREG(status.st_mode) || status.st_size == 0) {
        return_str = "FW MAP ERROR!";
        return FW_MAP_ERROR;
    }
    // Read into memory rather than mapped: a file shortened while it is read gives an error
    // here instead of a fault in the middle of the download.
    std::vector<uint8_t> image(static_cast<size_t>(status.st_size));
    if (!Read_All(file.get(), image)) {
        return_str = "FW MAP ERROR!";
        return FW_MAP_ERROR;
    }
    return V4L2_DownLoad_FW_Bin(Device_Path, image.data(), static_cast<uint32_t>(image.size()));
}

uint32_t Android_Linux_API_XU_Camera::V4L2_DownLoad_FW_Bin(const char* Device_Path, uint8_t* FW_Data, uint32_t FW_size)
{
    const std::unique_ptr<Firmware_Massage_Base_class_Usb_Des> image(
        Firmware_Attribute::get_Base_Usb_Des(FW_Data, FW_size));
    if (!image) {
        return_str = "FW Not Supprot";
        return FW_Not_Supprot;
    }
    if (!image->std_get_Check(false)) {
        return_str = "Fw Check Fail";
        return FW_Check_Fail;
    }
    const uint32_t length = image->std_get_FWLenght();
    uint8_t* prepared = image->std_get_FW();
    // An image whose descriptor block could not be prepared is not downloaded.
    if (prepared == nullptr) {
        return_str = "Fw Check Fail";
        return FW_Check_Fail;
    }
    return static_cast<uint32_t>(V4L2_DownLoad(Device_Path, prepared, length, nullptr));
}

int32_t Android_Linux_API_XU_Camera::V4L2_Test()
{
    return 0;
}

int32_t Android_Linux_API_XU_Camera::V4L2_DownLoad(const char* Device_Path, uint8_t* pFW_Data, uint32_t size,
                                                   float* pf_Schedule)
{
    const Descriptor device(Open_Camera_Node(Device_Path), true);
    if (device.get() < 0) {
        return_str = "v4l2 Open Device error";
        perror("Open V4L2 Device Fail");
        return v4l2_Open_Dev_error;
    }
    // Given back before the node is closed: the protocol's unit pair works on the descriptor.
    const std::unique_ptr<Extension_Unit_Base_Protocol, void (*)(Extension_Unit_Base_Protocol*)> protocol(
        Get_Extension_Unit(device.get()), [](Extension_Unit_Base_Protocol* p) { Delete_Extension_Unit(p); });
    if (!protocol)
        return DownLoad_Fail;
    if (protocol->Download_Firmware(pFW_Data, size, pf_Schedule) != 0) {
        return_str = "DownLoad_Fail";
        return DownLoad_Fail;
    }
    protocol->reset();
    return Success;
}
