#include "maintenance_tool.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>

#include "korvell_camera.h"
#include "program_args.h"

namespace {

const char* signalName(int signal)
{
    switch (signal) {
    case SIGHUP:
        return "SIGHUP";
    case SIGINT:
        return "SIGINT";
    case SIGQUIT:
        return "SIGQUIT";
    case SIGTERM:
        return "SIGTERM";
    case SIGPIPE:
        return "SIGPIPE";
    default:
        return "a signal";
    }
}

// Ends the tool as the signal would have ended it had it not been held: a shell that runs the
// tool in a script sees the interrupt and stops the script, where an exit with 128 + the
// signal's number would look to it like a tool that handled the signal and let it go on.
void endBySignal(int signal)
{
    std::fflush(nullptr);
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    sigaction(signal, &defaultAction, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    kill(getpid(), signal);
}

}  // namespace

int runMaintenanceTool(int argc, char** argv, const char* usage,
                       bool (*update)(KorvellCamera& camera, const std::string& path, MaintenanceReport& report))
{
    int node = 0;
    if (argc < 3 || !parseNumber(argv[1], node)) {
        std::printf(usage, argv[0]);
        return -1;
    }
    bool updated = false;
    MaintenanceReport report;
    {
        KorvellCamera camera(node);
        updated = update(camera, argv[2], report);
        // The tool ends on the held signal; what it still writes may go to the pipe that closed.
        if (report.heldSignal != 0)
            signal(SIGPIPE, SIG_IGN);
    }
    if (report.heldSignal != 0) {
        std::fprintf(stderr, "%s: %s came while the flash was written; the update was completed first.\n", argv[0],
                     signalName(report.heldSignal));
        endBySignal(report.heldSignal);
        // Not reached while the signal ends the process; the status a shell shows for it.
        return 128 + report.heldSignal;
    }
    if (!report.cameraAtNode) {
        std::fprintf(stderr, "No camera at /dev/video%d\n", node);
        return 1;
    }
    return updated ? 0 : 1;
}
