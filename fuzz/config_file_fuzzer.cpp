// The YAML configuration reader on arbitrary bytes: it must refuse or accept, never crash or
// read out of bounds; an accepted file must survive being written and read again.
#include <cstdlib>

#include "fuzz_file.h"
#include "unopened_camera.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& file = writeFuzzFile(data, size, ".yaml");
    UnopenedCamera camera;
    if (!camera.loadConfig(file))
        return 0;
    const std::string copy = file + ".written.yaml";
    if (camera.saveConfig(copy)) {
        UnopenedCamera reread;
        if (!reread.loadConfig(copy))
            std::abort();
    }
    std::remove(copy.c_str());
    return 0;
}
