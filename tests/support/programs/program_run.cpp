/*
 * Starts one of the kit's programs as a child process with posix_spawn and follows it to its end.
 * The constructor builds the argument and environment arrays through programEnvironment and
 * pointersTo, gives the program /dev/null as standard input and a per-run file (or a pipe) as
 * standard output, and records either the process id or why the spawn failed. running() polls
 * without blocking and hands the end status to reap() once, after which no call waits for that pid
 * again. wait() kills a program that outlives the timeout and then reads both output files;
 * runProgram is a construct-then-wait shortcut.
 */
#include "program_run.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "default_signals_spawn.h"

extern char** environ;

// The leak checker of a sanitizer build reads the programs' own suppressions (the libraries
// behind their windows and streams); the caller's variables come last and win.
std::vector<std::string> programEnvironment(std::map<std::string, std::string> extra)
{
    // emplace leaves a caller-given LSAN_OPTIONS as it is, so only the default is added here.
    extra.emplace("LSAN_OPTIONS", std::string("suppressions=") + KIT_PROGRAM_LSAN_SUPPRESSIONS);
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        // An entry with no '=' gives npos, and substr then takes the whole text as the name.
        const std::string name = text.substr(0, text.find('='));
        if (extra.count(name) == 0) entries.push_back(text);
    }
    for (const auto& [name, value] : extra) entries.push_back(name + "=" + value);
    return entries;
}

std::vector<char*> pointersTo(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    // The pointers stay valid only while texts lives and is not resized; the constructor keeps
    // both vectors alive past posix_spawn.
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every run writes files of its own: runs in one folder may overlap (a tool looking at a demo).
static std::string outputName(const std::string& workDir, const std::string& path)
{
    // Shared by every run in the process; being atomic, two runs started at once still get
    // different numbers.
    static std::atomic<int> runs{0};
    // For a path without a slash, rfind gives npos and npos + 1 wraps to 0, so the whole path is
    // kept; "/usr/bin/tool" in "/w" as the fourth run gives "/w/tool.3".
    return workDir + "/" + path.substr(path.rfind('/') + 1) + "." + std::to_string(runs++);
}

// errFile drops the 7 characters of ".stdout" from outFile, e.g. "/w/tool.3.stdout" becomes
// "/w/tool.3.stderr"; this needs outFile set first, which its earlier declaration guarantees.
ProgramRun::ProgramRun(const std::string& path, const std::vector<std::string>& args, const std::string& workDir,
                       const std::map<std::string, std::string>& environment, ProgramOutput output)
    : outFile(outputName(workDir, path) + ".stdout"), errFile(outFile.substr(0, outFile.size() - 7) + ".stderr")
{
    std::vector<std::string> argv{path};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env = programEnvironment(environment);
    std::vector<char*> argPointers = pointersTo(argv), envPointers = pointersTo(env);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    int pipeEnds[2] = {-1, -1};
    // When pipe2 fails, output silently goes to the file instead. O_CLOEXEC keeps both pipe ends
    // out of the program except the copy dup2 puts on descriptor 1.
    if (output == ProgramOutput::Pipe && pipe2(pipeEnds, O_CLOEXEC) == 0) {
        pipeReadEnd = pipeEnds[0];
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = -1;
    const DefaultSignalsSpawn defaults;
    const int spawned =
        posix_spawn(&child, path.c_str(), &actions, defaults.get(), argPointers.data(), envPointers.data());
    // On failure pid stays -1, so started() is false and wait() reports spawnError in err.
    if (spawned == 0) pid = child;
    else spawnError = "cannot start " + path + ": " + std::strerror(spawned);
    posix_spawn_file_actions_destroy(&actions);
    // Closing this side's write end leaves the program the only writer, so closing the read end
    // later makes its writes fail.
    if (pipeEnds[1] >= 0) close(pipeEnds[1]);
}

ProgramRun::~ProgramRun()
{
    closeOutputPipe();
    // A program never reaped is killed and waited for, so it does not outlive this object.
    if (pid > 0 && !ended) {
        kill(pid, SIGKILL);
        int waitStatus = 0;
        waitpid(pid, &waitStatus, 0);
    }
}

void ProgramRun::closeOutputPipe()
{
    if (pipeReadEnd >= 0) close(pipeReadEnd);
    pipeReadEnd = -1;
}

void ProgramRun::reap(int waitStatus)
{
    // After this, running() answers from ended and never waits on the pid again.
    ended = true;
    endStatus = waitStatus;
}

bool ProgramRun::running()
{
    if (pid <= 0 || ended) return false;
    int waitStatus = 0;
    // WNOHANG gives 0 while the child runs; any other result, an error included, counts as still
    // running.
    if (waitpid(pid, &waitStatus, WNOHANG) == pid) {
        reap(waitStatus);
        return false;
    }
    return true;
}

void ProgramRun::sendSignal(int signal)
{
    // The signal is sent only while the child is not reaped.
    if (running()) kill(pid, signal);
}

ProgramResult ProgramRun::wait(std::chrono::seconds timeout)
{
    ProgramResult result;
    if (pid <= 0) {
        result.err = spawnError;
        return result;
    }
    // On timeout the kill and blocking wait make endStatus describe the kill: exited false, signal
    // SIGKILL.
    if (!waitUntil([this] { return !running(); }, timeout)) {
        result.timedOut = true;
        kill(pid, SIGKILL);
        int waitStatus = 0;
        waitpid(pid, &waitStatus, 0);
        reap(waitStatus);
    }
    // exit(3) gives exited true, status 3, signal 0; a kill by SIGKILL gives exited false, status
    // -1, signal 9.
    result.exited = WIFEXITED(endStatus);
    result.status = result.exited ? WEXITSTATUS(endStatus) : -1;
    result.signal = WIFSIGNALED(endStatus) ? WTERMSIG(endStatus) : 0;
    result.out = readFile(outFile);
    result.err = readFile(errFile);
    return result;
}

// Reads the file while the program may still be writing it, so the text can end mid-line.
std::string ProgramRun::outSoFar() const { return readFile(outFile); }

bool waitUntil(const std::function<bool()>& condition, std::chrono::seconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        // The condition is always checked at least once, so a zero timeout still tests it once
        // before giving up.
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

ProgramResult runProgram(const std::string& path, const std::vector<std::string>& args, const std::string& workDir,
                         std::chrono::seconds timeout, const std::map<std::string, std::string>& environment)
{
    // Output goes to a file; the run is reaped by wait before the object is destroyed.
    ProgramRun run(path, args, workDir, environment);
    return run.wait(timeout);
}
