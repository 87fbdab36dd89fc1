// Runs an unmodified program on a machine with the emulated camera plugged in:
//   emulated_camera_run [--node N] [--frames NAME] [--frames-for SECONDS] [--unplug-after SECONDS]
//                       -- PROGRAM [ARGUMENT...]
// The program sees /dev/videoN, its sysfs entry for libudev and the camera's extension units,
// and captures the named frame source through V4L2. SECONDS after the start, --frames-for
// stalls the stream (every call still answers, no frame comes: a read fails after OpenCV's
// wait for a frame) and --unplug-after pulls the camera (every call fails with ENODEV). The
// program starts with every signal at its default action, whatever this runner inherited.
// The runner serves the camera until the program has ended, and ends as the program did: with
// its exit status, or by the signal that ended it.
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "default_signals_spawn.h"
#include "emulated_machine.h"
#include "frame_source_registry.h"
#include "umockdev_environment.h"

extern char** environ;

namespace {

int usage()
{
    fprintf(stderr, "usage: emulated_camera_run [--node N] [--frames NAME] [--frames-for SECONDS] "
                    "[--unplug-after SECONDS] -- PROGRAM [ARGUMENT...]\n");
    fprintf(stderr, "frame sources:");
    for (const std::string& name : frameSourceNames())
        fprintf(stderr, " %s", name.c_str());
    fprintf(stderr, "\n");
    return 2;
}

bool readSeconds(const char* text, double& seconds)
{
    char* end = nullptr;
    seconds = strtod(text, &end);
    return end != text && *end == '\0' && std::isfinite(seconds) && seconds >= 0;
}

// Changes the camera's state once its time has come, unless the program ended first.
class CameraChange {
public:
    CameraChange(double seconds, std::function<void()> change)
        : worker([this, seconds, change] {
              std::unique_lock<std::mutex> lock(mutex);
              if (!woken.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return ended; }))
                  change();
          })
    {
    }
    ~CameraChange()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            ended = true;
        }
        woken.notify_all();
        worker.join();
    }

private:
    std::mutex mutex;
    std::condition_variable woken;
    bool ended = false;
    std::thread worker;
};

// How the program ended: by a signal, or with an exit status.
struct Ending {
    int signal = 0;
    int status = 0;
};

// Typed at a terminal, Ctrl-C and Ctrl-\ send SIGINT and SIGQUIT to the whole foreground
// process group, the program included: the runner must outlive the program, or the camera
// vanishes under it while it stops. SIGTERM and SIGHUP sent to the runner alone are the
// program's to act on. All four, and the program's SIGCHLD, are blocked in every thread (the
// threads started later inherit the mask) and taken one by one while the runner waits.
const int kStopSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};
const int kPassedOn[] = {SIGTERM, SIGHUP};

sigset_t blockWaitedSignals()
{
    sigset_t waited;
    sigemptyset(&waited);
    for (int signal : kStopSignals)
        sigaddset(&waited, signal);
    sigaddset(&waited, SIGCHLD);
    sigprocmask(SIG_BLOCK, &waited, nullptr);
    return waited;
}

bool isPassedOn(int signal)
{
    return std::find(std::begin(kPassedOn), std::end(kPassedOn), signal) != std::end(kPassedOn);
}

// A stop signal that came while the camera was being set up, taken; 0 when none came.
int takePendingStopSignal()
{
    sigset_t pending;
    sigpending(&pending);
    for (int signal : kStopSignals) {
        if (sigismember(&pending, signal)) {
            sigset_t only;
            sigemptyset(&only);
            sigaddset(&only, signal);
            sigwaitinfo(&only, nullptr);
            return signal;
        }
    }
    return 0;
}

Ending waitForProgram(pid_t child, const sigset_t& waited)
{
    for (;;) {
        int status = 0;
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child) {
            if (WIFSIGNALED(status))
                return Ending{WTERMSIG(status), 0};
            return Ending{0, WEXITSTATUS(status)};
        }
        if (ended < 0 && errno != EINTR) {
            perror("waitpid");
            return Ending{0, 1};
        }
        const int signal = sigwaitinfo(&waited, nullptr);
        if (isPassedOn(signal))
            kill(child, signal);
    }
}

// Ends the runner as the program ended, so that a calling shell sees an interrupt as one.
int endAs(const Ending& ending)
{
    if (ending.signal == 0)
        return ending.status;
    // A core of the runner would tell nothing of the program, and could replace the program's.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    signal(ending.signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, ending.signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    kill(getpid(), ending.signal);
    // Only a signal whose default action leaves a process running comes back here.
    return 128 + ending.signal;
}

}  // namespace

int main(int argc, char** argv)
{
    // umockdev's testbed resolves the paths it builds through its own preload library.
    reexecUnderUmockdev(argv);
    int node = 0;
    std::string frames = "pattern";
    double framesFor = -1, unplugAfter = -1;
    int first = 1;
    for (; first < argc; ++first) {
        const std::string option = argv[first];
        if (option == "--") {
            ++first;
            break;
        }
        if (first + 1 >= argc)
            return usage();
        if (option == "--node") {
            char* end = nullptr;
            const long number = strtol(argv[++first], &end, 10);
            if (*end != '\0' || number < 0 || number > 255)
                return usage();
            node = static_cast<int>(number);
        } else if (option == "--frames") {
            frames = argv[++first];
        } else if (option == "--frames-for") {
            if (!readSeconds(argv[++first], framesFor))
                return usage();
        } else if (option == "--unplug-after") {
            if (!readSeconds(argv[++first], unplugAfter))
                return usage();
        } else {
            return usage();
        }
    }
    if (first >= argc)
        return usage();
    FrameSource source = frameSourceNamed(frames);
    if (!source) {
        fprintf(stderr, "unknown frame source: %s\n", frames.c_str());
        return usage();
    }

    const sigset_t waited = blockWaitedSignals();
    Ending ending;
    {
        // The testbed puts UMOCKDEV_DIR into this process's environment, which the program
        // inherits with the preload library and the OpenCV settings; the camera is served from
        // this process while the program runs.
        EmulatedMachine machine(node, std::move(source));
        std::unique_ptr<CameraChange> stall, unplug;
        if (framesFor >= 0)
            stall = std::make_unique<CameraChange>(framesFor, [&machine] { machine.camera().stallFrames(); });
        if (unplugAfter >= 0)
            unplug = std::make_unique<CameraChange>(unplugAfter, [&machine] { machine.camera().unplug(); });
        // Interrupted before the program started: there is no one else to stop.
        ending.signal = takePendingStopSignal();
        if (ending.signal == 0) {
            pid_t child = 0;
            const DefaultSignalsSpawn defaults;
            const int spawned = posix_spawnp(&child, argv[first], nullptr, defaults.get(), argv + first, environ);
            if (spawned != 0) {
                fprintf(stderr, "cannot start %s: %s\n", argv[first], strerror(spawned));
                ending.status = 127;
            } else {
                ending = waitForProgram(child, waited);
            }
        }
    }
    return endAs(ending);
}
