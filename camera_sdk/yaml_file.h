#ifndef CAMERA_SDK_YAML_FILE_H
#define CAMERA_SDK_YAML_FILE_H

#include <cstddef>
#include <string>

#include <opencv2/core.hpp>

// Reading the camera's YAML files (configuration and calibration) safely.
//
// OpenCV's YAML reader trusts its input: binary bytes can make it throw exceptions of every
// kind, and some malformed texts make it loop for ever. A file is therefore read here first
// and handed to OpenCV only when it is text of a sensible size. Calibration text from the
// camera's flash arrives padded with zero bytes; that padding is dropped, a zero byte inside
// the text refuses the file. The text must then pass the YAML gate (yaml_gate.h): well-formed
// YAML of the form OpenCV writes the camera's files in. A refused text never reaches OpenCV's
// parser, so every read ends, in this process, and the caller's state is untouched.

// Larger than any configuration or calibration file (a calibration fits into a 4 KB flash
// piece) by a wide margin.
constexpr size_t maxYamlFileBytes = 64 * 1024;

enum class YamlFileRead {
    Opened,   // `storage` is open on the file's text
    Missing,  // no file there (or an empty one): every key reads as absent
    Refused,  // not a regular file, too large, not text, or not of the files' form; `why` says which
};

// Opens `path` for reading into `storage`; never blocks on a FIFO. OpenCV's parser runs here on
// a text that passed the gate, and may still throw (a node OpenCV cannot take, such as a
// matrix whose data do not match its rows and cols).
YamlFileRead openYamlFile(const std::string& path, cv::FileStorage& storage, std::string& why);

// The same for a text already in memory (a calibration block read from the camera's flash).
YamlFileRead openYamlText(std::string content, cv::FileStorage& storage, std::string& why);

#endif
