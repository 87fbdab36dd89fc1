/*
 * Starts Xvfb as a child process and learns its display number through -displayfd. With that
 * option the server picks a free number and writes it, followed by a newline, to a pipe. A failed
 * start leaves name_ empty and a reason in error_. shared_display keeps one server per process,
 * and DisplayVariable swaps DISPLAY for a scope and then restores it.
 */
#include "virtual_display.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Long enough for a loaded machine; the server normally answers within a fraction of a second.
constexpr int kStartWaitMs = 30000;

// Reads the display number the server writes once it listens; empty when it never does.
std::string read_display_number(int fd)
{
    std::string number;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        // Each character waits up to kStartWaitMs, and an EINTR retry restarts the wait, so the
        // total can exceed it.
        const int ready = poll(&p, 1, kStartWaitMs);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return {};
        char c;
        const ssize_t n = read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        // End of file means every write end is closed: the server exited or exec failed.
        if (n <= 0) return {};
        if (c == '\n') return number;
        number += c;
    }
}

}  // namespace

VirtualDisplay::VirtualDisplay(const std::string& screen, const std::vector<std::string>& extra)
{
    int fds[2];
    if (pipe(fds) != 0) {
        error_ = std::string("pipe: ") + std::strerror(errno);
        return;
    }
    // Only the read end is close-on-exec; the write end must survive exec for Xvfb to write into.
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);

    std::vector<std::string> args = {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen,
                                     "-nolisten", "tcp", "-noreset"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    // execvp takes mutable char*; the strings in args outlive argv.
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);

    pid_ = fork();
    if (pid_ == 0) {
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0) {
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
        }
        execvp("Xvfb", argv.data());
        // On a failed exec the child's write end closes, so the parent reads end of file instead
        // of waiting for the timeout.
        _exit(127);
    }
    // The parent's copy of the write end is closed in both outcomes so that end of file can ever
    // be seen.
    close(fds[1]);
    if (pid_ < 0) {
        error_ = std::string("fork: ") + std::strerror(errno);
        close(fds[0]);
        return;
    }
    const std::string number = read_display_number(fds[0]);
    close(fds[0]);
    if (number.empty()) {
        error_ = "Xvfb did not start (is the xvfb package installed?)";
        // The child is stopped and reaped so that a failed start leaves no stray process, and pid_
        // -1 keeps the destructor from signalling it again.
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
        return;
    }
    name_ = ":" + number;
}

VirtualDisplay::~VirtualDisplay()
{
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
}

VirtualDisplay& shared_display()
{
    // A function-local static, created on first call and stopped by its destructor at program
    // exit.
    static VirtualDisplay display;
    return display;
}

DisplayVariable::DisplayVariable(const char* name)
{
    const char* old = std::getenv("DISPLAY");
    had_value_ = old != nullptr;
    // The old value is copied because setenv may invalidate the pointer getenv returned.
    if (old) old_value_ = old;
    if (name) {
        setenv("DISPLAY", name, 1);
    } else {
        unsetenv("DISPLAY");
    }
}

DisplayVariable::~DisplayVariable()
{
    if (had_value_) {
        setenv("DISPLAY", old_value_.c_str(), 1);
    } else {
        unsetenv("DISPLAY");
    }
}
