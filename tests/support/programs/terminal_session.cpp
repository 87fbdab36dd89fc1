#include "terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// A terminal as a user's shell leaves it for a job, but for the carriage return before every
// line end, which would only be in the way of comparing lines.
bool setUpTerminal(int terminal)
{
    termios settings{};
    if (tcgetattr(terminal, &settings) != 0) return false;
    settings.c_lflag |= ISIG | ICANON | ECHO;
    settings.c_cc[VINTR] = 0x03;
    settings.c_cc[VQUIT] = 0x1C;
    settings.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
    return tcsetattr(terminal, TCSANOW, &settings) == 0;
}

// In the child between fork and exec: async-signal-safe calls only.
[[noreturn]] void becomeTheJob(int terminal, const char* workDir, char* const* argv, char* const* envp)
{
    if (setsid() < 0 || ioctl(terminal, TIOCSCTTY, 0) != 0) _exit(126);
    for (int fd = 0; fd < 3; ++fd)
        if (dup2(terminal, fd) < 0) _exit(126);
    if (terminal > 2) close(terminal);
    if (chdir(workDir) != 0) _exit(126);
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    sigemptyset(&defaults.sa_mask);
    for (int signal = 1; signal < NSIG; ++signal) sigaction(signal, &defaults, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(argv[0], argv, envp);
    _exit(127);
}

}  // namespace

TerminalSession::TerminalSession(const std::vector<std::string>& argv, const std::string& workDir,
                                 const std::map<std::string, std::string>& environment)
{
    std::vector<std::string> args = argv;
    std::vector<std::string> env = programEnvironment(environment);
    std::vector<char*> argPointers = pointersTo(args), envPointers = pointersTo(env);
    int terminal = -1;
    if (openpty(&master, &terminal, nullptr, nullptr, nullptr) != 0) {
        startError = std::string("no pseudo-terminal: ") + std::strerror(errno);
        return;
    }
    fcntl(master, F_SETFD, FD_CLOEXEC);
    if (!setUpTerminal(terminal)) {
        startError = std::string("cannot set up the terminal: ") + std::strerror(errno);
        close(terminal);
        return;
    }
    const pid_t child = fork();
    if (child == 0) becomeTheJob(terminal, workDir.c_str(), argPointers.data(), envPointers.data());
    close(terminal);
    if (child < 0) {
        startError = std::string("cannot fork: ") + std::strerror(errno);
        return;
    }
    pid = child;
    reader = std::thread([this] { readOutput(); });
}

TerminalSession::~TerminalSession()
{
    if (pid > 0) {
        int waitStatus = 0;
        if (!reaped(waitStatus)) {
            kill(-pid, SIGKILL);
            waitpid(pid, &waitStatus, 0);
        }
    }
    stopReading = true;
    if (reader.joinable()) reader.join();
    if (master >= 0) close(master);
}

void TerminalSession::readOutput()
{
    readUntilClosed();
    readerFinished = true;
}

void TerminalSession::readUntilClosed()
{
    char chunk[4096];
    while (!stopReading) {
        pollfd ready{master, POLLIN, 0};
        if (poll(&ready, 1, 50) <= 0) continue;
        const ssize_t got = read(master, chunk, sizeof chunk);
        // EIO: every process of the session has closed the terminal.
        if (got <= 0) {
            if (got < 0 && errno == EINTR) continue;
            return;
        }
        std::lock_guard<std::mutex> hold(outputLock);
        output.append(chunk, static_cast<size_t>(got));
    }
}

void TerminalSession::type(const std::string& keys)
{
    if (master < 0) return;
    // Keys typed at a terminal whose session has gone are lost, as they are for a user; the
    // test sees it in how the session ended.
    const ssize_t written = write(master, keys.data(), keys.size());
    (void)written;
}

bool TerminalSession::waitForOutput(const std::string& text, std::chrono::seconds timeout)
{
    return waitUntil([&] { return outSoFar().find(text) != std::string::npos; }, timeout);
}

std::string TerminalSession::outSoFar() const
{
    std::lock_guard<std::mutex> hold(outputLock);
    return output;
}

bool TerminalSession::reaped(int& waitStatus)
{
    return waitpid(pid, &waitStatus, WNOHANG) == pid;
}

ProgramResult TerminalSession::wait(std::chrono::seconds timeout)
{
    ProgramResult result;
    if (pid <= 0) {
        result.err = startError;
        return result;
    }
    int waitStatus = 0;
    if (!waitUntil([&] { return reaped(waitStatus); }, timeout)) {
        result.timedOut = true;
        kill(-pid, SIGKILL);
        waitpid(pid, &waitStatus, 0);
    }
    pid = -1;
    // What the session wrote before it ended is still to be read: up to the point where every
    // process of the session has closed the terminal.
    waitUntil([this] { return readerFinished.load(); }, std::chrono::seconds(5));
    stopReading = true;
    if (reader.joinable()) reader.join();
    result.exited = WIFEXITED(waitStatus);
    result.status = result.exited ? WEXITSTATUS(waitStatus) : -1;
    result.signal = WIFSIGNALED(waitStatus) ? WTERMSIG(waitStatus) : 0;
    result.out = outSoFar();
    return result;
}
