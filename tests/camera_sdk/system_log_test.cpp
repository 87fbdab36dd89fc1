/*
 * Checks SystemLog's console output for each of six message kinds. A kind prints only when the
 * logger's level is at or above its threshold, as one line: a colour prefix, the logger's name in
 * brackets, a kind tag, the formatted message and a reset sequence. The kind table drives one
 * helper that sets a level, captures the output and calls the kind through a member pointer.
 * Further cases cover a new logger's level, a name containing format specifiers, and saveLogToFile
 * changing only the file name and flag.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "output_capture.h"
#include "system_log.h"

namespace {

using Operation = void (SystemLog::*)(const char*, ...);

struct LogKind {
    const char* name;
    Operation operation;
    int threshold;
    const char* colour;
    const char* tag;
};

const LogKind kKinds[] = {
    {"runTimeError", &SystemLog::runTimeError, 0, "\033[1m\033[31m", "[ERROR] "},
    {"runTimeInfo", &SystemLog::runTimeInfo, 1, "\033[32m", "[INFO] "},
    {"runTimeWarning", &SystemLog::runTimeWarning, 1, "\033[1m\033[33m", "[WARNING] "},
    {"debugTimeWarning", &SystemLog::debugTimeWarning, 2, "\033[36m", "[DEBUG_WARNING] "},
    {"debugTimeInfo", &SystemLog::debugTimeInfo, 2, "\033[1m\033[37m", "[DEBUG_INFO] "},
    {"debugTimeError", &SystemLog::debugTimeError, 2, "\033[35m", "[DEBUG_ERROR] "},
};

// The stderr check makes every kind write to standard output only.
std::string printAt(const LogKind& kind, int level, const char* name = "StereoCamera")
{
    SystemLog log(name);
    log.setLogLevel(level);
    OutputCapture capture;
    (log.*kind.operation)("frame %d of %s\n", 7, "left");
    capture.finish();
    EXPECT_EQ(capture.err(), "");
    return capture.out();
}

}  // namespace

TEST(SystemLogTest, EveryKindPrintsExactlyFromItsThresholdOn)
{
    for (const LogKind& kind : kKinds) {
        const std::string line = std::string(kind.colour) + "[StereoCamera]" + kind.tag + "frame 7 of left\n\033[0m";
        // Levels -1 to 3 reach one below the lowest threshold and one above the highest.
        for (int level = -1; level <= 3; ++level) {
            SCOPED_TRACE(std::string(kind.name) + " at level " + std::to_string(level));
            EXPECT_EQ(printAt(kind, level), level >= kind.threshold ? line : "");
        }
    }
}

// A new logger prints threshold 0 kinds but not threshold 1 kinds, so only the error line appears.
TEST(SystemLogTest, NewLoggerShowsErrorsButNotInformation)
{
    SystemLog log("KorvellCameraSDK");
    OutputCapture capture;
    log.runTimeInfo("hidden\n");
    log.runTimeError("Image size must be 1856×800 or 928×400!\n");
    capture.finish();
    EXPECT_EQ(capture.out(), "\033[1m\033[31m[KorvellCameraSDK][ERROR] Image size must be 1856×800 or 928×400!\n\033[0m");
}

// The name's %s and %n come out literally, so the name is never read as a format string.
TEST(SystemLogTest, PercentInNameIsPrintedAsText)
{
    EXPECT_EQ(printAt(kKinds[0], 0, "cam%s%n"), "\033[1m\033[31m[cam%s%n][ERROR] frame 7 of left\n\033[0m");
}

TEST(SystemLogTest, SaveLogToFileOnlyRenamesAndWritesNoFile)
{
    const auto cwd = std::filesystem::current_path();
    const auto dir = std::filesystem::temp_directory_path() / "kit-log-test";
    std::filesystem::create_directories(dir);
    // A fresh temporary directory as working directory makes any file the logger wrote visible to
    // the checks below.
    std::filesystem::current_path(dir);

    SystemLog log("StereoCamera");
    EXPECT_EQ(log.getFileName(), "[StereoCamera]RunningLog.txt");
    EXPECT_FALSE(log.isSavingToFile());
    log.saveLogToFile("run");
    EXPECT_EQ(log.getFileName(), "run.log");
    EXPECT_TRUE(log.isSavingToFile());

    OutputCapture capture;
    log.runTimeError("still on the console\n");
    capture.finish();
    EXPECT_NE(capture.out().find("still on the console"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir / "run.log"));
    EXPECT_FALSE(std::filesystem::exists(dir / "[StereoCamera]RunningLog.txt"));

    std::filesystem::current_path(cwd);
    std::filesystem::remove_all(dir);
}
