#ifndef CAMERA_SDK_FILE_SAVE_H
#define CAMERA_SDK_FILE_SAVE_H

#include <string>

// Saving a text file (the configuration and calibration files) so that the file stays what it
// was: its name, its links, its owner, group and mode. A save succeeds exactly where writing
// the file in place would (the same permissions decide), follows a symbolic link to the file it
// names, and makes that file when the link dangles. Where nothing of the file would change,
// the new text is written beside it, flushed and renamed over it, so a power cut leaves the old
// text or the new one whole; where a rename would split hard links, need a folder that takes no
// new file, or give the file another owner, the text is written in place and flushed instead.
// A FIFO, device or directory is refused at once, without opening it.

struct FileSave {
    bool saved = false;   // the new text is in place
    std::string why;      // why not, when not saved
    std::string warning;  // saved, but the user should know this (a folder that cannot be flushed)
};

FileSave saveTextFile(const std::string& path, const std::string& text);

// The same, reporting on standard error: "Cannot write <kind> <path>: <why>" when the text is not
// in place, or a warning line when it is. True when the new text is in place.
bool saveTextFileReported(const std::string& path, const std::string& text, const char* kind);

#endif
