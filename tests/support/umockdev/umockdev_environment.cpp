/*
 * Gets a test program running with umockdev's preload library. prepareUmockdevEnvironment sets
 * LD_PRELOAD and the OpenCV and sanitizer variables. reexecUnderUmockdev applies them and runs the
 * same binary again in place of this process, using a marker variable so that a re-run that still
 * lacks the preload ends instead of starting over.
 */
#include "umockdev_environment.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

constexpr const char* kPreload = "libumockdev-preload.so.0";
constexpr const char* kReexecMarker = "KIT_UMOCKDEV_REEXEC";

// Puts option in front of any earlier value, joined by the separator, and keeps the value
// unchanged when the option already occurs in it; e.g. LD_PRELOAD="libx.so" becomes
// "libumockdev-preload.so.0:libx.so".
void prependOption(const char* variable, const std::string& option, const char* separator)
{
    const char* current = getenv(variable);
    std::string value = option;
    if (current != nullptr && *current != '\0' && std::string(current).find(option) == std::string::npos)
        value += separator + std::string(current);
    else if (current != nullptr && std::string(current).find(option) != std::string::npos)
        value = current;
    setenv(variable, value.c_str(), 1);
}

}  // namespace

// Scans the mapped files of the process; if /proc/self/maps cannot be opened, no line is read and
// the answer is false.
bool umockdevPreloaded()
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find("libumockdev-preload") != std::string::npos)
            return true;
    }
    return false;
}

void prepareUmockdevEnvironment()
{
    prependOption("LD_PRELOAD", kPreload, ":");
    setenv("OPENCV_VIDEOIO_PRIORITY_LIST", "V4L2", 1);
    setenv("OPENCV_VIDEOIO_V4L_SELECT_TIMEOUT", std::to_string(kOpenCvSelectTimeoutSeconds).c_str(), 1);
    // A node that does not open falls through to the other backends; gphoto2's unloads its
    // camera drivers with allocations the leak checker cannot attribute.
    setenv("OPENCV_VIDEOIO_PRIORITY_GPHOTO2", "0", 1);
    prependOption("ASAN_OPTIONS", "verify_asan_link_order=0", ":");
    prependOption("LSAN_OPTIONS", std::string("suppressions=") + KIT_LSAN_GLIB_SUPPRESSIONS, ":");
}

void reexecUnderUmockdev(char** argv)
{
    if (umockdevPreloaded())
        return;
    // The marker is set only just before the exec, so finding it means this is already the re-run
    // and the preload still did not load; exiting here stops the program from running itself
    // forever.
    if (getenv(kReexecMarker) != nullptr) {
        fprintf(stderr, "umockdev's preload library %s could not be loaded\n", kPreload);
        exit(2);
    }
    setenv(kReexecMarker, "1", 1);
    prepareUmockdevEnvironment();
    // Reruns the same binary with the same arguments and the updated environment; execv returns
    // only when it fails.
    execv("/proc/self/exe", argv);
    perror("cannot run the program again under umockdev");
    exit(2);
}
