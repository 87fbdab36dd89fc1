#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <future>
#include <string>

#include "bounded_child.h"
#include "bounded_wait.h"
#include "ignored_sigchld.h"
#include "output_capture.h"
#include "temp_dir.h"

namespace {

using std::chrono::milliseconds;

// A run of work in a bounded child, on a thread of its own and itself bounded: a run that
// never returns fails the test at once instead of hanging it.
ChildRun boundedRun(const std::function<ChildRun()>& run)
{
    std::future<ChildRun> result = std::async(std::launch::async, run);
    return boundedGet(result, "runInBoundedChild");
}

ChildRun boundedRun(const std::function<void()>& work, milliseconds limit)
{
    return boundedRun([&] { return runInBoundedChild(work, limit); });
}

// The work's child tells its process id through a pipe of the test's, so the test can check
// afterwards that no such process is left, not even a zombie (to which kill(pid, 0) succeeds).
class ChildId {
public:
    ChildId() { EXPECT_EQ(::pipe(ends), 0); }
    ~ChildId()
    {
        ::close(ends[0]);
        ::close(ends[1]);
    }
    void tell() const
    {
        const pid_t self = ::getpid();
        if (::write(ends[1], &self, sizeof self) != sizeof self) ::_exit(9);
    }
    int readEnd() const { return ends[0]; }
    pid_t told() const
    {
        pid_t child = 0;
        EXPECT_EQ(::read(ends[0], &child, sizeof child), static_cast<ssize_t>(sizeof child));
        return child;
    }

private:
    int ends[2] = {-1, -1};
};

void expectGone(pid_t child)
{
    ASSERT_GT(child, 0);
    EXPECT_NE(child, ::getpid());
    errno = 0;
    EXPECT_EQ(::kill(child, 0), -1) << "the child still exists";
    EXPECT_EQ(errno, ESRCH);
    EXPECT_EQ(::waitpid(child, nullptr, WNOHANG), -1) << "the child was not reaped";
}

// A write of the child's; a failed one ends the child without finishing its work.
void say(int fd, const std::string& text)
{
    if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) ::_exit(9);
}

[[noreturn]] void runForEver()
{
    for (;;) ::pause();
}

// Work that ends is given far more time than it needs (a sanitizer's crash report takes a
// while); work that never ends, a short limit.
const milliseconds kAmple(10000), kShort(300);

struct Case {
    const char* proves;
    std::function<void()> work;  // after telling its process id
    milliseconds limit;
    ChildRun expected;
};

// The same table under each SIGCHLD disposition.
const Case cases[] = {
    {"work that returns finishes", [] {}, kAmple, ChildRun::Finished},
    {"work that throws finishes (the parent's own run meets the same exception)",
     [] { throw std::runtime_error("thrown"); }, kAmple, ChildRun::Finished},
    {"work that never returns is killed at the limit", [] { runForEver(); }, kShort, ChildRun::TimedOut},
    {"work that spins without ever blocking is killed at the limit",
     [] {
         for (volatile unsigned spin = 0;; ++spin) {
         }
     },
     kShort, ChildRun::TimedOut},
    {"a segmentation fault is a crash", [] { std::raise(SIGSEGV); }, kAmple, ChildRun::Crashed},
    {"an abort is a crash", [] { std::abort(); }, kAmple, ChildRun::Crashed},
    {"an exit in the middle of the work is no finish", [] { ::_exit(0); }, kAmple, ChildRun::Crashed},
};

void runTable()
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.proves);
        ChildId id;
        const auto work = [&] {
            id.tell();
            c.work();
        };
        EXPECT_EQ(boundedRun(work, c.limit), c.expected);
        expectGone(id.told());
    }
}

}  // namespace

// Names in failure messages.
void PrintTo(ChildRun run, std::ostream* out)
{
    const char* const names[] = {"Finished", "TimedOut", "Crashed", "NotRun"};
    *out << names[static_cast<int>(run)];
}

TEST(BoundedChildTest, EachEndOfTheWorkIsToldAndNoChildIsLeft) { runTable(); }

TEST(BoundedChildTest, HostIgnoringSigchldGetsTheSameAnswers)
{
    const IgnoredSigchld ignored;
    runTable();
}

// Signals arriving at the waiting parent (a profiler's or a fuzzer's timer) neither cut the
// wait short nor make it wait past the end of the work.
TEST(BoundedChildTest, SignalsDuringTheWaitChangeNoAnswer)
{
    struct sigaction wake = {}, previous = {};
    wake.sa_handler = [](int) {};
    ASSERT_EQ(sigaction(SIGALRM, &wake, &previous), 0);
    // Only the waiting thread takes the timer's signals: the test's thread blocks them, and
    // the waiting thread, which inherits that mask, lets them in.
    sigset_t alarm, before;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &alarm, &before), 0);
    itimerval every10ms = {{0, 10000}, {0, 10000}};
    ASSERT_EQ(setitimer(ITIMER_REAL, &every10ms, nullptr), 0);

    const auto interrupted = [&](const std::function<void()>& work, milliseconds limit) {
        return boundedRun(
            [&] {
                pthread_sigmask(SIG_UNBLOCK, &alarm, nullptr);
                return runInBoundedChild(work, limit);
            });
    };
    EXPECT_EQ(interrupted([] { ::usleep(200000); }, kAmple), ChildRun::Finished);
    EXPECT_EQ(interrupted([] { runForEver(); }, kShort), ChildRun::TimedOut);

    itimerval off = {};
    setitimer(ITIMER_REAL, &off, nullptr);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    sigaction(SIGALRM, &previous, nullptr);
}

// The work runs in the child: what it does to the file system shows, what it writes to the
// standard streams does not reach the caller's.
TEST(BoundedChildTest, WorkRunsWithItsOutputDiscarded)
{
    TempDir dir;
    const std::string made = dir.file("made");
    OutputCapture capture;
    const ChildRun run = boundedRun(
        [&] {
            ::mkdir(made.c_str(), 0700);
            say(STDOUT_FILENO, "out\n");
            say(STDERR_FILENO, "err\n");
        },
        kAmple);
    capture.finish();
    EXPECT_EQ(run, ChildRun::Finished);
    struct stat info;
    EXPECT_EQ(::stat(made.c_str(), &info), 0) << "the work did not run";
    EXPECT_EQ(capture.out(), "");
    EXPECT_EQ(capture.err(), "");
}

// A process that dies while its child works (a program stopped while reading its
// configuration) leaves no child spinning on: the child is killed with it. The test process
// adopts the orphan to see how it ended.
TEST(BoundedChildTest, ChildEndsWithTheProcessThatWaitsForIt)
{
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    ChildId id;
    const pid_t waiting = fork();
    ASSERT_GE(waiting, 0);
    if (waiting == 0) {
        runInBoundedChild(
            [&] {
                id.tell();
                runForEver();
            },
            std::chrono::minutes(1));
        _exit(0);
    }
    pollfd told = {id.readEnd(), POLLIN, 0};
    ASSERT_EQ(poll(&told, 1, 20000), 1) << "the child did not start";
    const pid_t child = id.told();
    kill(waiting, SIGKILL);
    ASSERT_EQ(waitpid(waiting, nullptr, 0), waiting);

    int status = 0;
    pid_t ended = 0;
    for (int tries = 0; tries < 2000 && ended == 0; ++tries) {
        ended = waitpid(child, &status, WNOHANG);
        if (ended == 0) usleep(10000);
    }
    if (ended == 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    prctl(PR_SET_CHILD_SUBREAPER, 0);
    ASSERT_EQ(ended, child) << "the child outlived its parent";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
}
