#include "calibration_copy.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "file_bytes.h"

namespace {

// A serial number as USB reports it may hold any character; the file name keeps letters,
// digits, '-' and '_' and puts '_' for the rest.
std::string fileNamePart(const std::string& serialNumber)
{
    std::string part;
    for (char c : serialNumber) {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '_';
        part += kept ? c : '_';
    }
    return part.empty() ? "unknown" : part;
}

std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file and its entry in the folder reach the medium before the flash is erased.
bool syncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// The first free name in the folder; empty when the folder takes no new file or the copy
// cannot be written whole.
std::string saveIn(const std::string& folder, const std::string& serial, const std::vector<uint8_t>& block)
{
    const std::string stem = (folder == "/" ? "" : folder) + "/calibration_" + serial;
    constexpr int kMostCopies = 10000;
    for (int copy = 0; copy < kMostCopies; ++copy) {
        const std::string path = stem + (copy == 0 ? "" : "." + std::to_string(copy)) + ".yaml";
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return std::string();
        }
        const bool written = writeAllAndSync(fd, block.data(), block.size());
        const bool closed = ::close(fd) == 0;
        if (written && closed && syncFolder(folder))
            return path;
        ::unlink(path.c_str());
        return std::string();
    }
    return std::string();
}

}  // namespace

std::string saveCalibrationCopy(const std::string& firmwarePath, const std::string& serialNumber,
                                const std::vector<uint8_t>& block)
{
    const std::string serial = fileNamePart(serialNumber);
    const std::string beside = folderOf(firmwarePath);
    std::string saved = saveIn(beside, serial, block);
    if (saved.empty() && beside != ".")
        saved = saveIn(".", serial, block);
    return saved;
}
