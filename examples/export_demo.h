#ifndef EXAMPLES_EXPORT_DEMO_H
#define EXAMPLES_EXPORT_DEMO_H

#include <string>

// The body of the two export demos: a camera from "trans_rect_config.yaml" with the camera
// class's own H.264 stream (transmit) or its frame-share segment (shareMemory) switched on,
// fed with rectified pairs until the camera stops, Escape, SIGINT or SIGTERM.
// networkPrefix, when not empty, replaces the stream's network prefix ("a.b.c."); the caller
// has checked it with isNetworkPrefix. Returns the exit status: 1 when capture does not start.
int runExportDemo(bool transmit, bool shareMemory, const std::string& networkPrefix);

#endif
