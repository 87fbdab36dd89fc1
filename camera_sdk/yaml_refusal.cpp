/*
 * Formats a refusal as text, putting the place and key before the reason, and the file's kind and
 * path before those.
 */
#include "yaml_refusal.h"

std::string yamlRefusalWhy(const YamlRefusal& refusal)
{
    std::string why = "line " + std::to_string(refusal.place.line) + ", column " + std::to_string(refusal.place.column) + ": ";
    if (!refusal.key.empty()) why += refusal.key + " ";
    return why + refusal.reason;
}

std::string yamlRefusalLine(const char* kind, const std::string& path, const YamlRefusal& refusal)
{
    const std::string line = std::string(kind) + " file " + path;
    if (refusal.place.line == 0) return line + " " + refusal.reason + "!";
    return line + ", " + yamlRefusalWhy(refusal) + "!";
}
