#ifndef KIT_TESTS_DEFAULT_SIGNALS_SPAWN_H
#define KIT_TESTS_DEFAULT_SIGNALS_SPAWN_H

#include <signal.h>
#include <spawn.h>

// Spawn attributes that start a program with every signal at its default action and none
// blocked, whatever the starting process ignores or blocks: a program started with SIGPIPE
// already ignored never shows what it does when its output pipe closes.
class DefaultSignalsSpawn {
public:
    DefaultSignalsSpawn()
    {
        posix_spawnattr_init(&attributes);
        sigset_t everyOne;
        sigfillset(&everyOne);
        sigdelset(&everyOne, SIGKILL);
        sigdelset(&everyOne, SIGSTOP);
        posix_spawnattr_setsigdefault(&attributes, &everyOne);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    }
    ~DefaultSignalsSpawn() { posix_spawnattr_destroy(&attributes); }
    DefaultSignalsSpawn(const DefaultSignalsSpawn&) = delete;
    DefaultSignalsSpawn& operator=(const DefaultSignalsSpawn&) = delete;

    const posix_spawnattr_t* get() const { return &attributes; }

private:
    posix_spawnattr_t attributes;
};

#endif
