#include "yaml_file.h"

#include "file_bytes.h"
#include "yaml_gate.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

// Bytes a YAML text may hold: printable ASCII, tab, line ends, and UTF-8 (bytes from 0x80).
bool textByte(unsigned char byte) { return byte >= 0x20 ? byte != 0x7f : byte == '\t' || byte == '\n' || byte == '\r'; }

// The text of a file: up to the first zero byte, with nothing but zero bytes after it.
bool cutAtPadding(std::string& content, std::string& why)
{
    const size_t end = content.find('\0');
    if (end == std::string::npos) return true;
    if (content.find_first_not_of('\0', end) != std::string::npos) {
        why = "holds a zero byte inside its text";
        return false;
    }
    content.resize(end);
    return true;
}

// Counted without an early exit, so that the compiler checks many bytes at a time.
bool binary(const std::string& content)
{
    size_t count = 0;
    for (const char c : content) count += !textByte(static_cast<unsigned char>(c));
    return count > 0;
}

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

YamlFileRead openYamlFile(const std::string& path, cv::FileStorage& storage, std::string& why)
{
    std::vector<uint8_t> bytes;
    size_t size = 0;
    const FileRead read = readRegularFile(path, maxYamlFileBytes, bytes, size);
    if (read == FileRead::Missing) return YamlFileRead::Missing;
    if (read == FileRead::NotRegular) why = "is not a regular file";
    if (read == FileRead::TooLarge) why = "is larger than " + std::to_string(maxYamlFileBytes) + " bytes";
    if (read == FileRead::ReadFailed) why = "cannot be read";
    if (read != FileRead::Done) return YamlFileRead::Refused;
    return openYamlText(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()), storage, why);
}

YamlFileRead openYamlText(std::string content, cv::FileStorage& storage, std::string& why)
{
    if (!cutAtPadding(content, why)) return YamlFileRead::Refused;
    if (content.find_first_not_of(" \t\r\n") == std::string::npos) return YamlFileRead::Missing;
    // Only a text that passes the gate reaches OpenCV's parser, which may never return from
    // others. libyaml's reader refuses every byte that makes a file binary, so a text that
    // passes holds none, and the bytes are looked at only to name what is wrong with one that
    // does not.
    if (!passesYamlGate(content, why)) {
        if (binary(content)) why = "is not a text file";
        return YamlFileRead::Refused;
    }
    storage.open(content, cv::FileStorage::READ | cv::FileStorage::MEMORY);
    if (!storage.isOpened()) {
        why = "is not a YAML file";
        return YamlFileRead::Refused;
    }
    return YamlFileRead::Opened;
}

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
