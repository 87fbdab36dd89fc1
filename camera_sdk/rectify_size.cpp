#include "rectify_size.h"

#include <unistd.h>

#include <climits>
#include <cstdint>
#include <fstream>

namespace {

// Eight float tables (x and y, two cameras, two geometries) and the remap's form of the four
// pairs: 16-bit whole positions (x and y) and a 16-bit interpolation cell per pixel.
constexpr uint64_t tableBytesPerPixel = 8 * sizeof(float) + 4 * (2 * sizeof(int16_t) + sizeof(uint16_t));

// The kernel's estimate of the memory a process can take without swapping or ending another
// one (free memory plus the caches it can drop).
uint64_t availableMemoryBytes()
{
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    uint64_t kilobytes = 0;
    std::string unit;
    while (meminfo >> key >> kilobytes >> unit) {
        if (key == "MemAvailable:") return kilobytes * 1024;
    }
    // Kernels before 3.14 do not give the estimate; free memory alone is the safe side.
    return static_cast<uint64_t>(sysconf(_SC_AVPHYS_PAGES)) * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

uint64_t rectifyTableBytes(cv::Size size)
{
    return static_cast<uint64_t>(size.width) * static_cast<uint64_t>(size.height) * tableBytesPerPixel;
}

std::string sizeText(cv::Size size) { return std::to_string(size.width) + "x" + std::to_string(size.height); }

}  // namespace

bool rectifyTablesFit(cv::Size size, std::string& reason)
{
    if (size.width >= SHRT_MAX || size.height >= SHRT_MAX) {
        reason = "Rectified frame size " + sizeText(size) + " refused: each side must be below 32767 pixels";
        return false;
    }
    const uint64_t needed = rectifyTableBytes(size), available = availableMemoryBytes();
    if (needed > available) {
        reason = "Rectified frame size " + sizeText(size) + " refused: its rectification tables need " +
                 std::to_string(needed >> 20) + " MB, the machine has " + std::to_string(available >> 20) +
                 " MB free";
        return false;
    }
    return true;
}
