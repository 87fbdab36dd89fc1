#ifndef EXAMPLES_STOP_SIGNAL_H
#define EXAMPLES_STOP_SIGNAL_H

#include <csignal>

// Set when SIGINT or SIGTERM arrived. The programs poll it once per turn of their loop and
// then stop capture and destroy the camera as after Escape, so the frame-share segment is
// removed and the camera gets its closing code.
extern volatile std::sig_atomic_t killSignalFlag;

// The handler: only sets killSignalFlag.
void ctrl_c_handler(int);

// Installs ctrl_c_handler for SIGINT and SIGTERM (no flags, empty mask).
void installStopHandler();

#endif
