#include "maintenance_tool.h"

#include <signal.h>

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
        return 128 + report.heldSignal;
    }
    if (!report.cameraAtNode) {
        std::fprintf(stderr, "No camera at /dev/video%d\n", node);
        return 1;
    }
    return updated ? 0 : 1;
}
