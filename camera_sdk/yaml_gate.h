#ifndef CAMERA_SDK_YAML_GATE_H
#define CAMERA_SDK_YAML_GATE_H

#include <string>

// Decides whether a text may be handed to OpenCV's YAML reader.
//
// OpenCV's reader trusts its input: on some malformed texts it loops for ever. libyaml, the
// reference C parser, reads the text first, in memory, and the text passes only when it is
// well-formed YAML of the form OpenCV writes the camera's files in:
//
//   %YAML:1.0
//   ---
//   Name: !!opencv-matrix
//      rows: 1
//      cols: 2
//      dt: d
//      data: [ 1856., 800. ]
//   Other: a plain or quoted scalar on one line
//
// one document whose root is a block mapping of plain names to single-line scalars or to
// `!!opencv-matrix` mappings (rows, cols, dt and data, each once, data a flow sequence of
// numbers). Comments and blank lines may stand anywhere. Nothing else the YAML language has
// (anchors, aliases, other tags, flow mappings, nested collections, block scalars, more
// documents) is in these files, so none of it passes.

// True when `text` (without the zero bytes that pad a flash block) passes. Otherwise `why`
// holds the reason, with the line and column where it was found, to follow the file's name.
bool passesYamlGate(const std::string& text, std::string& why);

#endif
