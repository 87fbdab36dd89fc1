#ifndef KIT_FUZZ_FUZZ_FILE_H
#define KIT_FUZZ_FUZZ_FILE_H

#include <cstddef>
#include <cstdint>
#include <string>

// The file readers under test take a file name: each input is written to one file of this
// process (in the temporary folder, removed at exit) with the given extension, which picks
// OpenCV's parser.
const std::string& writeFuzzFile(const uint8_t* data, size_t size, const char* extension);

#endif
