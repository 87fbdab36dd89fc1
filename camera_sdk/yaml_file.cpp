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
