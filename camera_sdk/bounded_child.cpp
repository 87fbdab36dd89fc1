#include "bounded_child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace {

using Clock = std::chrono::steady_clock;

// The child's whole life: the work, then one byte on the pipe that says it finished. Its
// output would land in the caller's streams (and a test's byte-for-byte comparison of them).
[[noreturn]] void runChild(const std::function<void()>& work, int finishedFd, pid_t parent)
{
    // A parent that dies meanwhile (a program stopped while it reads its configuration) takes
    // the child along: nobody would end work that never returns.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(1);
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
    }
    try {
        work();
    } catch (...) {
    }
    const char finished = 1;
    while (::write(finishedFd, &finished, 1) < 0 && errno == EINTR) {
    }
    ::_exit(0);
}

enum class Wait { Ready, Deadline, Failed };

// Waits until the pipe holds the child's byte or has no writer left (the child is gone, with
// or without writing). Only the child holds the write end, so this needs no SIGCHLD and no
// zombie: it works when the process ignores SIGCHLD.
Wait waitForChild(int readFd, Clock::time_point deadline)
{
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd pipe = {readFd, POLLIN, 0};
        const int ready = ::poll(&pipe, 1, left > 0 ? static_cast<int>(left) : 0);
        if (ready > 0) return Wait::Ready;
        if (ready == 0 && left <= 0) return Wait::Deadline;
        if (ready < 0 && errno != EINTR) return Wait::Failed;
    }
}

// Reaps the child. ECHILD (the kernel reaped it already, SIGCHLD being ignored, or another
// thread's waitpid(-1) took it) leaves nothing to do.
void reap(pid_t child)
{
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace

ChildRun runInBoundedChild(const std::function<void()>& work, std::chrono::milliseconds limit)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return ChildRun::NotRun;
    const Clock::time_point deadline = Clock::now() + limit;
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        runChild(work, ends[1], parent);
    }
    ::close(ends[1]);
    if (child < 0) {
        ::close(ends[0]);
        return ChildRun::NotRun;
    }

    ChildRun result = ChildRun::Crashed;
    const Wait wait = waitForChild(ends[0], deadline);
    if (wait == Wait::Ready) {
        char finished = 0;
        ssize_t got;
        while ((got = ::read(ends[0], &finished, 1)) < 0 && errno == EINTR) {
        }
        if (got == 1) result = ChildRun::Finished;
    } else {
        // The pipe is still open, so the child still runs: the signal reaches it, no other.
        ::kill(child, SIGKILL);
        result = wait == Wait::Deadline ? ChildRun::TimedOut : ChildRun::NotRun;
    }
    ::close(ends[0]);
    reap(child);
    return result;
}
