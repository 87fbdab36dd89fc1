#ifndef KIT_TESTS_TEMP_DIR_H
#define KIT_TESTS_TEMP_DIR_H

#include <string>

// A fresh folder under the system's temporary directory, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return dir; }
    std::string file(const std::string& name) const { return dir + "/" + name; }
    // Writes text to a file in the folder and returns its path.
    std::string write(const std::string& name, const std::string& text) const;

private:
    std::string dir;
};

#endif
