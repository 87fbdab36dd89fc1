#ifndef CAMERA_SDK_YAML_FILE_H
#define CAMERA_SDK_YAML_FILE_H

#include <chrono>
#include <cstddef>
#include <string>

#include <opencv2/core.hpp>

// Reading and writing the camera's YAML files (configuration and calibration) safely.
//
// OpenCV's YAML reader trusts its input: binary bytes can make it throw exceptions of every
// kind, and some malformed texts make it loop for ever or crash. A file is therefore read here
// first and handed to OpenCV only when it is text of a sensible size. Calibration text from the camera's flash arrives padded with zero bytes;
// that padding is dropped, a zero byte inside the text refuses the file. The text is then
// parsed once in a child process with a time limit: one that does not parse there in time,
// or crashes the parser, is refused, so every read ends and the caller's state is untouched.

// Larger than any configuration or calibration file (a calibration fits into a 4 KB flash
// piece) by a wide margin.
constexpr size_t maxYamlFileBytes = 64 * 1024;

// Far above the parse of an honest file of maxYamlFileBytes, even under the sanitizers.
constexpr std::chrono::milliseconds yamlParseLimit{5000};

enum class YamlFileRead {
    Opened,   // `storage` is open on the file's text
    Missing,  // no file there (or an empty one): every key reads as absent
    Refused,  // not a regular file, too large, not text, or not parsed; `why` says which
};

// Opens `path` for reading into `storage`; never blocks on a FIFO, and ends within about
// `parseLimit` plus the time of one honest parse. OpenCV's parser runs here and throws what
// it throws on text that is not valid YAML.
YamlFileRead openYamlFile(const std::string& path, cv::FileStorage& storage, std::string& why,
                          std::chrono::milliseconds parseLimit = yamlParseLimit);

// The same for a text already in memory (a calibration block read from the camera's flash).
YamlFileRead openYamlText(std::string content, cv::FileStorage& storage, std::string& why,
                          std::chrono::milliseconds parseLimit = yamlParseLimit);

// Writes `text` as the whole content of `path`. A regular file (or a new one) is written
// beside its place and renamed over it, so a failed save leaves the old file whole; other
// targets (devices) are written in place. True only when every byte was written and the
// file closed cleanly.
bool writeYamlFile(const std::string& path, const std::string& text);

#endif
