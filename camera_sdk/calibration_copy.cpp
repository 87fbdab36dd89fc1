#include "calibration_copy.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "file_bytes.h"

namespace {

constexpr char kPrefix[] = "calibration_";
constexpr char kExtension[] = ".yaml";
// Copies an update may add beside each other: names up to ".9999" before the extension.
constexpr int kMostCopies = 10000;
constexpr size_t kLongestNumber = sizeof ".9999" - 1;
// A serial number as long as USB allows would make a name the file system refuses: the name
// keeps as much of it as leaves room for the prefix, the longest copy number and the extension.
constexpr size_t kLongestSerialPart = NAME_MAX - (sizeof kPrefix - 1) - kLongestNumber - (sizeof kExtension - 1);

// A serial number as USB reports it may hold any character; the file name keeps letters,
// digits, '-' and '_' and puts '_' for the rest.
std::string fileNamePart(const std::string& serialNumber)
{
    std::string part;
    for (char c : serialNumber.substr(0, kLongestSerialPart)) {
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
    const int error = errno;
    ::close(fd);
    errno = error;
    return synced;
}

// The first free name in the folder; empty when the folder takes no new file or the copy
// cannot be written whole, with the reason in why.
std::string saveIn(const std::string& folder, const std::string& serial, const std::vector<uint8_t>& block,
                   std::string& why)
{
    const std::string stem = (folder == "/" ? "" : folder) + "/" + kPrefix + serial;
    for (int copy = 0; copy < kMostCopies; ++copy) {
        const std::string path = stem + (copy == 0 ? "" : "." + std::to_string(copy)) + kExtension;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            why = folder + ": " + std::strerror(errno);
            return std::string();
        }
        int error = 0;
        errno = 0;
        if (!writeAllAndSync(fd, block.data(), block.size()))
            error = errno != 0 ? errno : EIO;
        if (::close(fd) != 0 && error == 0)
            error = errno;
        if (error == 0 && !syncFolder(folder))
            error = errno != 0 ? errno : EIO;
        if (error == 0)
            return path;
        why = path + ": " + std::strerror(error);
        ::unlink(path.c_str());
        return std::string();
    }
    why = folder + ": " + std::to_string(kMostCopies) + " older copies are there already";
    return std::string();
}

}  // namespace

std::string saveCalibrationCopy(const std::string& firmwarePath, const std::string& serialNumber,
                                const std::vector<uint8_t>& block, std::string& why)
{
    const std::string serial = fileNamePart(serialNumber);
    const std::string beside = folderOf(firmwarePath);
    why.clear();
    std::string saved = saveIn(beside, serial, block, why);
    if (saved.empty() && beside != ".") {
        std::string here;
        saved = saveIn(".", serial, block, here);
        why += "; " + here;
    }
    return saved;
}
