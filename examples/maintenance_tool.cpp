#include "maintenance_tool.h"

#include <cstdio>

#include "korvell_camera.h"
#include "program_args.h"
#include "stop_signal.h"

int runMaintenanceTool(int argc, char** argv, const char* usage,
                       bool (*update)(KorvellCamera& camera, const std::string& path))
{
    int node = 0;
    if (argc < 3 || !parseNumber(argv[1], node)) {
        std::printf(usage, argv[0]);
        return -1;
    }
    installStopHandler();
    bool updated = false;
    {
        KorvellCamera camera(node);
        updated = update(camera, argv[2]);
    }
    return updated ? 0 : 1;
}
