// The copy of a camera's calibration block that a firmware update saves before it erases the
// flash: any serial number gives a name the file system takes, and a copy that cannot be
// saved says why.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "calibration_copy.h"
#include "temp_dir.h"

namespace {

std::string baseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

void touch(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0) << path;
    ::close(fd);
}

}  // namespace

// USB gives a serial number up to 255 characters (and the library's record holds 259): the
// name keeps its start, and every copy after it, up to "....9999.yaml", still fits a name.
TEST(CalibrationCopyTest, LongSerialNumberIsCutToANameThatFits)
{
    TempDir folder;
    const std::vector<uint8_t> block(4096, 0x5A);
    const std::string serial(259, 'S');
    std::string why;
    const std::string first = saveCalibrationCopy(folder.file("firmware.bin"), serial, block, why);
    ASSERT_FALSE(first.empty()) << why;
    const std::string name = baseName(first);
    EXPECT_EQ(name.rfind("calibration_SSSSSSSSSS", 0), 0u) << name;
    EXPECT_LE(name.size(), 255u);
    ASSERT_EQ(name.substr(name.size() - 5), ".yaml");
    const std::string stem = first.substr(0, first.size() - 5);
    for (int copy = 2; copy <= 9998; ++copy) touch(stem + "." + std::to_string(copy) + ".yaml");
    const std::string second = saveCalibrationCopy(folder.file("firmware.bin"), serial, block, why);
    EXPECT_EQ(second, stem + ".1.yaml") << why;
    const std::string last = saveCalibrationCopy(folder.file("firmware.bin"), serial, block, why);
    EXPECT_EQ(last, stem + ".9999.yaml") << why;
}

// Where no copy can be saved, the reason names each folder tried: here the image's folder
// and the working directory both hold 10000 copies already.
TEST(CalibrationCopyTest, FoldersFullOfCopiesSayWhy)
{
    TempDir images;
    TempDir work;
    const std::vector<uint8_t> block(4096, 0x5A);
    for (const TempDir* folder : {&images, &work})
        for (int copy = 0; copy < 10000; ++copy)
            touch(folder->file("calibration_KV7" + (copy == 0 ? std::string() : "." + std::to_string(copy)) + ".yaml"));
    char before[4096];
    ASSERT_NE(getcwd(before, sizeof before), nullptr);
    ASSERT_EQ(chdir(work.path().c_str()), 0);
    std::string why;
    const std::string saved = saveCalibrationCopy(images.file("firmware.bin"), "KV7", block, why);
    ASSERT_EQ(chdir(before), 0);
    EXPECT_EQ(saved, "");
    EXPECT_EQ(why, images.path() + ": 10000 older copies are there already; .: 10000 older copies are there already");
}
