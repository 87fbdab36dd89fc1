#include "system_log.h"

#include <cstdarg>
#include <cstdio>

namespace {

const char* const kReset = "\033[0m";

// The prefix is printed as text, never as part of the format, so a '%' in a
// logger's name cannot be read as a conversion. The stream lock keeps the
// pieces of one line together when several threads log at once.
void printLine(const char* colour, const std::string& prefix, const char* tag,
               const char* format, va_list args)
{
    flockfile(stdout);
    fputs(colour, stdout);
    fputs(prefix.c_str(), stdout);
    fputs(tag, stdout);
    vprintf(format, args);
    fputs(kReset, stdout);
    funlockfile(stdout);
}

}  // namespace

#define SYSTEM_LOG_LINE(threshold, colour, tag)            \
    do {                                                    \
        if (level < (threshold)) return;                    \
        va_list args;                                       \
        va_start(args, format);                             \
        printLine((colour), prefix, (tag), format, args);   \
        va_end(args);                                       \
    } while (0)

SystemLog::SystemLog(std::string name)
    : level(0), saveToFile(false), prefix("[" + name + "]"), fileName(prefix + "RunningLog.txt")
{
}

void SystemLog::setLogLevel(int newLevel) { level = newLevel; }

void SystemLog::runTimeError(const char* format, ...)
{
    SYSTEM_LOG_LINE(0, "\033[1m\033[31m", "[ERROR] ");
}

void SystemLog::runTimeInfo(const char* format, ...)
{
    SYSTEM_LOG_LINE(1, "\033[32m", "[INFO] ");
}

void SystemLog::runTimeWarning(const char* format, ...)
{
    SYSTEM_LOG_LINE(1, "\033[1m\033[33m", "[WARNING] ");
}

void SystemLog::debugTimeWarning(const char* format, ...)
{
    SYSTEM_LOG_LINE(2, "\033[36m", "[DEBUG_WARNING] ");
}

void SystemLog::debugTimeInfo(const char* format, ...)
{
    SYSTEM_LOG_LINE(2, "\033[1m\033[37m", "[DEBUG_INFO] ");
}

void SystemLog::debugTimeError(const char* format, ...)
{
    SYSTEM_LOG_LINE(2, "\033[35m", "[DEBUG_ERROR] ");
}

void SystemLog::saveLog() { saveToFile = true; }

void SystemLog::saveLogToFile(std::string name)
{
    saveToFile = true;
    fileName = name + ".log";
}
