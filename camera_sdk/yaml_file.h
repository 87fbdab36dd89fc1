#ifndef CAMERA_SDK_YAML_FILE_H
#define CAMERA_SDK_YAML_FILE_H

#include <string>

// Writing the camera's YAML files (configuration and calibration) safely.

// Writes `text` as the whole content of `path`. A regular file (or a new one) is written
// beside its place, flushed to the medium, renamed over it and its directory flushed, so a
// failed save or a power cut leaves the old file or the new one whole; other targets
// (devices) are written in place. True only when every byte was written, flushed and the
// file closed cleanly.
bool writeYamlFile(const std::string& path, const std::string& text);

#endif
