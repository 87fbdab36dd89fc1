#include "camera_stop_watch.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "stereo_camera.h"
#include "stop_signal.h"

namespace {

// Waits until the stop-signal pipe or the wake-up pipe can be read; true for a stop signal.
bool waitForStopSignal(int wakeFd)
{
    pollfd watched[2] = {{stopSignalPipe(), POLLIN, 0}, {wakeFd, POLLIN, 0}};
    for (;;) {
        if (poll(watched, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (watched[0].revents != 0) return true;
        if (watched[1].revents != 0) return false;
    }
}

}  // namespace

CameraStopWatch::CameraStopWatch(StereoCamera& camera)
{
    if (stopSignalPipe() < 0 || pipe2(wake, O_CLOEXEC) != 0) return;
    const int wakeFd = wake[0];
    watcher = std::thread([&camera, wakeFd] {
        if (!waitForStopSignal(wakeFd)) return;
        // Compute reads from capture, so it stops first, as at the end of every program.
        camera.stopStereoCompute();
        camera.stopCapture();
    });
}

CameraStopWatch::~CameraStopWatch() { finish(); }

void CameraStopWatch::finish()
{
    if (watcher.joinable()) {
        const char done = 'q';
        const ssize_t written = write(wake[1], &done, 1);
        (void)written;
        watcher.join();
    }
    for (int& fd : wake) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}
