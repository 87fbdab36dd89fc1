#ifndef EXAMPLES_MAINTENANCE_TOOL_H
#define EXAMPLES_MAINTENANCE_TOOL_H

#include <string>

class KorvellCamera;
struct MaintenanceReport;

// The body of the two maintenance tools: "PROGRAM deviceNodeNumber PATH". With fewer than two
// arguments, or a node that is not a number, prints usage (with %s for the program's name, no
// line end) and returns -1 before any camera is touched. Otherwise runs update on a camera made
// from the node and returns 0 when it reports success, 1 when it reports failure or no camera
// has the node ("No camera at /dev/videoN" on standard error). A signal held while the flash
// was written ends the tool after the write: a line says the update was completed first, and
// the tool then ends by that signal at its default action (a shell shows 128 + its number).
int runMaintenanceTool(int argc, char** argv, const char* usage,
                       bool (*update)(KorvellCamera& camera, const std::string& path, MaintenanceReport& report));

#endif
