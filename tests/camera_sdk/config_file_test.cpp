/*
 * Tests loadConfig and the path-taking constructor against files written with cv::FileStorage or
 * typed out by hand. Each test builds a file in a TempDir, loads it into an ExposedCamera while
 * OutputCapture records what is printed, then compares the loader's result, its error text and the
 * camera's members. Together they pin down the defaults, the range each key must keep and the
 * value that replaces one out of range, truncation to int, what a refused file leaves behind,
 * parse errors with line and column, forms only libyaml reads, and a save followed by a reload.
 */
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "exposed_camera.h"
#include "output_capture.h"
#include "temp_dir.h"

namespace {

using Entry = std::pair<std::string, std::vector<double>>;

// Writes a configuration file the way OpenCV stores it: every value a matrix of doubles.
std::string writeConfig(const TempDir& dir, std::initializer_list<Entry> entries)
{
    const std::string path = dir.file("config.yaml");
    cv::FileStorage fs(path, cv::FileStorage::WRITE);
    for (const Entry& entry : entries) {
        // cv::Mat(vector, true) copies the numbers into a single column and reshape(1, 1) makes it
        // one row, so {928, 400} is stored as a 1 x 2 matrix and {3} as 1 x 1, each under its key
        // as an opencv-matrix.
        fs << entry.first << cv::Mat(entry.second, true).reshape(1, 1);
    }
    // release() writes out and closes the file before its path is handed to the loader.
    fs.release();
    return path;
}

// What one load gives: the loader's return value and everything the capture recorded on its err
// channel.
struct LoadResult {
    bool loaded;
    std::string err;
};

// finish() ends the capture before err() is read; only err is kept, so output on the other channel
// is not compared by callers of this helper.
LoadResult load(ExposedCamera& camera, const std::string& path)
{
    OutputCapture capture;
    const bool loaded = camera.loadConfig(path);
    capture.finish();
    return {loaded, capture.err()};
}

}  // namespace

TEST(ConfigFileTest, MissingFileIsRefusedAndConstructorStaysUnopened)
{
    TempDir dir;
    const std::string path = dir.file("absent.yaml");
    OutputCapture capture;
    // The constructor that takes a path loads the file; with no file it reports both the open
    // failure and the missing device node, and prints the load error too.
    ExposedCamera camera(path);
    capture.finish();

    // Which file, and why it gives no device node.
    EXPECT_EQ(capture.err(), "Configuration file " + path + " cannot be opened: No such file or directory!\n"
                             "Invalid deviceNode!\n");
    EXPECT_EQ(capture.out(), "\033[1m\033[31m[StereoCamera][ERROR] Load " + path + " error!\n\033[0m");
    EXPECT_FALSE(camera.isOpened());
    EXPECT_FALSE(camera.hasDevice());
    // The log level keeps the default of 1 that a camera has before any configuration.
    EXPECT_EQ(camera.getLogLevel(), 1);
}

TEST(ConfigFileTest, DeviceNodeOnlyGivesDefaultsAndAsksDeviceForThem)
{
    TempDir dir;
    const std::string path = writeConfig(dir, {{"DeviceNode", {3}}});
    OutputCapture capture;
    ExposedCamera camera(path);
    capture.finish();

    EXPECT_EQ(capture.err(), "");
    EXPECT_TRUE(camera.isOpened());
    EXPECT_EQ(camera.getDeviceNode(), 3);
    EXPECT_EQ(camera.getLogLevel(), 1);
    // With only DeviceNode in the file every other member gets the loader's default: 1856 x 800
    // raw frames, rectified 464 x 400 (a quarter of the width by half the height), 30 fps and hFov
    // 90.
    EXPECT_EQ(camera.getRawFrameSize(), cv::Size(1856, 800));
    EXPECT_EQ(camera.m_rectFrameSize, cv::Size(464, 400));
    EXPECT_EQ(camera.getRawFrameRate(), 30.0f);
    EXPECT_EQ(camera.m_hFov, 90.0);
    EXPECT_EQ(camera.m_threshold, 120);
    EXPECT_EQ(camera.m_algorithm, 0);
    EXPECT_EQ(camera.m_ipLastSegment, 15);
    EXPECT_EQ(camera.m_transmode, -1);
    EXPECT_EQ(camera.m_transrate, 0.0);
    EXPECT_EQ(camera.m_depthmode, 1);
    EXPECT_EQ(camera.getPosNumber(), 0);
    // The fisheye mask must cover the configured frame, not a single pixel.
    EXPECT_EQ(camera.m_fisheyeRadius, 464);

    // The loader asks the device for width, height and rate in that order, while the setters send
    // requests in the order they are called.
    const std::vector<std::pair<int, double>> expected = {
        {cv::CAP_PROP_FRAME_WIDTH, 1856}, {cv::CAP_PROP_FRAME_HEIGHT, 800}, {cv::CAP_PROP_FPS, 30}};
    EXPECT_EQ(camera.device()->requests(), expected);
}

TEST(ConfigFileTest, OutOfRangeValuesAreReplacedWithMessage)
{
    // The hex escapes stop before "Angle" and the literal is split there, because A is a hex digit
    // and would otherwise be read into the last escape.
    const std::string hfovTail = " must be set to 60 ~ 140\xEF\xBC\x88" "Angle\xEF\xBC\x89 (default 90)\n";
    const std::string transrateMessage = "m_transrate must be set to lower than m_frameRate (default m_frameRate) \n";
    const std::string transmodeMessage = "m_transmode must be set to -1~4 (default -1) \n";
    struct Case {
        const char* what;
        Entry entry;
        double expected;
        std::string message;
    };
    // The bounds are inclusive: 60 and 140 stay, 59.5 and 140.5 fall back to 90; Transrate may
    // equal FrameRate (25 here) but 25.5 is replaced by it; Transmode keeps -1 to 4 and Depthmode
    // keeps 1 or 2. Each refused value leaves exactly its key's message on err.
    const Case cases[] = {
        {"hFov just below 60", {"hFov", {59.5}}, 90, "fov=59.5" + hfovTail},
        {"hFov just above 140", {"hFov", {140.5}}, 90, "fov=140.5" + hfovTail},
        {"hFov 60 stays", {"hFov", {60}}, 60, ""},
        {"hFov 140 stays", {"hFov", {140}}, 140, ""},
        {"Transrate equal to the frame rate stays", {"Transrate", {25}}, 25, ""},
        {"Transrate above the frame rate", {"Transrate", {25.5}}, 25, transrateMessage},
        {"Transmode -1 stays", {"Transmode", {-1}}, -1, ""},
        {"Transmode 4 stays", {"Transmode", {4}}, 4, ""},
        {"Transmode -2", {"Transmode", {-2}}, -1, transmodeMessage},
        {"Transmode 5", {"Transmode", {5}}, -1, transmodeMessage},
        {"Depthmode 2 stays", {"Depthmode", {2}}, 2, ""},
        {"Depthmode 0", {"Depthmode", {0}}, 1, "m_depthmode must be set to 1 or 2 (default 1) \n"},
        {"Depthmode 3", {"Depthmode", {3}}, 1, "m_depthmode must be set to 1 or 2 (default 1) \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        // FrameRate 25 is in every file, so the Transrate bound and its replacement are 25 rather
        // than the default 30.
        const std::string path = writeConfig(dir, {{"DeviceNode", {0}}, {"FrameRate", {25}}, c.entry});
        ExposedCamera camera(0);
        const LoadResult result = load(camera, path);
        EXPECT_TRUE(result.loaded);
        EXPECT_EQ(result.err, c.message);
        const std::string& key = c.entry.first;
        // Picks the member the case's key sets; the int members widen to double for the
        // comparison.
        const double value = key == "hFov"        ? camera.m_hFov
                             : key == "Transrate" ? camera.m_transrate
                             : key == "Transmode" ? camera.m_transmode
                                                  : camera.m_depthmode;
        EXPECT_EQ(value, c.expected);
    }
}

TEST(ConfigFileTest, IntegersAreTruncated)
{
    TempDir dir;
    // Each value is cut toward zero: 2.7 gives node 2, 29.9 gives 29 fps, 99.99 gives 99, and -0.5
    // gives 0, not the -1 that flooring would give.
    const std::string path = writeConfig(
        dir, {{"DeviceNode", {2.7}}, {"FrameRate", {29.9}}, {"Threshold", {99.99}}, {"LogLevel", {-0.5}}});
    ExposedCamera camera(0);
    EXPECT_TRUE(load(camera, path).loaded);
    EXPECT_EQ(camera.getDeviceNode(), 2);
    EXPECT_EQ(camera.getRawFrameRate(), 29.0f);
    EXPECT_EQ(camera.m_threshold, 99);
    EXPECT_EQ(camera.getLogLevel(), 0);
}

// A number that is not finite or whose truncation leaves the int range counts as out of
// range: the key's message and its replacement, never an undefined conversion.
TEST(ConfigFileTest, NonFiniteAndUnrepresentableNumbersAreOutOfRange)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* proves;
        Entry entry;
        std::string message;
        std::function<void(ExposedCamera&)> check;
    };
    // Each replacement is the key's default: hFov 90, Transrate the frame rate (30, as no
    // FrameRate is in the file), Transmode -1 and Depthmode 1; Threshold keeps its 120, and a bad
    // size keeps 1856 x 800 or 464 x 400. 3e9 and -1e10 are finite but outside int, so they count
    // as out of range too.
    const Case cases[] = {
        {"NaN hFov", {"hFov", {nan}}, "fov=nan must be set to 60 ~ 140（Angle） (default 90)\n",
         [](ExposedCamera& c) { EXPECT_EQ(c.m_hFov, 90.0); }},
        {"infinite hFov", {"hFov", {inf}}, "fov=inf must be set to 60 ~ 140（Angle） (default 90)\n",
         [](ExposedCamera& c) { EXPECT_EQ(c.m_hFov, 90.0); }},
        {"NaN Transrate", {"Transrate", {nan}},
         "m_transrate must be set to lower than m_frameRate (default m_frameRate) \n",
         [](ExposedCamera& c) { EXPECT_EQ(c.m_transrate, 30.0); }},
        {"-inf Transrate", {"Transrate", {-inf}},
         "m_transrate must be set to lower than m_frameRate (default m_frameRate) \n",
         [](ExposedCamera& c) { EXPECT_EQ(c.m_transrate, 30.0); }},
        {"Transmode beyond int", {"Transmode", {3e9}}, "m_transmode must be set to -1~4 (default -1) \n",
         [](ExposedCamera& c) { EXPECT_EQ(c.m_transmode, -1); }},
        {"NaN Depthmode", {"Depthmode", {nan}}, "m_depthmode must be set to 1 or 2 (default 1) \n",
         [](ExposedCamera& c) { EXPECT_EQ(c.m_depthmode, 1); }},
        {"NaN FrameRate", {"FrameRate", {nan}},
         "FrameRate must be a finite number within the range of int (default 30) \n",
         [](ExposedCamera& c) { EXPECT_EQ(c.getRawFrameRate(), 30.0f); }},
        {"NaN LogLevel", {"LogLevel", {nan}}, "LogLevel must be a finite number within the range of int (default 1) \n",
         [](ExposedCamera& c) { EXPECT_EQ(c.getLogLevel(), 1); }},
        {"Threshold below int", {"Threshold", {-1e10}},
         "Threshold must be a finite number within the range of int (default unchanged) \n",
         [](ExposedCamera& c) { EXPECT_EQ(c.m_threshold, 120); }},
        {"infinite frame size", {"FrameSize", {inf, 800}},
         "FrameSize must be two finite numbers within the range of int (default 1856 x 800) \n",
         [](ExposedCamera& c) { EXPECT_EQ(c.getRawFrameSize(), cv::Size(1856, 800)); }},
        {"rectified size beyond int", {"RectifyFrameSize", {464, 1e12}},
         "RectifyFrameSize must be two finite numbers within the range of int (default a quarter of the raw width "
         "x half the raw height) \n",
         [](ExposedCamera& c) { EXPECT_EQ(c.m_rectFrameSize, cv::Size(464, 400)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.proves);
        TempDir dir;
        ExposedCamera camera(0);
        // Every file has DeviceNode 2, so the load succeeds and only the tested key is judged.
        const LoadResult result = load(camera, writeConfig(dir, {{"DeviceNode", {2}}, c.entry}));
        EXPECT_TRUE(result.loaded);
        // The stream prints a NaN read back from the file with its sign bit, "nan" or "-nan".
        std::string message = c.message;
        const size_t nanAt = message.find("=nan");
        // Only the expected text is adjusted: "fov=nan" becomes "fov=-nan" when err shows the
        // minus at that same place, so either sign passes.
        if (nanAt != std::string::npos && result.err.find("=-nan") == nanAt) message.insert(nanAt + 1, "-");
        EXPECT_EQ(result.err, message);
        c.check(camera);
    }

    TempDir dir;
    ExposedCamera camera(0);
    // A NaN device node gives its own message and then the same "Invalid deviceNode!" as a file
    // with no node.
    const LoadResult result = load(camera, writeConfig(dir, {{"DeviceNode", {nan}}}));
    EXPECT_FALSE(result.loaded) << "a device node that is no number is no device node";
    EXPECT_EQ(result.err, "DeviceNode must be a finite number within the range of int (default none) \n"
                          "Invalid deviceNode!\n");
}

TEST(ConfigFileTest, RefusedFileKeepsOnlyEarlyMembers)
{
    TempDir dir;
    // No DeviceNode key, so the load fails; LogLevel 2 and Threshold 80 are still taken while
    // FrameRate stays 30, and the node 5 set by the constructor is left as it was.
    const std::string path = writeConfig(dir, {{"LogLevel", {2}}, {"Threshold", {80}}, {"FrameRate", {10}}});
    ExposedCamera camera(5);
    const LoadResult result = load(camera, path);
    EXPECT_FALSE(result.loaded);
    EXPECT_EQ(result.err, "Invalid deviceNode!\n");
    EXPECT_EQ(camera.getLogLevel(), 2);
    EXPECT_EQ(camera.m_threshold, 80);
    EXPECT_EQ(camera.getRawFrameRate(), 30.0f);
    EXPECT_EQ(camera.getDeviceNode(), 5);
}

// A file that is not YAML, or a key whose value gives no usable value, is refused with one
// line that names the file, the key, the place and the reason, before the line that says the
// file is not loaded; the camera stays as it was.
TEST(ConfigFileTest, MalformedFilesAreRefusedWithThePlaceAndTheReason)
{
    const std::string node = "DeviceNode: !!opencv-matrix\n   rows: 1\n   cols: 1\n   dt: d\n   data: [ 7. ]\n";
    struct Case {
        const char* what;
        std::string text;
        std::string reason;  // what follows "Configuration file PATH"
    };
    const Case cases[] = {
        {"not YAML at all", "\x01\x02 this { is : not [ yaml\n",
         ", line 1, column 1: does not begin with a header line of YAML 1.x such as %YAML:1.0"},
        {"not YAML after the header", "%YAML:1.0\n---\n" + node + "Note: [ 1\n",
         ", line 9, column 1: is not YAML: did not find expected ',' or ']'"},
        {"plain scalar instead of a matrix", "%YAML:1.0\n---\nDeviceNode: 3\n",
         ", line 3, column 13: DeviceNode is a single value, not an opencv-matrix"},
        {"a key without a value", "%YAML:1.0\n---\n" + node + "Threshold:\n", ", line 8, column 11: Threshold has no value"},
        {"a size as a sequence, after a good node", "%YAML:1.0\n---\n" + node + "FrameSize: [ 928, 400 ]\n",
         ", line 8, column 12: FrameSize is a sequence, not an opencv-matrix"},
        {"frame size with one element",
         "%YAML:1.0\n---\n" + node + "FrameSize: !!opencv-matrix\n   rows: 1\n   cols: 1\n   dt: d\n   data: [ 928. ]\n",
         ", line 8, column 12: FrameSize holds one number where a size holds two (width and height)"},
        {"rectified size with one element after a good node and frame size",
         "%YAML:1.0\n---\n" + node +
             "FrameSize: !!opencv-matrix\n   rows: 1\n   cols: 2\n   dt: d\n   data: [ 928., 400. ]\n"
             "RectifyFrameSize: !!opencv-matrix\n   rows: 1\n   cols: 1\n   dt: d\n   data: [ 464. ]\n",
         ", line 13, column 19: RectifyFrameSize holds one number where a size holds two (width and height)"},
        // Counted before anything is allocated (OpenCV allocates the declared 800 MB first).
        {"frame size declaring a hundred million columns",
         "%YAML:1.0\n---\n" + node +
             "FrameSize: !!opencv-matrix\n   rows: 1\n   cols: 100000000\n   dt: d\n   data: [ 1856., 800. ]\n",
         ", line 12, column 10: FrameSize has 2 numbers in data where its shape holds 100000000"},
        {"a word in data", "%YAML:1.0\n---\nDeviceNode: !!opencv-matrix\n   rows: 1\n   cols: 2\n   dt: d\n   data: [ 1, two ]\n",
         ", line 7, column 15: DeviceNode has \"two\" in data, not a number"},
        {"a number OpenCV's reader refuses", "%YAML:1.0\n---\nDeviceNode: !!opencv-matrix\n   rows: 1\n   cols: 1\n   dt: d\n   data: [ 1E5 ]\n",
         ", line 7, column 12: DeviceNode has \"1E5\" in data, not a number"},
        {"a type that is none", "%YAML:1.0\n---\nDeviceNode: !!opencv-matrix\n   rows: 1\n   cols: 1\n   dt: x\n   data: [ 1 ]\n",
         ", line 6, column 8: DeviceNode has dt \"x\", not an element type such as d or \"3d\""},
        {"a matrix without dt", "%YAML:1.0\n---\nDeviceNode: !!opencv-matrix\n   rows: 1\n   cols: 1\n   data: [ 1 ]\n",
         ", line 3, column 13: DeviceNode has no dt"},
        {"a mapping that is no matrix", "%YAML:1.0\n---\nDeviceNode:\n   node: 3\n",
         ", line 4, column 4: DeviceNode has no rows"},
        {"a matrix of three dimensions",
         "%YAML:1.0\n---\nDeviceNode: !!opencv-nd-matrix\n   sizes: [ 1, 1, 1 ]\n   dt: d\n   data: [ 1 ]\n",
         ", line 3, column 13: DeviceNode is a matrix of 3 dimensions, not of rows and columns"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.write("bad.yaml", c.text);
        ExposedCamera camera(0);
        // A known size is set first, so the checks below can tell that the refused file changed
        // nothing; a fresh camera has 0 x 0 frames.
        camera.setRawFrameSize(cv::Size(1856, 800));
        const LoadResult result = load(camera, path);
        EXPECT_FALSE(result.loaded);
        // Every reason ends with "!" and is followed by the not-loaded line, which names the same
        // path.
        EXPECT_EQ(result.err, "Configuration file " + path + c.reason + "!\nRead A NULL File," + path + " not loaded!\n");
        // The camera stays as it was: node 0, 1856 x 800 frames of radius 464.
        EXPECT_EQ(camera.getDeviceNode(), 0);
        EXPECT_EQ(camera.getRawFrameSize(), cv::Size(1856, 800));
        EXPECT_EQ(camera.m_fisheyeRadius, 464);
    }
}

// Forms OpenCV's own reader fails on are YAML that libyaml reads: a byte-order mark, a comment
// after dt, a tab after a colon, a comma after the last number.
TEST(ConfigFileTest, YamlOpenCVsReaderFailsOnIsRead)
{
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"a UTF-8 byte-order mark",
         "\xEF\xBB\xBF%YAML:1.0\n---\nDeviceNode: !!opencv-matrix\n   rows: 1\n   cols: 1\n   dt: d\n   data: [ 6. ]\n"},
        {"a comment after dt", "%YAML:1.0\n---\nDeviceNode: !!opencv-matrix\n   rows: 1\n   cols: 1\n   dt: d # doubles\n"
                               "   data: [ 6. ]\n"},
        {"a tab after a colon", "%YAML:1.0\n---\nDeviceNode:\t!!opencv-matrix\n   rows: 1\n   cols: 1\n   dt: d\n"
                                "   data: [ 6. ]\n"},
        {"a comma after the last number", "%YAML:1.0\n---\nDeviceNode: !!opencv-matrix\n   rows: 1\n   cols: 1\n   dt: d\n"
                                          "   data: [ 6., ]\n"},
    };
    // Each text is edited by hand, and each must load with node 6 and nothing on err.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        ExposedCamera camera(0);
        const LoadResult result = load(camera, dir.write("edited.yaml", c.text));
        EXPECT_TRUE(result.loaded);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(camera.getDeviceNode(), 6);
    }
}

TEST(ConfigFileTest, SaveThenLoadRestoresWrittenMembers)
{
    TempDir dir;
    // hFov and Transmode go into the source file but, as the checks below show, do not reach the
    // saved one.
    const std::string path = writeConfig(dir, {{"LogLevel", {2}},
                                               {"DeviceNode", {4}},
                                               {"FrameSize", {928, 400}},
                                               {"RectifyFrameSize", {320, 240}},
                                               {"FrameRate", {15}},
                                               {"Threshold", {90}},
                                               {"Algorithm", {1}},
                                               {"IpLastSegment", {42}},
                                               {"hFov", {100}},
                                               {"Transmode", {3}}});
    ExposedCamera original(0);
    ASSERT_TRUE(load(original, path).loaded);
    const std::string saved = dir.file("saved.yaml");
    // saveConfig writes the loaded members to a second file, which a fresh camera then loads.
    ASSERT_TRUE(original.saveConfig(saved));

    ExposedCamera copy(0);
    ASSERT_TRUE(load(copy, saved).loaded);
    EXPECT_EQ(copy.getLogLevel(), 2);
    EXPECT_EQ(copy.getDeviceNode(), 4);
    EXPECT_EQ(copy.getRawFrameSize(), cv::Size(928, 400));
    EXPECT_EQ(copy.m_fisheyeRadius, 232);
    EXPECT_EQ(copy.m_rectFrameSize, cv::Size(320, 240));
    EXPECT_EQ(copy.getRawFrameRate(), 15.0f);
    EXPECT_EQ(copy.m_threshold, 90);
    EXPECT_EQ(copy.m_algorithm, 1);
    EXPECT_EQ(copy.m_ipLastSegment, 42);
    // Not part of the written file: back at their defaults.
    EXPECT_EQ(copy.m_hFov, 90.0);
    EXPECT_EQ(copy.m_transmode, -1);

    // The saved file is read back directly: it holds a Reserved 3 x 3 identity matrix, checked by
    // a zero norm of the difference, and has no hFov key.
    cv::FileStorage fs(saved, cv::FileStorage::READ);
    cv::Mat reserved;
    fs["Reserved"] >> reserved;
    EXPECT_EQ(cv::norm(reserved, cv::Mat::eye(3, 3, CV_64F)), 0.0);
    EXPECT_TRUE(fs["hFov"].empty());
}
