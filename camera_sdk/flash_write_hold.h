#ifndef CAMERA_SDK_FLASH_WRITE_HOLD_H
#define CAMERA_SDK_FLASH_WRITE_HOLD_H

#include <signal.h>

// Holds the signals that would end the process (SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE)
// while the camera's flash is written: a download cut short leaves a camera that does not
// boot, a block write cut short one without its calibration. A signal that comes meanwhile is
// kept until the hold ends and then handed to the caller; a write to a closed pipe fails as an
// error instead of ending the process. Signals the process ignores or handles itself are left
// as they are. One hold at a time, on the thread that writes the flash.
class FlashWriteHold {
public:
    FlashWriteHold();
    ~FlashWriteHold() { release(); }
    FlashWriteHold(const FlashWriteHold&) = delete;
    FlashWriteHold& operator=(const FlashWriteHold&) = delete;

    // Ends the hold (once) and gives the first signal that came during it, 0 for none. The
    // signal has not been acted on.
    int release();

private:
    static constexpr int kCount = 5;
    bool holding = true;
    int held = 0;
    sigset_t maskBefore;
    struct sigaction actionBefore[kCount];
    bool replaced[kCount] = {};
};

// Acts on a signal a hold gave (0: none) as it would have been acted on when it came: sends it
// to the process, where any thread that does not block it takes it.
void actOnHeldSignal(int signal);

#endif
