#include "stop_signal.h"

#include <signal.h>

volatile std::sig_atomic_t killSignalFlag = 0;

void ctrl_c_handler(int) { killSignalFlag = 1; }

void installStopHandler()
{
    struct sigaction action {};
    action.sa_handler = ctrl_c_handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}
