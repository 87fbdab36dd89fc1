#ifndef KIT_TESTS_PROGRAMS_TERMINAL_SESSION_H
#define KIT_TESTS_PROGRAMS_TERMINAL_SESSION_H

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "program_run.h"

// A program run as a user runs it from a shell prompt: the only job of a terminal of its own
// (a pseudo-terminal), the leader of a new session whose process group is the terminal's
// foreground group, every signal at its default action and none blocked. What the test types
// goes through the terminal's line discipline, with ISIG on: Ctrl-C ("\x03") makes the
// terminal send SIGINT to the whole foreground group, the program's children included.
// Standard output and error both go to the terminal, which adds no carriage returns.
class TerminalSession {
public:
    TerminalSession(const std::vector<std::string>& argv, const std::string& workDir,
                    const std::map<std::string, std::string>& environment = {});
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    bool started() const { return pid > 0; }
    pid_t processId() const { return pid; }
    // Types the keys at the terminal.
    void type(const std::string& keys);
    // Waits until the terminal has shown the text; whether it did within the timeout.
    bool waitForOutput(const std::string& text, std::chrono::seconds timeout);
    std::string outSoFar() const;
    // Waits for the end of the program; one still running after the timeout is killed with its
    // whole process group and reported so. The terminal's output is in `out`.
    ProgramResult wait(std::chrono::seconds timeout);

private:
    void readOutput();
    void readUntilClosed();
    bool reaped(int& waitStatus);

    pid_t pid = -1;
    int master = -1;
    std::string startError;
    mutable std::mutex outputLock;
    std::string output;
    std::atomic<bool> stopReading{false};
    std::atomic<bool> readerFinished{false};
    std::thread reader;
};

#endif
