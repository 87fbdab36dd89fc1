#ifndef CAMERA_SDK_SYSTEM_LOG_H
#define CAMERA_SDK_SYSTEM_LOG_H

#include <string>

// Console logger of the camera classes: coloured, tagged printf-style lines on
// standard output, filtered by a numeric level. Messages carry their own newline.
//   level < 0: silent; 0: errors; 1: also information and warnings; 2+: also debug.
class SystemLog {
public:
    explicit SystemLog(std::string name);

    void setLogLevel(int level);

    void runTimeError(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void runTimeInfo(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void runTimeWarning(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void debugTimeWarning(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void debugTimeInfo(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void debugTimeError(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Kept for callers that ask for a log file; the logger writes none.
    void saveLog();
    void saveLogToFile(std::string name);

    int getLogLevel() const { return level; }
    bool isSavingToFile() const { return saveToFile; }
    const std::string& getFileName() const { return fileName; }

private:
    int level;
    bool saveToFile;
    std::string prefix;
    std::string fileName;
};

#endif
