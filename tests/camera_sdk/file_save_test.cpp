// Saving the configuration and calibration files: the saved file keeps its name, links, owner,
// group and mode, a save succeeds exactly where writing the file in place would, and nothing a
// save leaves behind outlives the next save of that file.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <set>
#include <string>
#include <thread>

#include "bounded_wait.h"
#include "exposed_camera.h"
#include "output_capture.h"
#include "temp_dir.h"

namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;
// Longer than any text the camera saves, so a file written in place must be cut to the new text.
const std::string kOldText = "%YAML:1.0\n---\n# the file as it stood" + std::string(2000, '.') + "\n";

std::string readWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::set<std::string> namesIn(const std::string& folder)
{
    std::set<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.insert(name);
    }
    closedir(dir);
    return names;
}

struct stat statOf(const std::string& path)
{
    struct stat info = {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info;
}

std::string linkOf(const std::string& path)
{
    char target[4096];
    const ssize_t length = readlink(path.c_str(), target, sizeof target);
    return length < 0 ? std::string("(not a link)") : std::string(target, static_cast<size_t>(length));
}

// What a save of `camera` writes into a fresh file of a fresh folder.
std::string savedText(StereoCamera& camera)
{
    TempDir fresh;
    const std::string path = fresh.file("config.yaml");
    EXPECT_TRUE(camera.saveConfig(path));
    return readWhole(path);
}

struct Outcome {
    bool saved;
    std::string err;
};

// Runs a save as root, in this process.
Outcome asRoot(const std::function<bool()>& save)
{
    OutputCapture capture;
    const bool saved = save();
    capture.finish();
    return {saved, capture.err()};
}

// Runs a save in a child process that has become the user nobody (umask 022), with its standard
// error kept in a file of `scratch` (opened before the child gives up root).
Outcome asNobody(const TempDir& scratch, const std::function<bool()>& save)
{
    const std::string errPath = scratch.file("child.err");
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    EXPECT_GE(err, 0);
    const pid_t child = fork();
    if (child == 0) {
        alarm(20);  // a save that hangs ends the child, and the test fails on its status
        dup2(err, 2);
        umask(022);
        if (setgroups(0, nullptr) != 0 || setgid(kNogroup) != 0 || setuid(kNobody) != 0) _exit(3);
        _exit(save() ? 0 : 1);
    }
    close(err);
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) <= 1) << "the child ended with status " << status;
    return {WIFEXITED(status) && WEXITSTATUS(status) == 0, readWhole(errPath)};
}

// A folder for the saved file, "f" inside a temporary folder that every user may pass through.
struct SaveFolder {
    SaveFolder()
    {
        chmod(dir.path().c_str(), 0711);
        EXPECT_EQ(mkdir(path.c_str(), 0755), 0);
    }
    std::string file(const std::string& name) const { return path + "/" + name; }
    std::string write(const std::string& name, const std::string& text, uid_t uid, mode_t mode) const
    {
        const std::string at = file(name);
        std::ofstream(at, std::ios::binary) << text;
        EXPECT_EQ(chown(at.c_str(), uid, uid == 0 ? 0 : kNogroup), 0);
        EXPECT_EQ(chmod(at.c_str(), mode), 0);
        return at;
    }
    void own(uid_t uid, mode_t mode) const
    {
        EXPECT_EQ(chown(path.c_str(), uid, uid == 0 ? 0 : kNogroup), 0);
        EXPECT_EQ(chmod(path.c_str(), mode), 0);
    }

    TempDir dir;
    const std::string path = dir.file("f");
};

enum class Who { Root, Nobody };

enum class File {
    InPlace,   // the file that was there, written (or left) in place
    Replaced,  // a new file renamed over the old one
    New,       // there was no file
};

// Each case lays out the folder, saves the configuration to "config.yaml" (or the case's own
// name) as root or as nobody, and states what the folder holds afterwards.
struct SaveCase {
    const char* what;
    Who who;
    std::function<void(const SaveFolder&)> lay;
    bool saved;
    std::string errAfterPath;      // the line on standard error after the path, "" for none
    const char* newTextAt;         // the name that holds the new text (the old text stays when not saved)
    uid_t uid;                     // owner, group and mode of that file afterwards
    gid_t gid;
    mode_t mode;
    File file;                     // how the file came to hold what it holds
    std::set<std::string> names;   // everything the folder holds afterwards
    std::function<void(const SaveFolder&)> alsoCheck;
    std::string name = "config.yaml";
};

const std::string kLongName = std::string(245, 'c') + ".yaml";

const SaveCase kSaveCases[] = {
    {"root saving a user's file keeps its owner, group and mode", Who::Root,
     [](const SaveFolder& f) { f.write("config.yaml", kOldText, kNobody, 0600); },
     true, "", "config.yaml", kNobody, kNogroup, 0600, File::Replaced, {"config.yaml"}, nullptr},
    {"a file with two hard links is written in place: both names hold the new text", Who::Root,
     [](const SaveFolder& f) {
         f.write("config.yaml", kOldText, 0, 0644);
         EXPECT_EQ(link(f.file("config.yaml").c_str(), f.file("other.yaml").c_str()), 0);
     },
     true, "", "config.yaml", 0, 0, 0644, File::InPlace, {"config.yaml", "other.yaml"},
     [](const SaveFolder& f) {
         const struct stat one = statOf(f.file("config.yaml")), other = statOf(f.file("other.yaml"));
         EXPECT_EQ(one.st_ino, other.st_ino);
         EXPECT_EQ(one.st_nlink, 2u);
         EXPECT_EQ(readWhole(f.file("other.yaml")), readWhole(f.file("config.yaml")));
     }},
    {"a link to a file stays that link; the file it names gets the new text", Who::Root,
     [](const SaveFolder& f) {
         EXPECT_EQ(mkdir(f.file("sub").c_str(), 0755), 0);
         f.write("sub/real.yaml", kOldText, 0, 0640);
         EXPECT_EQ(symlink("sub/real.yaml", f.file("config.yaml").c_str()), 0);
     },
     true, "", "sub/real.yaml", 0, 0, 0640, File::Replaced, {"config.yaml", "sub"},
     [](const SaveFolder& f) {
         EXPECT_EQ(linkOf(f.file("config.yaml")), "sub/real.yaml");
         EXPECT_EQ(namesIn(f.file("sub")), std::set<std::string>{"real.yaml"});
     }},
    {"a dangling chain of links makes the file at its end, as writing through it does", Who::Root,
     [](const SaveFolder& f) {
         EXPECT_EQ(mkdir(f.file("sub").c_str(), 0755), 0);
         EXPECT_EQ(symlink("second.yaml", f.file("config.yaml").c_str()), 0);
         EXPECT_EQ(symlink("sub/made.yaml", f.file("second.yaml").c_str()), 0);
     },
     true, "", "sub/made.yaml", 0, 0, 0644, File::New, {"config.yaml", "second.yaml", "sub"},
     [](const SaveFolder& f) {
         EXPECT_EQ(linkOf(f.file("config.yaml")), "second.yaml");
         EXPECT_EQ(linkOf(f.file("second.yaml")), "sub/made.yaml");
         EXPECT_EQ(namesIn(f.file("sub")), std::set<std::string>{"made.yaml"});
     }},
    {"a new file is made with the mode the umask leaves", Who::Nobody,
     [](const SaveFolder& f) { f.own(kNobody, 0755); },
     true, "", "config.yaml", kNobody, kNogroup, 0644, File::New, {"config.yaml"}, nullptr},
    {"a read-only file is not written by its owner, though the folder would take a new one", Who::Nobody,
     [](const SaveFolder& f) {
         f.own(kNobody, 0755);
         f.write("config.yaml", kOldText, kNobody, 0444);
     },
     false, ": Permission denied", nullptr, kNobody, kNogroup, 0444, File::InPlace, {"config.yaml"}, nullptr},
    {"a read-only file is written by root, and stays read-only", Who::Root,
     [](const SaveFolder& f) { f.write("config.yaml", kOldText, kNobody, 0444); },
     true, "", "config.yaml", kNobody, kNogroup, 0444, File::Replaced, {"config.yaml"}, nullptr},
    {"a file the user may write in a folder the user may not write is written in place", Who::Nobody,
     [](const SaveFolder& f) { f.write("config.yaml", kOldText, kNobody, 0644); },
     true, "", "config.yaml", kNobody, kNogroup, 0644, File::InPlace, {"config.yaml"}, nullptr},
    {"a file of another owner the user may write is written in place and keeps its owner", Who::Nobody,
     [](const SaveFolder& f) {
         f.own(kNobody, 0755);
         f.write("config.yaml", kOldText, 0, 0666);
     },
     true, "", "config.yaml", 0, 0, 0666, File::InPlace, {"config.yaml"}, nullptr},
    {"a file the user may not write is not written, in a folder of the user's", Who::Nobody,
     [](const SaveFolder& f) {
         f.own(kNobody, 0755);
         f.write("config.yaml", kOldText, 0, 0644);
     },
     false, ": Permission denied", nullptr, 0, 0, 0644, File::InPlace, {"config.yaml"}, nullptr},
    {"a 250-character name saves", Who::Root, [](const SaveFolder& f) { f.write(kLongName, kOldText, 0, 0644); },
     true, "", kLongName.c_str(), 0, 0, 0644, File::Replaced, {kLongName}, nullptr, kLongName},
    {"in a folder the user may write but not read, the text is in place with a warning", Who::Nobody,
     [](const SaveFolder& f) {
         f.own(kNobody, 0300);
         f.write("config.yaml", kOldText, kNobody, 0640);
     },
     true, ", but its folder cannot be flushed to the medium: Permission denied", "config.yaml", kNobody, kNogroup,
     0640, File::Replaced, {"config.yaml"}, nullptr},
};

}  // namespace

TEST(FileSaveTest, SavedFilesKeepWhatTheyWere)
{
    if (geteuid() != 0) GTEST_SKIP() << "changes owners and becomes another user: needs root";
    for (const SaveCase& c : kSaveCases) {
        SCOPED_TRACE(c.what);
        SaveFolder folder;
        c.lay(folder);
        const std::string path = folder.file(c.name);
        struct stat before = {};
        EXPECT_EQ(stat(path.c_str(), &before) == 0, c.file != File::New);

        ExposedCamera camera(3);
        const std::string text = savedText(camera);
        const auto save = [&camera, &path] { return camera.saveConfig(path); };
        const Outcome outcome = c.who == Who::Root ? asRoot(save) : asNobody(folder.dir, save);

        EXPECT_EQ(outcome.saved, c.saved);
        const std::string line = c.saved ? "Saved configuration file " : "Cannot write configuration file ";
        EXPECT_EQ(outcome.err, c.errAfterPath.empty() ? "" : line + path + c.errAfterPath + "\n");
        const std::string holder = folder.file(c.newTextAt ? c.newTextAt : c.name.c_str());
        EXPECT_EQ(readWhole(holder), c.saved ? text : kOldText);
        const struct stat after = statOf(holder);
        EXPECT_TRUE(S_ISREG(after.st_mode));
        EXPECT_EQ(after.st_uid, c.uid);
        EXPECT_EQ(after.st_gid, c.gid);
        EXPECT_EQ(after.st_mode & 07777, c.mode);
        if (c.file != File::New) {
            EXPECT_EQ(after.st_ino == before.st_ino, c.file == File::InPlace);
        }
        EXPECT_EQ(namesIn(folder.path), c.names);
        if (c.alsoCheck) c.alsoCheck(folder);
    }
}

// What is not a regular file is refused at once, never opened: a FIFO without a reader would
// hold the save for ever, a device may act on being opened.
TEST(FileSaveTest, TargetsThatAreNotRegularFilesAreRefusedAtOnce)
{
    TempDir dir;
    ASSERT_EQ(mkfifo(dir.file("fifo.yaml").c_str(), 0644), 0);
    ASSERT_EQ(symlink("fifo.yaml", dir.file("fifo-link.yaml").c_str()), 0);
    ASSERT_EQ(mkdir(dir.file("folder.yaml").c_str(), 0755), 0);
    for (const std::string& path : {dir.file("fifo.yaml"), dir.file("fifo-link.yaml"), std::string("/dev/full"),
                                   std::string("/dev/null"), dir.file("folder.yaml")}) {
        SCOPED_TRACE(path);
        ExposedCamera camera(0);
        OutputCapture capture;
        std::future<bool> config = std::async(std::launch::async, [&] { return camera.saveConfig(path); });
        const bool configSaved = boundedGet(config, "a save to something not a regular file");
        std::future<bool> calib = std::async(std::launch::async, [&] { return camera.saveCalibParams(path); });
        const bool calibSaved = boundedGet(calib, "a save to something not a regular file");
        capture.finish();
        EXPECT_FALSE(configSaved);
        EXPECT_FALSE(calibSaved);
        EXPECT_EQ(capture.err(), "Cannot write configuration file " + path + ": not a regular file\n" +
                                     "Cannot write calibration file " + path + ": not a regular file\n");
    }
    struct stat info;
    ASSERT_EQ(stat(dir.file("fifo.yaml").c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_EQ(namesIn(dir.file("folder.yaml")), std::set<std::string>{});
}

TEST(FileSaveTest, SaveIntoAMissingFolderReportsTheReason)
{
    TempDir dir;
    const std::string config = dir.file("no/such/folder/config.yaml");
    const std::string calib = dir.file("no/such/folder/calib.yaml");
    ExposedCamera camera(0);
    OutputCapture capture;
    EXPECT_FALSE(camera.saveConfig(config));
    EXPECT_FALSE(camera.saveCalibParams(calib));
    capture.finish();
    EXPECT_EQ(capture.err(), "Cannot write configuration file " + config + ": No such file or directory\n" +
                                 "Cannot write calibration file " + calib + ": No such file or directory\n");
}

// A save that cannot write all its bytes (disk full, quota, size limit) leaves the file that
// was there whole, and no half-written file beside it.
TEST(FileSaveTest, FailedSaveLeavesTheExistingFileWhole)
{
    TempDir dir;
    const std::string config = dir.write("config.yaml", kOldText);
    const std::string calib = dir.write("calib.yaml", kOldText);
    // Written in place, as it has a second name; its text is within the limit below, so only a
    // save that takes the room for the new text before writing keeps it whole.
    const std::string shortText = "# old text\n";
    const std::string linked = dir.write("linked.yaml", shortText);
    ASSERT_EQ(link(linked.c_str(), dir.file("second-name.yaml").c_str()), 0);
    ExposedCamera camera(0);

    // A file size limit makes every write past 16 bytes fail, as a full disk does.
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    struct sigaction ignore = {}, previous = {};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &previous), 0);
    struct rlimit tight = old;
    tight.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
    OutputCapture capture;
    const bool configSaved = camera.saveConfig(config);
    const bool calibSaved = camera.saveCalibParams(calib);
    const bool linkedSaved = camera.saveConfig(linked);
    capture.finish();
    setrlimit(RLIMIT_FSIZE, &old);
    sigaction(SIGXFSZ, &previous, nullptr);

    EXPECT_FALSE(configSaved);
    EXPECT_FALSE(calibSaved);
    EXPECT_FALSE(linkedSaved);
    EXPECT_EQ(readWhole(config), kOldText);
    EXPECT_EQ(readWhole(calib), kOldText);
    EXPECT_EQ(readWhole(linked), shortText);
    EXPECT_EQ(namesIn(dir.path()),
              (std::set<std::string>{"calib.yaml", "config.yaml", "linked.yaml", "second-name.yaml"}));

    // Without the limit both saves go through and replace the files, keeping their permissions.
    ASSERT_EQ(chmod(config.c_str(), 0640), 0);
    EXPECT_TRUE(camera.saveConfig(config));
    EXPECT_TRUE(camera.saveCalibParams(calib));
    EXPECT_NE(readWhole(config).find("DeviceNode"), std::string::npos);
    EXPECT_NE(readWhole(calib).find("PositonNumber"), std::string::npos);
    EXPECT_EQ(statOf(config).st_mode & 0777, 0640u);
}

// A save killed half way (power cut aside) leaves its temporary file; the next save of that file
// takes it away. The saving process is killed at random moments until one leaves something.
TEST(FileSaveTest, WhatAKilledSaveLeftIsGoneAfterTheNextSave)
{
    TempDir dir;
    const std::string path = dir.write("config.yaml", kOldText);
    ExposedCamera camera(5);
    const std::string text = savedText(camera);
    bool leftSomething = false;
    for (int attempt = 0; attempt < 500 && !leftSomething; ++attempt) {
        const pid_t child = fork();
        if (child == 0) {
            for (;;) camera.saveConfig(path);
        }
        usleep(static_cast<useconds_t>(500 + attempt * 37 % 3000));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        leftSomething = namesIn(dir.path()).size() > 1;
    }
    ASSERT_TRUE(leftSomething) << "no killed save left a file behind";

    ASSERT_TRUE(camera.saveConfig(path));
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"config.yaml"});
    EXPECT_EQ(readWhole(path), text);
}

// Saves of one file from several threads take their turns: a reader meanwhile always finds one
// whole text, and no save leaves anything beside the file.
TEST(FileSaveTest, SavesOfOneFileFromSeveralThreadsEachLeaveAWholeFile)
{
    TempDir dir;
    const std::string path = dir.file("config.yaml");
    ExposedCamera first(1), second(2);
    const std::string one = savedText(first), other = savedText(second);
    ASSERT_TRUE(first.saveConfig(path));

    std::atomic<bool> saving{true};
    std::atomic<int> failures{0}, torn{0};
    std::thread reader([&] {
        while (saving) {
            const std::string seen = readWhole(path);
            if (seen != one && seen != other) ++torn;
        }
    });
    const auto saveMany = [&](StereoCamera& camera) {
        for (int i = 0; i < 200; ++i)
            if (!camera.saveConfig(path)) ++failures;
    };
    std::thread a(saveMany, std::ref(first)), b(saveMany, std::ref(second));
    a.join();
    b.join();
    saving = false;
    reader.join();

    EXPECT_EQ(failures, 0);
    EXPECT_EQ(torn, 0);
    const std::string last = readWhole(path);
    EXPECT_TRUE(last == one || last == other);
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"config.yaml"});
}
