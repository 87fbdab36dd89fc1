#ifndef CAMERA_SDK_FILE_BYTES_H
#define CAMERA_SDK_FILE_BYTES_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <unistd.h>

// An open descriptor, closed when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd(fd) {}
    ~Descriptor()
    {
        if (fd >= 0) ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd; }
    bool valid() const { return fd >= 0; }
    // Closes now, so that a failed close can be seen (a file system that reports write errors late).
    bool close()
    {
        const int was = fd;
        fd = -1;
        return ::close(was) == 0;
    }

private:
    int fd;
};

enum class FileRead {
    Done,
    Missing,     // cannot be opened: no such file, or not permitted (errno says which)
    NotRegular,  // a FIFO, device or directory; refused without blocking on it
    TooLarge,    // a regular file over the limit; nothing read
    ReadFailed,  // a read error, a short read (the file shrank meanwhile) or no memory
};

// Reads a whole regular file. A FIFO, device or directory is refused without blocking on it;
// size holds the file's size once it is known. When why is given, a file that cannot be
// opened or read puts the reason there ("No such file or directory", "Is a FIFO", ...).
FileRead readRegularFile(const std::string& path, size_t limit, std::vector<uint8_t>& bytes, size_t& size,
                         std::string* why = nullptr);

// Writes all bytes to a descriptor; false on the first failed write.
bool writeAll(int fd, const uint8_t* data, size_t size);

// Writes all bytes to a descriptor and flushes them to the medium.
bool writeAllAndSync(int fd, const uint8_t* data, size_t size);

#endif
