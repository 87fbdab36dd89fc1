#ifndef EXAMPLES_MAINTENANCE_TOOL_H
#define EXAMPLES_MAINTENANCE_TOOL_H

#include <string>

class KorvellCamera;

// The body of the two maintenance tools: "PROGRAM deviceNodeNumber PATH". With fewer than two
// arguments, or a node that is not a number, prints usage (with %s for the program's name, no
// line end) and returns -1 before any camera is touched. Otherwise runs update on a camera made
// from the node and returns 0 when it reports success, 1 when it reports failure.
// SIGINT and SIGTERM are held off until the camera is destroyed: a flash half written is worse
// than a tool that ends a moment later.
int runMaintenanceTool(int argc, char** argv, const char* usage,
                       bool (*update)(KorvellCamera& camera, const std::string& path));

#endif
