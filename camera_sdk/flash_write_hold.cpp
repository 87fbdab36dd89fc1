#include "flash_write_hold.h"

#include <pthread.h>
#include <unistd.h>

#include <csignal>

namespace {

constexpr int kHeldSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE};

volatile std::sig_atomic_t firstHeld = 0;

void keepSignal(int signal)
{
    if (firstHeld == 0)
        firstHeld = signal;
}

}  // namespace

FlashWriteHold::FlashWriteHold()
{
    static_assert(sizeof kHeldSignals / sizeof kHeldSignals[0] == kCount, "one saved action per held signal");
    firstHeld = 0;
    sigset_t blocked;
    sigemptyset(&blocked);
    for (int i = 0; i < kCount; ++i) {
        struct sigaction now {};
        sigaction(kHeldSignals[i], nullptr, &now);
        if ((now.sa_flags & SA_SIGINFO) != 0 || now.sa_handler != SIG_DFL)
            continue;
        // Blocked on this thread, the signal waits for the end of the hold; the handler keeps
        // it when another thread of the process is the one that takes it.
        struct sigaction keeping {};
        keeping.sa_handler = keepSignal;
        sigfillset(&keeping.sa_mask);
        keeping.sa_flags = SA_RESTART;
        replaced[i] = sigaction(kHeldSignals[i], &keeping, &actionBefore[i]) == 0;
        if (replaced[i])
            sigaddset(&blocked, kHeldSignals[i]);
    }
    pthread_sigmask(SIG_BLOCK, &blocked, &maskBefore);
}

int FlashWriteHold::release()
{
    if (!holding)
        return held;
    holding = false;
    // What came while blocked is delivered to the keeping handler as the mask is restored.
    pthread_sigmask(SIG_SETMASK, &maskBefore, nullptr);
    for (int i = 0; i < kCount; ++i)
        if (replaced[i])
            sigaction(kHeldSignals[i], &actionBefore[i], nullptr);
    held = firstHeld;
    return held;
}

void actOnHeldSignal(int signal)
{
    // To the process, not to the writing thread: the program may block the signal on that
    // thread and take it on another (its main thread, say), and a signal raised on a thread
    // that blocks it waits there for ever.
    if (signal != 0)
        kill(getpid(), signal);
}
