// The YAML reader on arbitrary bytes: every read ends (libFuzzer's -timeout reports one that
// does not), in bounds, and what it takes is sane: a value's elements never outnumber the
// text's bytes, a refusal names a place inside the text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "yaml_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::vector<std::string> keys = {
        "DeviceNode", "FrameSize",    "hFov",        "Threshold",   "SerialNumber", "LeftXi",
        "Translation", "LeftRotation", "A",          "Board Size", "Note",         "Matrix0"};
    const std::string text(data, data + size);
    std::vector<YamlValue> values;
    YamlRefusal refusal;
    const YamlRead read = readYamlText(text, keys, values, refusal);
    if (values.size() != keys.size()) std::abort();
    if (read == YamlRead::Refused) {
        if (refusal.reason.empty()) std::abort();
        if (refusal.place.line != 0 && refusal.place.column == 0) std::abort();
        return 0;
    }
    for (const YamlValue& value : values) {
        if (!value.present) continue;
        if (value.place.line == 0 || value.place.column == 0) std::abort();
        if (value.matrix.total() * static_cast<size_t>(value.matrix.channels()) > size) std::abort();
    }
    return 0;
}
