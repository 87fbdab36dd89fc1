// The YAML gate and then OpenCV's parser, in one process, on arbitrary bytes: no text that
// passes the gate may make OpenCV's parser loop (libFuzzer's -timeout reports it) or crash.
// Every value of a text that opens is read as the camera's readers read values.
#include <cstdint>
#include <string>

#include "yaml_file.h"
#include "yaml_values.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cv::FileStorage storage;
    std::string why;
    try {
        if (openYamlText(std::string(data, data + size), storage, why) != YamlFileRead::Opened) return 0;
    } catch (...) {
        // OpenCV's parser may still refuse a text of the right form by throwing; the readers
        // catch that too.
        return 0;
    }
    // A root that is not a mapping (OpenCV's reader makes one of some texts with comments)
    // holds no keys: the readers then find every key absent.
    const cv::FileNode root = storage.root();
    if (!root.isMap()) return 0;
    for (const std::string& key : root.keys()) {
        try {
            readYamlValue(storage, key.c_str());
        } catch (...) {
        }
    }
    return 0;
}
