/*
 * Writes each fuzz input to one temporary file per extension and returns its path. A
 * function-local static map keeps the paths, and its destructor removes every listed file when the
 * process exits normally.
 */
#include "fuzz_file.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

// One file per extension, named after the process so parallel fuzz jobs never share one.
struct FuzzFiles {
    ~FuzzFiles()
    {
        for (const auto& file : names)
            std::remove(file.second.c_str());
    }
    std::map<std::string, std::string> names;
};

FuzzFiles& files()
{
    static FuzzFiles kept;
    return kept;
}

}  // namespace

const std::string& writeFuzzFile(const uint8_t* data, size_t size, const char* extension)
{
    std::string& name = files().names[extension];
    if (name.empty()) {
        const char* folder = std::getenv("TMPDIR");
        // Built only on the first call for an extension. For example, pid 4242 with ".yml" and
        // TMPDIR unset gives /tmp/kit_fuzz_4242.yml, which later inputs overwrite.
        name = std::string(folder != nullptr ? folder : "/tmp") + "/kit_fuzz_" + std::to_string(getpid()) + extension;
    }
    FILE* file = std::fopen(name.c_str(), "wb");
    if (file == nullptr)
        std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size)
        std::abort();
    std::fclose(file);
    return name;
}
