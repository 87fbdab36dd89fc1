/*
 * Reports a missing camera when known, then ends the program with status 1.
 */
#include "unopened_camera.h"

#include <cstdio>
#include <cstdlib>

#include "korvell_camera.h"

void exitUnopened(const KorvellCamera& camera)
{
    if (camera.nodeWithoutCamera()) std::fprintf(stderr, "No camera at /dev/video%d\n", camera.getDeviceNode());
    exit(1);
}
