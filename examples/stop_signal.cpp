#include "stop_signal.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

volatile std::sig_atomic_t killSignalFlag = 0;

namespace {

int signalPipe[2] = {-1, -1};

}  // namespace

void ctrl_c_handler(int)
{
    killSignalFlag = 1;
    // Only async-signal-safe calls here; a full pipe already tells the watcher enough.
    const int savedErrno = errno;
    if (signalPipe[1] >= 0) {
        const char stop = 's';
        const ssize_t written = write(signalPipe[1], &stop, 1);
        (void)written;
    }
    errno = savedErrno;
}

void installStopHandler()
{
    // The handler must never block on the pipe: its write end does not wait.
    if (signalPipe[0] < 0 && pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) signalPipe[0] = signalPipe[1] = -1;
    struct sigaction action {};
    action.sa_handler = ctrl_c_handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int stopSignalPipe() { return signalPipe[0]; }
