#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <iterator>
#include <string>

#include "bounded_wait.h"
#include "exposed_camera.h"
#include "largest_yaml_text.h"
#include "output_capture.h"
#include "temp_dir.h"
#include "yaml_file.h"

namespace {

// A complete configuration and a complete calibration, as OpenCV writes them.
std::string configText()
{
    cv::FileStorage fs(".yaml", cv::FileStorage::WRITE | cv::FileStorage::MEMORY | cv::FileStorage::FORMAT_YAML);
    fs << "DeviceNode" << (cv::Mat_<double>(1, 1) << 3);
    return fs.releaseAndGetString();
}

std::string calibrationText()
{
    cv::FileStorage fs(".yaml", cv::FileStorage::WRITE | cv::FileStorage::MEMORY | cv::FileStorage::FORMAT_YAML);
    fs << "SerialNumber" << (cv::Mat_<double>(1, 1) << 7);
    fs << "PositonNumber" << (cv::Mat_<double>(1, 1) << 2);
    for (const char* side : {"Left", "Right"}) {
        fs << std::string(side) + "Xi" << (cv::Mat_<double>(1, 1) << 1.2);
        fs << std::string(side) + "IntrinsicMatrix" << (cv::Mat_<double>(3, 3) << 300, 0, 464, 0, 300, 400, 0, 0, 1);
        fs << std::string(side) + "DistortionCoefficients" << cv::Mat::zeros(1, 4, CV_64F);
        fs << std::string(side) + "Rotation" << cv::Mat::eye(3, 3, CV_64F);
    }
    fs << "Translation" << (cv::Mat_<double>(3, 1) << 60, 0, 0);
    return fs.releaseAndGetString();
}

struct Reading {
    bool loaded;
    std::string err;
};

// Reads a file with one of the two readers, bounded: a reader that never returns fails the
// test instead of hanging it.
Reading readWith(ExposedCamera& camera, bool calibration, const std::string& path)
{
    OutputCapture capture;
    std::future<bool> loaded = std::async(std::launch::async, [&] {
        return calibration ? camera.loadCalibParams(path) : camera.loadConfig(path);
    });
    if (loaded.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        // Frees a reader stuck opening a FIFO, so the test can end.
        const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
        ADD_FAILURE() << "reading " << path << " does not end";
    }
    const bool result = loaded.get();
    capture.finish();
    return {result, capture.err()};
}

Reading readWith(bool calibration, const std::string& path)
{
    ExposedCamera camera(0);
    return readWith(camera, calibration, path);
}

std::string refusal(bool calibration, const std::string& path)
{
    return calibration ? "Read A NULL File, Camera CalibParams not loaded!\n"
                       : "Read A NULL File," + path + " not loaded!\n";
}

std::string reasonLine(bool calibration, const std::string& path, const std::string& reason)
{
    return (calibration ? "Calibration file " : "Configuration file ") + path + " " + reason + "!\n";
}

// openYamlFile on a thread of its own, bounded: a read that never returns fails the test.
YamlFileRead boundedOpen(const std::string& path, cv::FileStorage& storage, std::string& why)
{
    std::future<YamlFileRead> read = std::async(std::launch::async, [&] { return openYamlFile(path, storage, why); });
    return boundedGet(read, "openYamlFile");
}

}  // namespace

// Both readers accept and refuse the same files, and every read ends with an answer.
TEST(YamlFileTest, FilesTheReaderCannotUseAreRefusedByBothReaders)
{
    struct Case {
        const char* proves;
        std::string text;
        const char* reason;  // null: OpenCV's parser refuses it
    };
    const Case cases[] = {
        {"a blank key under a mapping (OpenCV's parser throws std::length_error on it)",
         "%YAML:1.0\n---\nA:\n  B: 1\n  : 2\n",
         "is not laid out as the camera's files are: a value must be a scalar on one line or an opencv-matrix "
         "(line 4, column 3)"},
        {"a matrix whose data do not match its size (OpenCV's parser throws on it)",
         "%YAML:1.0\n---\nA: !!opencv-matrix\n   rows: 2\n   cols: 2\n   dt: d\n   data: [ 1. ]\nDeviceNode: 3\n"
         "LeftXi: 3\n",
         nullptr},
        {"a zero byte inside the text", "%YAML:1.0\n---\nA: 1\n" + std::string(1, '\0') + "B: 2\n",
         "holds a zero byte inside its text"},
        {"binary bytes", std::string("%YAML:1.0\n---\nA: \x01\x02\x7f\n"), "is not a text file"},
        {"binary bytes after a fault the YAML check meets first", std::string("A: 1\n\x7f\n"), "is not a text file"},
        {"more than a configuration can hold", "%YAML:1.0\n---\n" + std::string(64 * 1024, '#') + "\n",
         "is larger than 65536 bytes"},
    };
    for (const bool calibration : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(calibration ? "calibration: " : "configuration: ") + c.proves);
            TempDir dir;
            const std::string path = dir.write("file.yaml", c.text);
            const Reading reading = readWith(calibration, path);
            EXPECT_FALSE(reading.loaded);
            const std::string reason = c.reason ? reasonLine(calibration, path, c.reason) : "";
            EXPECT_EQ(reading.err, reason + refusal(calibration, path));
        }

        SCOPED_TRACE(calibration ? "calibration" : "configuration");
        TempDir dir;
        const Reading folder = readWith(calibration, dir.path());
        EXPECT_FALSE(folder.loaded);
        EXPECT_EQ(folder.err, reasonLine(calibration, dir.path(), "is not a regular file") +
                                  refusal(calibration, dir.path()));
        const std::string fifo = dir.file("fifo.yaml");
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        const Reading pipe = readWith(calibration, fifo);
        EXPECT_FALSE(pipe.loaded);
        EXPECT_EQ(pipe.err, reasonLine(calibration, fifo, "is not a regular file") + refusal(calibration, fifo));
    }
}

// The camera's flash hands its calibration over padded with zero bytes to 4096.
TEST(YamlFileTest, TextPaddedWithZeroBytesIsRead)
{
    for (const bool calibration : {false, true}) {
        SCOPED_TRACE(calibration ? "calibration" : "configuration");
        std::string text = calibration ? calibrationText() : configText();
        ASSERT_LT(text.size(), 4096u);
        text.resize(4096, '\0');
        TempDir dir;
        const Reading reading = readWith(calibration, dir.write("calib.AbC123", text));
        EXPECT_TRUE(reading.loaded);
        EXPECT_EQ(reading.err, "");
    }
}

// A key the camera does not use may be any YAML key, dashes and all.
TEST(YamlFileTest, KeysWithDashesBesideTheCamerasAreRead)
{
    for (const bool calibration : {false, true}) {
        SCOPED_TRACE(calibration ? "calibration" : "configuration");
        const std::string text = (calibration ? calibrationText() : configText()) + "my-note: 1\nold---value: 2\n";
        TempDir dir;
        const Reading reading = readWith(calibration, dir.write("file.yaml", text));
        EXPECT_TRUE(reading.loaded);
        EXPECT_EQ(reading.err, "");
    }
}


// The texts on which OpenCV's reader never returns (dashes in a key after an indented entry, a
// document marker with more on its line, "---" inside a line; the fuzzer's finds among them)
// never reach it: both readers refuse them with the reason, and the camera keeps what it had.
TEST(YamlFileTest, TextsTheParserNeverLeavesAreRefusedAndTheCameraKeepsItsCalibration)
{
    const std::string form = "is not laid out as the camera's files are: ";
    const std::string notYaml = "is not well-formed YAML: ";
    struct Case {
        std::string text;
        std::string why;
    };
    const Case cases[] = {
        {"%YAML:1.0\n  a: 1\n d-,-: x\nL: 1\n", notYaml + "did not find expected <document start> at line 2, column 3"},
        {"%YAML:1.0\n---\n  a: 1\n d-,-t: x\n L\n", notYaml + "did not find expected <document start> at line 4, column 2"},
        {"%YAML:1.0\n---\n  s: 1\n x d-\n ", notYaml + "did not find expected <document start> at line 4, column 2"},
        {"%YAML:1.0\n---J%YAML:1.0\n\nLo---\nL", notYaml + "did not find expected <document start> at line 2, column 1"},
        {"%YAML:1.0\n--- J:1.4\n\nLo--\nL", form + "the document must be a mapping of names to values (line 2, column 5)"},
        {"%YAML:1.0\n a: 1\nd---\n x\n", notYaml + "did not find expected <document start> at line 2, column 2"},
        {"%YAML:1.0\n ols: 1\nd---t: d\n \x9e\x9e&\x9eo-l--\nL", notYaml + "invalid leading UTF-8 octet at line 4, column 2"},
        {"%YAML:1.0\n a: 1\nd-,-t: x\nL", notYaml + "did not find expected <document start> at line 2, column 2"},
        {"%YAML:1.0\n ol: 1\n\xd3" "d--\xfc\xfc\xfc-t: d\n \x9e\x9e&\x9eo", notYaml + "invalid trailing UTF-8 octet at line 3, column 2"},
    };
    TempDir dir;
    const std::string good = dir.write("good.yaml", calibrationText());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string path = dir.write("unending.yaml", c.text);
        cv::FileStorage storage;
        std::string why;
        EXPECT_EQ(boundedOpen(path, storage, why), YamlFileRead::Refused);
        EXPECT_EQ(why, c.why);
        EXPECT_FALSE(storage.isOpened());

        ExposedCamera camera(0);
        ASSERT_TRUE(camera.loadCalibParams(good));
        for (const bool calibration : {true, false}) {
            const Reading reading = readWith(camera, calibration, path);
            EXPECT_FALSE(reading.loaded);
            EXPECT_EQ(reading.err, reasonLine(calibration, path, c.why) + refusal(calibration, path));
        }
        EXPECT_EQ(camera.m_translation.at<double>(0), 60.0);
        EXPECT_EQ(camera.m_leftIntrinsic.at<double>(0, 2), 464.0);
        EXPECT_EQ(camera.getDeviceNode(), 0);
    }
}

// The largest honest file the readers take opens whole, and so do both readers' own files.
TEST(YamlFileTest, LargestHonestFileOpens)
{
    const std::string text = largestYamlText();
    ASSERT_GT(text.size(), 60000u);
    size_t keys = 0;
    for (size_t at = text.find("\nMatrix"); at != std::string::npos; at = text.find("\nMatrix", at + 1)) ++keys;
    TempDir dir;
    const std::string path = dir.write("largest.yaml", text);
    cv::FileStorage storage;
    std::string why;
    ASSERT_EQ(boundedOpen(path, storage, why), YamlFileRead::Opened) << why;
    EXPECT_EQ(storage.root().size(), keys);
    cv::Mat last;
    storage["Matrix" + std::to_string(keys - 1)] >> last;
    ASSERT_EQ(last.size(), cv::Size(3, 3));
    EXPECT_EQ(last.at<double>(2, 2), 123.456789 + static_cast<double>(keys - 1));

    const Reading config = readWith(false, dir.write("config.yaml", configText()));
    const Reading calibration = readWith(true, dir.write("calibration.yaml", calibrationText()));
    EXPECT_TRUE(config.loaded);
    EXPECT_EQ(config.err, "");
    EXPECT_TRUE(calibration.loaded);
    EXPECT_EQ(calibration.err, "");
}
