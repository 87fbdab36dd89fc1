// A program that writes a calibration file into the camera's flash from a worker thread while
// another thread of it is the one that takes the process's signals:
//   threaded_calibration_write NODE PATH worker-blocks|main-blocks
// worker-blocks: the writing thread blocks SIGHUP, SIGINT, SIGQUIT and SIGTERM, the main thread
// (waiting for it) takes them; main-blocks: the other way round. It prints "lived on" when the
// write has ended and it is still running.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "korvell_camera.h"

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    const bool workerBlocks = std::strcmp(argv[3], "worker-blocks") == 0;
    sigset_t stops;
    sigemptyset(&stops);
    for (int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM})
        sigaddset(&stops, signal);
    KorvellCamera camera(std::atoi(argv[1]));
    if (!workerBlocks)
        pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    bool written = false;
    std::thread worker([&] {
        pthread_sigmask(workerBlocks ? SIG_BLOCK : SIG_UNBLOCK, &stops, nullptr);
        written = camera.updateCalibParams2Flash(argv[2]);
    });
    worker.join();
    std::printf("lived on\n");
    std::fflush(stdout);
    return written ? 0 : 1;
}
