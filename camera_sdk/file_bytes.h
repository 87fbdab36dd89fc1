#ifndef CAMERA_SDK_FILE_BYTES_H
#define CAMERA_SDK_FILE_BYTES_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class FileRead {
    Done,
    CannotOpen,  // missing, unreadable, not a regular file, short read or no memory
    TooLarge,    // a regular file over the limit; nothing read
};

// Reads a whole regular file. A FIFO, device or directory is refused without blocking on it;
// size holds the file's size once it is known.
FileRead readRegularFile(const std::string& path, size_t limit, std::vector<uint8_t>& bytes, size_t& size);

// Writes all bytes to a descriptor and flushes them to the medium.
bool writeAllAndSync(int fd, const uint8_t* data, size_t size);

#endif
