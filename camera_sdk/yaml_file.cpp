#include "yaml_file.h"

#include "bounded_child.h"
#include "file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <climits>
#include <cstdlib>

namespace {

// Bytes a YAML text may hold: printable ASCII, tab, line ends, and UTF-8 (bytes from 0x80).
bool textByte(unsigned char byte) { return byte >= 0x20 ? byte != 0x7f : byte == '\t' || byte == '\n' || byte == '\r'; }

// The text of a file: up to the first zero byte, with nothing but zero bytes after it.
bool takeText(std::string& content, std::string& why)
{
    const size_t end = content.find('\0');
    if (end != std::string::npos) {
        if (content.find_first_not_of('\0', end) != std::string::npos) {
            why = "holds a zero byte inside its text";
            return false;
        }
        content.resize(end);
    }
    for (const char c : content) {
        if (!textByte(static_cast<unsigned char>(c))) {
            why = "is not a text file";
            return false;
        }
    }
    return true;
}

// OpenCV's reader can loop for ever on a "---" that is not a document marker alone on its
// line: one with more after it ("---J:1.4", or "--- J" with a later "---"), or one inside a
// line (" a: 1\nd---\n x"). The kit's files carry the marker alone and no other "---".
bool markersStandAlone(const std::string& content, std::string& why)
{
    for (size_t line = 0; line < content.size();) {
        size_t end = content.find('\n', line);
        if (end == std::string::npos) end = content.size();
        const bool marker = content.compare(line, 3, "---") == 0;
        if (marker && content.find_first_not_of(" \t\r", line + 3) < end) {
            why = "has more than a document marker on a \"---\" line";
            return false;
        }
        if (content.find("---", marker ? line + 1 : line) < end) {
            why = "has \"---\" inside a line";
            return false;
        }
        line = end + 1;
    }
    return true;
}

// Writes, flushes to the medium (robots are often powered off hard) and closes; false when
// any step fails. The descriptor is closed in every case.
bool writeAndClose(int fd, const std::string& text)
{
    const bool written = writeAll(fd, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    ::sync();
    const bool closed = ::close(fd) == 0;
    ::sync();
    return written && closed;
}

// A name beside `target` that no other save (of this or another process) uses.
std::string besideName(const std::string& target)
{
    static std::atomic<unsigned> counter{0};
    return target + ".saving." + std::to_string(::getpid()) + "." + std::to_string(counter++);
}

// OpenCV's reader can also loop for ever on a line at the left margin that is no plain
// "key:" entry ("d-,-t: x" or "d--" after an indented line). At the margin the kit's files
// hold only the directive, the marker, comments and keys made of letters, digits and '_'.
bool marginLinesAreKeys(const std::string& content, std::string& why)
{
    for (size_t line = 0; line < content.size();) {
        size_t end = content.find('\n', line);
        if (end == std::string::npos) end = content.size();
        const char first = content[line];
        const bool skipped = line == end || first == ' ' || first == '\t' || first == '\r' || first == '%' ||
                             first == '#' || content.compare(line, 3, "---") == 0;
        if (!skipped) {
            size_t key = line;
            while (key < end && (std::isalnum(static_cast<unsigned char>(content[key])) || content[key] == '_')) ++key;
            while (key < end && content[key] == ' ') ++key;
            if (key == line || std::isdigit(static_cast<unsigned char>(first)) || key == end || content[key] != ':') {
                why = "has a line at the left margin that is not a \"key:\" entry";
                return false;
            }
        }
        line = end + 1;
    }
    return true;
}

// "5 s" for whole seconds, "250 ms" otherwise.
std::string durationText(std::chrono::milliseconds limit)
{
    if (limit.count() % 1000 == 0) return std::to_string(limit.count() / 1000) + " s";
    return std::to_string(limit.count()) + " ms";
}

// The text checks above refuse the texts known to make OpenCV's reader loop for ever, but not
// every such text is known. The text is parsed once in a child first: only one that parses
// there within the limit, and without crashing, is parsed here.
bool parsesInTime(const std::string& content, std::chrono::milliseconds limit, std::string& why)
{
    const ChildRun trial = runInBoundedChild(
        [&content] { cv::FileStorage probe(content, cv::FileStorage::READ | cv::FileStorage::MEMORY); }, limit);
    if (trial == ChildRun::TimedOut) why = "cannot be parsed within " + durationText(limit);
    if (trial == ChildRun::Crashed) why = "cannot be parsed";
    // Without a child (no process left to make) the text is parsed here unbounded, as the
    // checks above alone allow.
    return trial == ChildRun::Finished || trial == ChildRun::NotRun;
}

}  // namespace

YamlFileRead openYamlFile(const std::string& path, cv::FileStorage& storage, std::string& why,
                          std::chrono::milliseconds parseLimit)
{
    std::vector<uint8_t> bytes;
    size_t size = 0;
    const FileRead read = readRegularFile(path, maxYamlFileBytes, bytes, size);
    if (read == FileRead::Missing) return YamlFileRead::Missing;
    if (read == FileRead::NotRegular) why = "is not a regular file";
    if (read == FileRead::TooLarge) why = "is larger than " + std::to_string(maxYamlFileBytes) + " bytes";
    if (read == FileRead::ReadFailed) why = "cannot be read";
    std::string content(bytes.begin(), bytes.end());
    if (read != FileRead::Done || !takeText(content, why) || !markersStandAlone(content, why) ||
        !marginLinesAreKeys(content, why))
        return YamlFileRead::Refused;
    if (content.find_first_not_of(" \t\r\n") == std::string::npos) return YamlFileRead::Missing;
    if (!parsesInTime(content, parseLimit, why)) return YamlFileRead::Refused;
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
    return ok;
}
