// Runs an unmodified program on a machine with the emulated camera plugged in:
//   emulated_camera_run [--node N] [--frames NAME] [--frames-for SECONDS] [--unplug-after SECONDS]
//                       -- PROGRAM [ARGUMENT...]
// The program sees /dev/videoN, its sysfs entry for libudev and the camera's extension units,
// and captures the named frame source through V4L2. SECONDS after the start, --frames-for
// stalls the stream (every call still answers, no frame comes: a read fails after OpenCV's
// wait for a frame) and --unplug-after pulls the camera (every call fails with ENODEV). The
// program starts with every signal at its default action, whatever this runner inherited.
// The exit status is the program's.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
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

    // The testbed puts UMOCKDEV_DIR into this process's environment, which the program inherits
    // with the preload library and the OpenCV settings; the camera is served from this process while the program runs.
    EmulatedMachine machine(node, std::move(source));
    std::unique_ptr<CameraChange> stall, unplug;
    if (framesFor >= 0)
        stall = std::make_unique<CameraChange>(framesFor, [&machine] { machine.camera().stallFrames(); });
    if (unplugAfter >= 0)
        unplug = std::make_unique<CameraChange>(unplugAfter, [&machine] { machine.camera().unplug(); });
    pid_t child = 0;
    const DefaultSignalsSpawn defaults;
    const int spawned = posix_spawnp(&child, argv[first], nullptr, defaults.get(), argv + first, environ);
    if (spawned != 0) {
        fprintf(stderr, "cannot start %s: %s\n", argv[first], strerror(spawned));
        return 127;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            perror("waitpid");
            return 1;
        }
    }
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}
