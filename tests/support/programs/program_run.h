#ifndef KIT_TESTS_PROGRAMS_PROGRAM_RUN_H
#define KIT_TESTS_PROGRAMS_PROGRAM_RUN_H

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

// How a program ended and what it wrote.
struct ProgramResult {
    bool exited = false;     // ended by exit or return from main
    int status = -1;         // its exit status when exited
    int signal = 0;          // the signal that ended it otherwise
    bool timedOut = false;   // killed by the run because it did not end in time
    std::string out, err;  // err: why the program did not start, when it did not
};

// Where a program's standard output goes: a file in the working folder, or a pipe this side
// reads nothing from and may close, as `program | head` does.
enum class ProgramOutput { File, Pipe };

// One of the kit's programs started as a process of its own, in a working folder, with this
// process's environment (umockdev's preload and its testbed included, so the program sees the
// emulated camera this process serves) plus the given variables, every signal at its default
// action. Standard output and error go to files in the folder (output as chosen).
class ProgramRun {
public:
    ProgramRun(const std::string& path, const std::vector<std::string>& args, const std::string& workDir,
               const std::map<std::string, std::string>& environment = {},
               ProgramOutput output = ProgramOutput::File);
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    bool started() const { return pid > 0; }
    // The program's process id (safe to read from any thread).
    pid_t processId() const { return pid; }
    // Closes this side of the output pipe: the program's next write to it fails.
    void closeOutputPipe();
    // Whether the program is still running (it is reaped once it ended).
    bool running();
    void sendSignal(int signal);
    // Waits for the end; a program still running after the timeout is killed and reported so.
    ProgramResult wait(std::chrono::seconds timeout);
    std::string outSoFar() const;

private:
    void reap(int waitStatus);

    pid_t pid = -1;
    bool ended = false;
    int endStatus = 0;
    std::string outFile, errFile;
    std::string spawnError;
    int pipeReadEnd = -1;
};

// Polls the condition every 20 ms until it holds or the timeout passed; whether it held.
bool waitUntil(const std::function<bool()>& condition, std::chrono::seconds timeout);

// Runs a program to its end (see ProgramRun).
ProgramResult runProgram(const std::string& path, const std::vector<std::string>& args, const std::string& workDir,
                         std::chrono::seconds timeout, const std::map<std::string, std::string>& environment = {});

std::string readFile(const std::string& path);

// The environment a program is started with: this process's, plus the given variables.
std::vector<std::string> programEnvironment(std::map<std::string, std::string> extra);
// Pointers to the texts, then a null pointer, as exec takes its arguments and environment.
std::vector<char*> pointersTo(std::vector<std::string>& texts);

#endif
