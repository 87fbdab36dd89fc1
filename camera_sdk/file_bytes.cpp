/*
 * Reads a regular file whole into a byte buffer, and writes a whole buffer to a descriptor.
 * readRegularFile opens without blocking, judges type and size by fstat on the open descriptor
 * before allocating, then reads until that size is filled; each failure returns a FileRead code
 * and, through failed(), an optional reason. writeAll loops over short and interrupted writes, and
 * writeAllAndSync adds an fsync.
 */
#include "file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace {

// What a file that is not a regular one is.
const char* kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "Is a directory";
    if (S_ISFIFO(mode))
        return "Is a FIFO";
    if (S_ISSOCK(mode))
        return "Is a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "Is a device";
    return "Is not a regular file";
}

// A null why is left alone, so callers that pass no string still get the code.
FileRead failed(FileRead result, const std::string& reason, std::string* why)
{
    if (why != nullptr)
        *why = reason;
    return result;
}

}  // namespace

FileRead readRegularFile(const std::string& path, size_t limit, std::vector<uint8_t>& bytes, size_t& size,
                         std::string* why)
{
    // Non-blocking, so that opening a FIFO cannot wait for a writer.
    Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0)
        return failed(FileRead::Missing, std::strerror(errno), why);
    struct stat status {};
    if (::fstat(file.get(), &status) != 0)
        return failed(FileRead::NotRegular, std::strerror(errno), why);
    // The check is made on the descriptor already open, so what is read is the file that was
    // judged.
    if (!S_ISREG(status.st_mode) || status.st_size < 0)
        return failed(FileRead::NotRegular, kindOf(status.st_mode), why);
    size = static_cast<size_t>(status.st_size);
    // TooLarge sets no reason but leaves size filled in, so the caller can print the size against
    // the limit.
    if (size > limit)
        return FileRead::TooLarge;
    try {
        bytes.assign(size, 0);
    } catch (const std::bad_alloc&) {
        return failed(FileRead::ReadFailed, std::strerror(ENOMEM), why);
    }
    size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(file.get(), bytes.data() + done, size - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return failed(FileRead::ReadFailed, std::strerror(errno), why);
        // A zero read before size bytes are in means the file shrank after fstat; without this
        // test the loop would never end.
        if (got == 0)
            return failed(FileRead::ReadFailed, "Became shorter while it was read", why);
        done += static_cast<size_t>(got);
    }
    return FileRead::Done;
}

bool writeAll(int fd, const uint8_t* data, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t put = ::write(fd, data + done, size - done);
        if (put < 0 && errno == EINTR)
            continue;
        // A write of zero bytes counts as a failure, so the loop cannot spin without progress.
        if (put <= 0)
            return false;
        done += static_cast<size_t>(put);
    }
    return true;
}

// The fsync runs only once every byte has been written.
bool writeAllAndSync(int fd, const uint8_t* data, size_t size) { return writeAll(fd, data, size) && ::fsync(fd) == 0; }
