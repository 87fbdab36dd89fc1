#include "yaml_refusal.h"

std::string yamlRefusalLine(const char* kind, const std::string& path, const YamlRefusal& refusal)
{
    std::string line = std::string(kind) + " file " + path;
    if (refusal.place.line == 0) return line + " " + refusal.reason + "!";
    line += ", line " + std::to_string(refusal.place.line) + ", column " + std::to_string(refusal.place.column) + ": ";
    if (!refusal.key.empty()) line += refusal.key + " ";
    return line + refusal.reason + "!";
}
