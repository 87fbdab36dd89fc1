#ifndef EXAMPLES_STOP_SIGNAL_H
#define EXAMPLES_STOP_SIGNAL_H

#include <csignal>

// Set when SIGINT or SIGTERM arrived. The programs poll it once per turn of their loop and
// then stop capture and destroy the camera as after Escape, so the frame-share segment is
// removed and the camera gets its closing code.
extern volatile std::sig_atomic_t killSignalFlag;

// The handler: sets killSignalFlag and puts one byte into the stop-signal pipe.
void ctrl_c_handler(int);

// Installs ctrl_c_handler for SIGINT and SIGTERM (no flags, empty mask).
void installStopHandler();

// The read end of the pipe ctrl_c_handler writes to, for a thread that waits for a stop
// signal; -1 before installStopHandler.
int stopSignalPipe();

#endif
