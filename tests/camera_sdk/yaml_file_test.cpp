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
#include <vector>

#include "bounded_wait.h"
#include "exposed_camera.h"
#include "largest_yaml_text.h"
#include "output_capture.h"
#include "temp_dir.h"
#include "yaml_reader.h"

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

// The line before the refusal: `reason` follows the file's name (", line 3, column 1: ..." or " is ...").
std::string reasonLine(bool calibration, const std::string& path, const std::string& reason)
{
    return (calibration ? "Calibration file " : "Configuration file ") + path + reason + "!\n";
}

// readYamlFile on a thread of its own, bounded: a read that never returns fails the test.
YamlRead boundedRead(const std::string& path, const std::vector<std::string>& keys, std::vector<YamlValue>& values,
                     YamlRefusal& refusal)
{
    std::future<YamlRead> read =
        std::async(std::launch::async, [&] { return readYamlFile(path, keys, values, refusal); });
    return boundedGet(read, "readYamlFile");
}

}  // namespace

// Both readers refuse a file they cannot use with one line that says where and why, then the
// reader's own line; every read ends with an answer.
TEST(YamlFileTest, FilesTheReaderCannotUseAreRefusedByBothReaders)
{
    struct Case {
        const char* proves;
        std::string text;
        std::string reason;  // what follows the file's name
    };
    const Case cases[] = {
        {"a zero byte inside the text", "%YAML:1.0\n---\nA: 1\n" + std::string(1, '\0') + "B: 2\n",
         ", line 4, column 1: holds a zero byte inside its text"},
        {"binary bytes", std::string("%YAML:1.0\n---\nA: \x01\x02\x7f\n"),
         ", line 3, column 4: is not YAML: control characters are not allowed"},
        {"no header", std::string("A: 1\n\x7f\n"),
         ", line 1, column 1: does not begin with a header line of YAML 1.x such as %YAML:1.0"},
        {"a header of YAML 2", "%YAML:2.0\n---\nA: 1\n",
         ", line 1, column 1: does not begin with a header line of YAML 1.x such as %YAML:1.0"},
        {"a list for a document", "%YAML:1.0\n---\n- 1\n- 2\n",
         ", line 3, column 1: holds a document that is not a mapping of keys to values"},
        // Columns count characters: "für" is three.
        {"YAML broken after UTF-8 letters on the line", "%YAML:1.0\n---\nNote: \"für den Arm\" x\n",
         ", line 3, column 21: is not YAML: did not find expected key"},
        {"a control character after UTF-8 letters on the line", "%YAML:1.0\n---\nNote: für \x01\n",
         ", line 3, column 11: is not YAML: control characters are not allowed"},
        {"a control character after lines ended by lone CRs", "%YAML:1.0\r---\r# a\rNote: \x01\r",
         ", line 4, column 7: is not YAML: control characters are not allowed"},
        {"more than a configuration can hold", "%YAML:1.0\n---\n" + std::string(64 * 1024, '#') + "\n",
         " is larger than 65536 bytes"},
    };
    for (const bool calibration : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(calibration ? "calibration: " : "configuration: ") + c.proves);
            TempDir dir;
            const std::string path = dir.write("file.yaml", c.text);
            const Reading reading = readWith(calibration, path);
            EXPECT_FALSE(reading.loaded);
            EXPECT_EQ(reading.err, reasonLine(calibration, path, c.reason) + refusal(calibration, path));
        }

        SCOPED_TRACE(calibration ? "calibration" : "configuration");
        TempDir dir;
        const Reading folder = readWith(calibration, dir.path());
        EXPECT_FALSE(folder.loaded);
        EXPECT_EQ(folder.err, reasonLine(calibration, dir.path(), " is not a regular file") +
                                  refusal(calibration, dir.path()));
        const std::string fifo = dir.file("fifo.yaml");
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        const Reading pipe = readWith(calibration, fifo);
        EXPECT_FALSE(pipe.loaded);
        EXPECT_EQ(pipe.err, reasonLine(calibration, fifo, " is not a regular file") + refusal(calibration, fifo));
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
// document marker with more on its line, "---" inside a line; the fuzzer's finds among them),
// and each of them with its lines ended by a lone CR, NEL, LS or PS: every read ends within a
// second through both readers. The texts are refused with the reason, and a refused text
// leaves the camera's calibration as it was.
TEST(YamlFileTest, TextsOpenCVsReaderNeverLeavesEndWithinASecond)
{
    struct Case {
        std::string text;
        std::string why;
    };
    const Case cases[] = {
        {"%YAML:1.0\n  a: 1\n d-,-: x\nL: 1\n", ", line 3, column 2: is not YAML: did not find expected <document start>"},
        {"%YAML:1.0\n---\n  a: 1\n d-,-t: x\n L\n",
         ", line 4, column 2: is not YAML: did not find expected <document start>"},
        {"%YAML:1.0\n---\n  s: 1\n x d-\n ", ", line 4, column 2: is not YAML: did not find expected <document start>"},
        {"%YAML:1.0\n---J%YAML:1.0\n\nLo---\nL",
         ", line 2, column 1: holds a document that is not a mapping of keys to values"},
        {"%YAML:1.0\n--- J:1.4\n\nLo--\nL", ", line 2, column 5: holds a document that is not a mapping of keys to values"},
        {"%YAML:1.0\n a: 1\nd---\n x\n", ", line 3, column 1: is not YAML: did not find expected <document start>"},
        {"%YAML:1.0\n ols: 1\nd---t: d\n \x9e\x9e&\x9eo-l--\nL", ", line 4, column 2: is not YAML: invalid leading UTF-8 octet"},
        {"%YAML:1.0\n a: 1\nd-,-t: x\nL", ", line 3, column 1: is not YAML: did not find expected <document start>"},
        {"%YAML:1.0\n ol: 1\n\xd3" "d--\xfc\xfc\xfc-t: d\n \x9e\x9e&\x9eo",
         ", line 3, column 2: is not YAML: invalid trailing UTF-8 octet"},
    };
    const char* const lineEnds[] = {"\n", "\r", "\xC2\x85", "\xE2\x80\xA8", "\xE2\x80\xA9"};
    TempDir dir;
    const std::string good = dir.write("good.yaml", calibrationText());
    for (const Case& c : cases) {
        for (const char* lineEnd : lineEnds) {
            std::string text = c.text;
            for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
                text.replace(at, 1, lineEnd);
            }
            SCOPED_TRACE(::testing::PrintToString(text));
            const std::string path = dir.write("unending.yaml", text);
            ExposedCamera camera(0);
            ASSERT_TRUE(camera.loadCalibParams(good));
            for (const bool calibration : {true, false}) {
                const auto start = std::chrono::steady_clock::now();
                const Reading reading = readWith(camera, calibration, path);
                EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
                EXPECT_FALSE(reading.loaded);
                const bool refused = reading.err.find(refusal(calibration, path)) != std::string::npos;
                if (std::string(lineEnd) == "\n") {
                    EXPECT_EQ(reading.err, reasonLine(calibration, path, c.why) + refusal(calibration, path));
                }
                if (calibration) {
                    // Refused: the calibration stays; read: it is what the text holds, none.
                    EXPECT_EQ(camera.m_translation.empty(), !refused);
                    if (refused) {
                        EXPECT_EQ(camera.m_leftIntrinsic.at<double>(0, 2), 464.0);
                    }
                }
            }
            EXPECT_EQ(camera.getDeviceNode(), 0);
        }
    }
}

// Collections nested thousands deep cost libyaml's scanner time by the square of the depth
// (ten seconds for 64 KB of "["): such a text is refused where it passes 100 levels, at once.
TEST(YamlFileTest, DeepNestingIsRefusedWithinASecond)
{
    const struct {
        std::string text;
        std::string why;
    } cases[] = {
        {"%YAML:1.0\n---\nA: " + std::string(65000, '['), ", line 3, column 103: nests collections more than 100 deep"},
        {[] {
             std::string text = "%YAML:1.0\n---\nA: ";
             for (int level = 0; level < 16000; ++level) text += "{a: ";
             return text;
         }(),
         ", line 3, column 400: nests collections more than 100 deep"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        const std::string path = dir.write("deep.yaml", c.text);
        for (const bool calibration : {true, false}) {
            SCOPED_TRACE(calibration ? "calibration" : "configuration");
            const auto start = std::chrono::steady_clock::now();
            const Reading reading = readWith(calibration, path);
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
            EXPECT_FALSE(reading.loaded);
            EXPECT_EQ(reading.err, reasonLine(calibration, path, c.why) + refusal(calibration, path));
        }
    }
}

// Texts OpenCV's reader takes as other texts (a lone CR ends its line and the rest of the line
// is dropped) give the values libyaml reads: a comment line and a matrix line ended by a lone CR.
TEST(YamlFileTest, LoneCarriageReturnsEndLines)
{
    const std::string node = "DeviceNode: !!opencv-matrix\n   rows: 1\n   cols: 1\n   dt: d\n   data: [ 3. ]\n";
    TempDir dir;
    {
        ExposedCamera camera(0);
        const std::string path = dir.write("f.yaml", "%YAML:1.0\n---\n# left camera\r" + node + "Cam-Left: 1\n");
        const Reading reading = readWith(camera, false, path);
        EXPECT_TRUE(reading.loaded);
        EXPECT_EQ(reading.err, "");
        EXPECT_EQ(camera.getDeviceNode(), 3);
    }
    {
        ExposedCamera camera(0);
        const std::string path =
            dir.write("threshold.yaml", "%YAML:1.0\n---\n" + node.substr(0, node.size() - 1) +
                                            "\rThreshold: !!opencv-matrix\n   rows: 1\n   cols: 1\n   dt: d\n"
                                            "   data: [ 15. ]\n");
        const Reading reading = readWith(camera, false, path);
        EXPECT_TRUE(reading.loaded);
        EXPECT_EQ(reading.err, "");
        EXPECT_EQ(camera.m_threshold, 15);
    }
    {
        std::string text = calibrationText();
        for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) text[at] = '\r';
        ExposedCamera camera(0);
        const Reading reading = readWith(camera, true, dir.write("cr.yaml", text));
        EXPECT_TRUE(reading.loaded);
        EXPECT_EQ(reading.err, "");
        EXPECT_EQ(camera.getSerialNumber(), 7);
        EXPECT_EQ(camera.getPosNumber(), 2);
        EXPECT_EQ(camera.m_leftXi.at<double>(0), 1.2);
        EXPECT_EQ(camera.m_rightIntrinsic.at<double>(1, 2), 400.0);
        EXPECT_EQ(camera.m_translation.at<double>(0), 60.0);
    }
}

// The largest honest file the readers take reads whole, and so do both readers' own files.
TEST(YamlFileTest, LargestHonestFileReads)
{
    const std::string text = largestYamlText();
    ASSERT_GT(text.size(), 60000u);
    size_t keys = 0;
    for (size_t at = text.find("\nMatrix"); at != std::string::npos; at = text.find("\nMatrix", at + 1)) ++keys;
    TempDir dir;
    const std::string path = dir.write("largest.yaml", text);
    const std::vector<std::string> asked = {"Matrix0", "Matrix" + std::to_string(keys - 1)};
    std::vector<YamlValue> values;
    YamlRefusal refusal;
    ASSERT_EQ(boundedRead(path, asked, values, refusal), YamlRead::Read) << refusal.reason;
    ASSERT_EQ(values.size(), 2u);
    const cv::Mat& last = values[1].matrix;
    ASSERT_EQ(last.size(), cv::Size(3, 3));
    EXPECT_EQ(last.at<double>(2, 2), 123.456789 + static_cast<double>(keys - 1));
    EXPECT_EQ(values[0].matrix.at<double>(0, 0), 123.456789);

    const Reading config = readWith(false, dir.write("config.yaml", configText()));
    const Reading calibration = readWith(true, dir.write("calibration.yaml", calibrationText()));
    EXPECT_TRUE(config.loaded);
    EXPECT_EQ(config.err, "");
    EXPECT_TRUE(calibration.loaded);
    EXPECT_EQ(calibration.err, "");
}
