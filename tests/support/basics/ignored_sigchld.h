#ifndef KIT_TESTS_IGNORED_SIGCHLD_H
#define KIT_TESTS_IGNORED_SIGCHLD_H

#include <gtest/gtest.h>

#include <signal.h>

// While it lives, the process ignores SIGCHLD as some hosts do: the kernel reaps their
// children at once, and waitpid for one answers ECHILD. The disposition before is restored.
class IgnoredSigchld {
public:
    explicit IgnoredSigchld(bool ignore = true) : active(ignore)
    {
        if (!active) return;
        struct sigaction ignoring = {};
        ignoring.sa_handler = SIG_IGN;
        EXPECT_EQ(sigaction(SIGCHLD, &ignoring, &previous), 0);
    }
    ~IgnoredSigchld()
    {
        if (active) sigaction(SIGCHLD, &previous, nullptr);
    }
    IgnoredSigchld(const IgnoredSigchld&) = delete;
    IgnoredSigchld& operator=(const IgnoredSigchld&) = delete;

private:
    bool active;
    struct sigaction previous = {};
};

#endif
