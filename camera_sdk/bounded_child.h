#ifndef CAMERA_SDK_BOUNDED_CHILD_H
#define CAMERA_SDK_BOUNDED_CHILD_H

#include <chrono>
#include <functional>

// Runs work that may never return (a third-party parser on outside text) in a child process
// with a time limit, so the caller learns whether it ends before trusting it in-process.

enum class ChildRun {
    Finished,  // the work returned (or threw) in the child within the limit
    TimedOut,  // still running at the limit: the child was killed and reaped
    Crashed,   // the child ended without finishing the work (a signal, a sanitizer's exit)
    NotRun,    // no child could be made or watched (no pipe, no fork, poll failed): the work
               // did not finish in a child, and the caller may run it in-process
};

// Runs `work` once in a forked child whose standard output and error go to /dev/null, and
// waits at most `limit` for it. The child does nothing but the work and leaves with _exit
// (no atexit handlers, no stdio flush). `work` must only compute: after a fork in a threaded
// process the child has the calling thread alone, and a lock another thread held stays held.
// An exception from `work` counts as finished. Works when the process ignores SIGCHLD
// (children reaped by the kernel), and leaves no child behind in any case, not even when the
// calling process dies meanwhile.
ChildRun runInBoundedChild(const std::function<void()>& work, std::chrono::milliseconds limit);

#endif
