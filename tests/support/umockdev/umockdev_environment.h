#ifndef KIT_TESTS_UMOCKDEV_UMOCKDEV_ENVIRONMENT_H
#define KIT_TESTS_UMOCKDEV_UMOCKDEV_ENVIRONMENT_H

// Whether umockdev's preload library is loaded into this process.
bool umockdevPreloaded();

// How long OpenCV's V4L2 backend waits in select() for a frame before a read fails, in the
// environment below (its own default is 10 s).
constexpr int kOpenCvSelectTimeoutSeconds = 1;

// Sets the environment a program needs to run against the emulated camera: umockdev's preload
// library first in LD_PRELOAD; OpenCV on its V4L2 backend (Debian's OpenCV tries GStreamer
// first, which umockdev cannot serve) giving up on a silent device after a second;
// AddressSanitizer accepting umockdev loaded first; LeakSanitizer not counting GLib's type
// system, which lives until exit.
void prepareUmockdevEnvironment();

// Makes sure this process runs with umockdev's preload library: when it does not, prepares
// the environment and runs the program again in place of this process. Returns only in the
// preloaded process; ends the process when the preload cannot be had.
void reexecUnderUmockdev(char** argv);

#endif
