#include "yaml_file.h"

#include "file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

// Flushes what was written through `fd` to the medium (robots are often powered off hard).
// A device that keeps nothing to flush (a terminal, a pipe) says so with EINVAL.
bool flushed(int fd) { return ::fsync(fd) == 0 || errno == EINVAL; }

// Writes, flushes and closes; false when any step fails. The descriptor is closed in every case.
bool writeAndClose(int fd, const std::string& text)
{
    const bool written = writeAll(fd, reinterpret_cast<const uint8_t*>(text.data()), text.size()) && flushed(fd);
    const bool closed = ::close(fd) == 0;
    return written && closed;
}

// Flushes the directory that holds `path`, so that a rename into it survives a power cut.
bool directoryFlushed(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool done = flushed(fd);
    ::close(fd);
    return done;
}

// A name beside `target` that no other save (of this or another process) uses.
std::string besideName(const std::string& target)
{
    static std::atomic<unsigned> counter{0};
    return target + ".saving." + std::to_string(::getpid()) + "." + std::to_string(counter++);
}

}  // namespace

bool writeYamlFile(const std::string& path, const std::string& text)
{
    // A link is followed, so the file it names is replaced and the link stays.
    std::string target = path;
    char resolved[PATH_MAX];
    struct stat info;
    const bool exists = ::stat(path.c_str(), &info) == 0;
    if (exists && ::realpath(path.c_str(), resolved)) target = resolved;

    if (exists && !S_ISREG(info.st_mode)) {
        const int fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        return fd >= 0 && writeAndClose(fd, text);
    }

    const std::string beside = besideName(target);
    const int fd = ::open(beside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    // The saved file keeps the permissions the old one had; a new one gets the usual ones.
    bool ok = !exists || ::fchmod(fd, info.st_mode & 07777) == 0;
    ok = writeAndClose(fd, text) && ok;
    ok = ok && ::rename(beside.c_str(), target.c_str()) == 0;
    if (!ok) ::unlink(beside.c_str());
    return ok && directoryFlushed(target);
}
