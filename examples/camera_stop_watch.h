#ifndef EXAMPLES_CAMERA_STOP_WATCH_H
#define EXAMPLES_CAMERA_STOP_WATCH_H

#include <thread>

class StereoCamera;

// Stops the camera's compute and capture from a thread of its own as soon as a stop signal
// arrives (installStopHandler first). The signal handler may only set a flag, and the program's
// loop reads that flag only when its getter returns; a getter waiting for a frame from a camera
// that stopped delivering or was unplugged returns only once capture stops. This thread makes
// that stop, so the loop sees the flag at once.
class CameraStopWatch {
public:
    explicit CameraStopWatch(StereoCamera& camera);
    ~CameraStopWatch();
    CameraStopWatch(const CameraStopWatch&) = delete;
    CameraStopWatch& operator=(const CameraStopWatch&) = delete;

    // Ends the watch, waiting for a stop in progress; afterwards the program's own stops find
    // nothing left running and no two threads stop the camera at once.
    void finish();

private:
    int wake[2] = {-1, -1};
    std::thread watcher;
};

#endif
