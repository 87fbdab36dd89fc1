#include "file_save.h"

#include "file_bytes.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <thread>

namespace {

std::string lastError() { return std::strerror(errno ? errno : EIO); }

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Two saves of one file wait for each other at most this long; a save takes milliseconds.
constexpr std::chrono::seconds kLockWait{5};

// Opens `path` for writing as a write in place would (following links, making a missing file,
// so the same permissions decide), without truncating it, and locks it against other saves of
// the same file, which would otherwise share the temporary name below. A save that waited may
// find a new file renamed over the name meanwhile: it opens that one instead.
int openLocked(const std::string& path, bool& created, struct stat& info, std::string& why)
{
    const auto deadline = std::chrono::steady_clock::now() + kLockWait;
    for (;;) {
        int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT) {
            fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
            created = created || fd >= 0;
        }
        if (fd < 0) {
            why = lastError();
            return -1;
        }
        // A file system without locks leaves saves of one file unordered, as they were.
        const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
        struct stat named;
        if (::fstat(fd, &info) != 0) {
            why = lastError();
            ::close(fd);
            return -1;
        }
        // Something other than a regular file was put there after the look before opening.
        if (!S_ISREG(info.st_mode)) {
            why = "not a regular file";
            ::close(fd);
            return -1;
        }
        if (locked && ::stat(path.c_str(), &named) == 0 && sameFile(named, info)) return fd;
        ::close(fd);
        if (std::chrono::steady_clock::now() > deadline) {
            why = "another save of it holds it locked";
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// The name under which `path` finally stands in its folder: symbolic links in the last part are
// followed as the kernel follows them, a relative target from the folder of the link that holds
// it. Empty when the chain does not end in something that exists.
std::string followedName(const std::string& path)
{
    std::string name = path;
    for (int hop = 0; hop < 40; ++hop) {  // the kernel's own limit on links in one lookup
        struct stat info;
        if (::lstat(name.c_str(), &info) != 0) return std::string();
        if (!S_ISLNK(info.st_mode)) return name;
        char target[PATH_MAX];
        const ssize_t length = ::readlink(name.c_str(), target, sizeof target);
        if (length <= 0 || static_cast<size_t>(length) >= sizeof target) return std::string();
        const std::string link(target, static_cast<size_t>(length));
        const size_t slash = name.rfind('/');
        name = link[0] == '/' || slash == std::string::npos ? link : name.substr(0, slash + 1) + link;
    }
    return std::string();
}

// The temporary name beside a file: short whatever the file's name (a name may use all of
// NAME_MAX), and the same for every save of that file, so a save killed before its rename leaves
// a file that the next save of that file removes. A unique name would need the folder listed to
// find what killed saves left, and a folder may be writable without being readable; an unnamed
// file (O_TMPFILE) still needs a name to be renamed over the old file, and not every file
// system makes one. Saves of one file take their turns by the file's lock.
std::string besideName(const std::string& base)
{
    uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (const char c : base) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return "." + base.substr(0, 64) + "." + hex + ".saving";
}

std::string folderOf(const std::string& name)
{
    const size_t slash = name.rfind('/');
    return slash == std::string::npos ? "." : name.substr(0, slash + 1);
}

// A rename or a new name survives a power cut once its folder is flushed. A folder that cannot be
// read cannot be opened to flush it; the text is in place all the same.
void flushFolder(int folder, std::string& warning)
{
    const Descriptor listing(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!listing.valid() || ::fsync(listing.get()) != 0)
        warning = "its folder cannot be flushed to the medium: " + lastError();
}

// Gives the new file the old one's owner, group and mode; false when one of them cannot be kept
// (only root may give a file away, and chmod drops a set-group-ID bit it may not set).
bool madeAlike(int fd, const struct stat& old)
{
    struct stat made;
    if (::fstat(fd, &made) != 0) return false;
    if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) && ::fchown(fd, old.st_uid, old.st_gid) != 0)
        return false;
    // After the owner: a change of owner clears the set-ID bits.
    if (::fchmod(fd, old.st_mode & 07777) != 0 || ::fstat(fd, &made) != 0) return false;
    return made.st_uid == old.st_uid && made.st_gid == old.st_gid && (made.st_mode & 07777) == (old.st_mode & 07777);
}

enum class Beside {
    Replaced,  // the new file stands under the old one's name
    Failed,    // the new text could not be written; the old file is untouched
    NotKept,   // a rename would change what the file is, or cannot be done: nothing was changed
};

// Writes the text beside the file `info` describes, flushes it and renames it over the file,
// where that keeps the file's name, links, owner, group and mode.
Beside replaceBeside(const std::string& path, const struct stat& info, const std::string& text, std::string& why,
                     std::string& warning)
{
    if (info.st_nlink != 1) return Beside::NotKept;
    const std::string name = followedName(path);
    struct stat named;
    if (name.empty() || ::lstat(name.c_str(), &named) != 0 || !sameFile(named, info)) return Beside::NotKept;
    const Descriptor folder(::open(folderOf(name).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid()) return Beside::NotKept;
    const std::string base = name.substr(name.rfind('/') + 1);
    const std::string temp = besideName(base);

    // What is there under the temporary name was left by a killed save of this file: this save
    // holds the file's lock, so no other save is writing it.
    ::unlinkat(folder.get(), temp.c_str(), 0);
    Descriptor out(::openat(folder.get(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!out.valid()) return Beside::NotKept;
    if (!madeAlike(out.get(), info)) {
        ::unlinkat(folder.get(), temp.c_str(), 0);
        return Beside::NotKept;
    }
    errno = 0;
    const bool written =
        writeAllAndSync(out.get(), reinterpret_cast<const uint8_t*>(text.data()), text.size()) && out.close();
    if (!written) {
        why = lastError();
        ::unlinkat(folder.get(), temp.c_str(), 0);
        return Beside::Failed;
    }
    if (::renameat(folder.get(), temp.c_str(), folder.get(), base.c_str()) != 0) {
        ::unlinkat(folder.get(), temp.c_str(), 0);
        return Beside::NotKept;
    }
    flushFolder(folder.get(), warning);
    return Beside::Replaced;
}

// Writes the text over the file's own bytes and cuts it to the text's length. Room for the whole
// text is taken first, so a full disk or a size limit fails the save before the old text is
// touched; where the file system cannot take room ahead, the write finds out.
bool writeInPlace(int fd, const std::string& text, std::string& why)
{
    const off_t size = static_cast<off_t>(text.size());
    if (size > 0 && ::fallocate(fd, 0, 0, size) != 0 && (errno == ENOSPC || errno == EDQUOT || errno == EFBIG)) {
        why = lastError();
        return false;
    }
    errno = 0;
    if (!writeAll(fd, reinterpret_cast<const uint8_t*>(text.data()), text.size()) || ::ftruncate(fd, size) != 0 ||
        ::fsync(fd) != 0) {
        why = lastError();
        return false;
    }
    return true;
}

}  // namespace

FileSave saveTextFile(const std::string& path, const std::string& text)
{
    FileSave result;
    struct stat info;
    // Looked at before it is opened: opening a FIFO waits for a reader, opening a device may act.
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        result.why = "not a regular file";
        return result;
    }
    bool created = false;
    Descriptor file(openLocked(path, created, info, result.why));
    if (!file.valid()) return result;

    const Beside beside = replaceBeside(path, info, text, result.why, result.warning);
    if (beside != Beside::NotKept) {
        result.saved = beside == Beside::Replaced;
        return result;
    }
    errno = 0;
    result.saved = writeInPlace(file.get(), text, result.why);
    if (result.saved && !file.close()) {
        result.saved = false;
        result.why = lastError();
    }
    const std::string name = result.saved && created ? followedName(path) : std::string();
    if (!name.empty()) {
        const Descriptor folder(::open(folderOf(name).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (folder.valid()) flushFolder(folder.get(), result.warning);
    }
    return result;
}

bool saveTextFileReported(const std::string& path, const std::string& text, const char* kind)
{
    const FileSave save = saveTextFile(path, text);
    if (!save.saved)
        std::cerr << "Cannot write " << kind << " " << path << ": " << save.why << std::endl;
    else if (!save.warning.empty())
        std::cerr << "Saved " << kind << " " << path << ", but " << save.warning << std::endl;
    return save.saved;
}
