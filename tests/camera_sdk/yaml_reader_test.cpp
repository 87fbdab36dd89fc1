// The kit's YAML reader against plain OpenCV: every file OpenCV's writer makes, and the forms
// people give such files by hand, read as cv::FileStorage reads them; what is not YAML, or a
// value that gives no matrix, is refused with its place and the reason.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "exposed_camera.h"
#include "opencv_yaml_reading.h"
#include "random_calibration.h"
#include "temp_dir.h"
#include "yaml_reader.h"

namespace {

// Binary mode keeps CR LF, lone CR and NUL bytes as they are on disk; a file that cannot be opened
// gives an empty string.
std::string readWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being parsed as a
    // function declaration.
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A text as cv::FileStorage writes it.
std::string written(const std::function<void(cv::FileStorage&)>& fill)
{
    // MEMORY keeps the text in memory rather than on disk, and releaseAndGetString() closes the
    // storage and returns that text.
    cv::FileStorage fs(".yaml", cv::FileStorage::WRITE | cv::FileStorage::MEMORY | cv::FileStorage::FORMAT_YAML);
    fill(fs);
    return fs.releaseAndGetString();
}

// A file written with WRITE, then extended with APPEND.
std::string writtenThenAppended(const std::function<void(cv::FileStorage&)>& first,
                                const std::function<void(cv::FileStorage&)>& second)
{
    TempDir dir;
    const std::string path = dir.file("appended.yaml");
    {
        cv::FileStorage fs(path, cv::FileStorage::WRITE);
        first(fs);
    }
    {
        cv::FileStorage fs(path, cv::FileStorage::APPEND);
        second(fs);
    }
    return readWhole(path);
}

// A camera with a calibration and settings unlike the defaults.
ExposedCamera& configured(ExposedCamera& camera)
{
    // The fixed seed makes every call give the same calibration, so savedByTheKit and the
    // calibrationKeys lambda below hold the same values.
    cv::RNG rng(26);
    // The loop sets the left side on its first pass and the right side on its second; both sides
    // get the same translation, with many digits and a tiny value that needs an exponent.
    for (const bool right : {false, true}) {
        const FisheyeCalibration calibration = randomCalibration(rng);
        camera.setCalibParams({calibration.K, calibration.D, (cv::Mat_<double>(1, 1) << calibration.xi), calibration.R,
                               (cv::Mat_<double>(3, 1) << -60.123456789, 0.25, -1e-7)},
                              right);
    }
    camera.setPosNumber(3);
    camera.setSerialNumber(20240611);
    camera.setRectFrameSize(cv::Size(640, 400));
    // These two settings are set through the fields themselves, not through a setter.
    camera.m_threshold = 97;
    camera.m_ipLastSegment = 42;
    return camera;
}

std::string savedByTheKit(bool calibration)
{
    ExposedCamera camera(0);
    configured(camera);
    TempDir dir;
    const std::string path = dir.file("saved.yaml");
    // EXPECT_TRUE rather than ASSERT_TRUE: a failed save marks the test failed, and the file is
    // still read, even if it is empty.
    EXPECT_TRUE(calibration ? camera.saveCalibParams(path) : camera.saveConfig(path));
    return readWhole(path);
}

// A 1×1 double matrix, the shape the kit's own keys take in the tests below.
cv::Mat scalar(double value) { return (cv::Mat_<double>(1, 1) << value); }

// Extra keys of every form OpenCV's writer makes, none of them the kit's.
void extras(cv::FileStorage& fs)
{
    // The entries cover a size, integer, real and string sequences, an empty string, UTF-8 text, a
    // point, a rectangle, nested mappings, a sequence of mappings, a 3-D matrix and an empty
    // matrix.
    fs << "Board Size" << cv::Size(9, 6);
    fs << "Corners" << std::vector<int>{1, 2, 3};
    fs << "Weights" << std::vector<double>{0.5, -1.25};
    fs << "Names" << std::vector<std::string>{"left", "right"};
    fs << "Note" << "";
    fs << "Owner" << "Roboterarm für den linken Greifer, 左";
    fs << "Count" << 7;
    fs << "Ratio" << 1.5;
    fs << "Point" << cv::Point2f(1.5f, -2.f);
    fs << "Window" << cv::Rect(1, 2, 3, 4);
    fs << "Rig"
       << "{"
       << "name" << "left" << "offset" << scalar(2) << "inner" << "{" << "depth" << 3 << "}"
       << "}";
    // A sequence of two mappings, each written between its own "{" and "}".
    fs << "Poses" << "[" << "{" << "x" << 1 << "}" << "{" << "x" << 2 << "}" << "]";
    const int sizes[] = {2, 3, 2};
    // A matrix of three dimensions is written as an opencv-nd-matrix, not an opencv-matrix.
    fs << "Volume" << cv::Mat(3, sizes, CV_32F, cv::Scalar(0.25));
    fs << "Empty" << cv::Mat();
}

// Matrices of every element type and channel count OpenCV writes, with numbers that are not finite.
void matrices(cv::FileStorage& fs)
{
    // The list covers every depth, including CV_16F, and some types with 3, 2 and 4 channels.
    const int types[] = {CV_8U, CV_8S, CV_16U, CV_16S, CV_32S, CV_32F, CV_64F, CV_16F, CV_8UC3, CV_64FC2, CV_32SC4};
    for (const int type : types) {
        cv::Mat m(2, 3, type);
        cv::randu(m, -100, 300);
        // Each key carries the type's number; CV_64F is 6, so its key is "Type6".
        fs << "Type" + std::to_string(type) << m;
    }
    const double inf = std::numeric_limits<double>::infinity();
    // The 1×4 double matrix holds both infinities, a NaN and a negative zero.
    fs << "NotFinite" << (cv::Mat_<double>(1, 4) << inf, -inf, std::numeric_limits<double>::quiet_NaN(), -0.0);
    fs << "FloatNotFinite" << (cv::Mat_<float>(1, 2) << static_cast<float>(inf), std::nanf(""));
}

void kitKeysOfOtherTypes(cv::FileStorage& fs)
{
    // Each of these kit keys holds a type or shape other than the kit's own: int, float, 32-bit
    // integer, three channels and uchar.
    fs << "DeviceNode" << (cv::Mat_<int>(1, 1) << 4);
    fs << "FrameSize" << (cv::Mat_<float>(2, 1) << 928, 400);
    fs << "LeftRotation" << cv::Mat::eye(3, 3, CV_32S);
    fs << "Translation" << cv::Mat(1, 1, CV_64FC3, cv::Scalar(60, 0.5, -1));
    fs << "hFov" << (cv::Mat_<uchar>(1, 1) << 100);
}

// The values each text gives the kit, as OpenCV gives them for the same text.
struct Case {
    // Names the case; SCOPED_TRACE prints it when the case fails.
    const char* proves;
    std::string text;
    std::string openCVText;  // empty: the same text
};

void expectEveryCase(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.proves);
        // An empty openCVText means OpenCV reads the very text the kit reads.
        expectReadAsOpenCVReads(c.text, c.openCVText.empty() ? c.text : c.openCVText, kitYamlKeys());
    }
}

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    // Searching resumes after the inserted text, so a "\n" that is part of the "\r\n" just put in
    // is never found again. "a\nb" becomes "a\r\nb"; the next search starts at 1 + 2 = 3 and finds
    // nothing.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// OpenCV's header and document start, with which most hand-written cases begin.
const std::string kHeader = "%YAML:1.0\n---\n";

std::string matrixText(const std::string& key, const std::string& rows, const std::string& cols,
                       const std::string& dt, const std::string& data)
{
    // Puts the four entries in the writer's order, each indented three spaces; dt and data are
    // taken as they are, so callers add any quotes and brackets themselves.
    return key + ": !!opencv-matrix\n   rows: " + rows + "\n   cols: " + cols + "\n   dt: " + dt +
           "\n   data: " + data + "\n";
}

// A 1×1 DeviceNode of type d holding the given spelling of a number.
std::string node(const std::string& number) { return matrixText("DeviceNode", "1", "1", "d", "[ " + number + " ]"); }

}  // namespace

// Whatever OpenCV's writer makes reads as OpenCV reads it back.
TEST(YamlReaderTest, FilesOpenCVWritesReadAsOpenCVReadsThem)
{
    const std::string config = savedByTheKit(false);
    const std::string calibration = savedByTheKit(true);
    // Builds the eleven calibration keys from a camera set up by configured(), so the values match
    // the saved calibration; reversed lists them last key first.
    const auto calibrationKeys = [](cv::FileStorage& fs, bool reversed) {
        ExposedCamera camera(0);
        configured(camera);
        std::vector<std::pair<std::string, cv::Mat>> entries = {{"SerialNumber", scalar(20240611)},
                                                                {"PositonNumber", scalar(3)},
                                                                {"LeftXi", camera.m_leftXi},
                                                                {"LeftIntrinsicMatrix", camera.m_leftIntrinsic},
                                                                {"LeftDistortionCoefficients", camera.m_leftDistortion},
                                                                {"LeftRotation", camera.m_leftRotation},
                                                                {"RightXi", camera.m_rightXi},
                                                                {"RightIntrinsicMatrix", camera.m_rightIntrinsic},
                                                                {"RightDistortionCoefficients", camera.m_rightDistortion},
                                                                {"RightRotation", camera.m_rightRotation},
                                                                {"Translation", camera.m_translation}};
        if (reversed) std::reverse(entries.begin(), entries.end());
        for (const auto& entry : entries) fs << entry.first << entry.second;
    };
    // The flash case pads the saved calibration with NUL bytes up to 4096 and expects what the
    // unpadded text gives, so that text must be at most 4096 bytes long. The shipped files are
    // read from KIT_EXAMPLES_DIR.
    expectEveryCase({
        {"a configuration saveConfig wrote", config, ""},
        {"a calibration saveCalibParams wrote", calibration, ""},
        {"a calibration block from the flash, zero bytes up to 4096", calibration + std::string(4096 - calibration.size(), '\0'),
         calibration},
        {"the shipped stereo_camera_config.yaml", readWhole(KIT_EXAMPLES_DIR "/stereo_camera_config.yaml"), ""},
        {"the shipped trans_rect_config.yaml", readWhole(KIT_EXAMPLES_DIR "/trans_rect_config.yaml"), ""},
        {"the calibration's keys in reverse order", written([&](cv::FileStorage& fs) { calibrationKeys(fs, true); }),
         ""},
        {"extra keys of every form between the kit's",
         written([&](cv::FileStorage& fs) {
             // DeviceNode comes first, then the extra keys both before and after the calibration
             // keys, so the kit's keys sit between keys it does not use.
             fs << "DeviceNode" << scalar(2);
             extras(fs);
             calibrationKeys(fs, false);
             extras(fs);
         }),
         ""},
        {"matrices of every element type and channel count", written(matrices), ""},
        {"the kit's keys holding other element types and shapes", written(kitKeysOfOtherTypes), ""},
        {"a key written twice: the first counts",
         written([](cv::FileStorage& fs) {
             fs << "DeviceNode" << scalar(5) << "Threshold" << scalar(80) << "DeviceNode" << scalar(6);
         }),
         ""},
        {"WRITE, then APPEND: a key of both documents and a key of the second",
         writtenThenAppended(
             [](cv::FileStorage& fs) {
                 // DeviceNode is in both documents; FrameRate only in the first and Threshold only
                 // in the second.
                 fs << "DeviceNode" << scalar(3) << "FrameRate" << scalar(25);
                 extras(fs);
             },
             [](cv::FileStorage& fs) {
                 fs << "DeviceNode" << scalar(4) << "Threshold" << scalar(77);
                 extras(fs);
             }),
         ""},
        {"WRITE, then APPEND twice", writtenThenAppended(
                                         [](cv::FileStorage& fs) { fs << "LogLevel" << scalar(2); },
                                         [](cv::FileStorage& fs) { fs << "DeviceNode" << scalar(1); }),
         ""},
    });
}

// What people change in such files by hand reads as OpenCV reads it.
TEST(YamlReaderTest, HandEditedFilesReadAsOpenCVReadsThem)
{
    const std::string config = savedByTheKit(false);
    const std::string calibration = savedByTheKit(true);
    // Both matrices spell their value with a trailing dot, as OpenCV's writer does for whole
    // reals.
    const std::string body = node("3.") + matrixText("Threshold", "1", "1", "d", "[ 15. ]");
    std::vector<Case> cases = {
        {"no --- line", "%YAML:1.0\n" + body, ""},
        {"a closing ...", kHeader + body + "...\n", ""},
        {"a header of another 1.x version", "%YAML 1.2\n---\n" + body, ""},
        {"a header with a comment after it", "%YAML:1.0 # the rig's settings\n---\n" + body, ""},
        {"dt in single and double quotes",
         kHeader + matrixText("DeviceNode", "1", "1", "'d'", "[ 3. ]") + matrixText("Threshold", "1", "1", "\"d\"", "[ 1. ]"),
         ""},
        {"an empty Note: at the end", kHeader + body + "Note:\n", ""},
        {"keys camera.name and 2ndCamera", kHeader + "camera.name: left arm\n2ndCamera: 1\n" + body, ""},
        {"keys in UTF-8", kHeader + "Kamera für links: 1\n左: 2\n" + body + "Höhe: !!opencv-matrix\n   rows: 1\n"
                                    "   cols: 1\n   dt: d\n   data: [ 7. ]\n",
         ""},
        {"rows: +1 and other counts as numbers",
         kHeader + matrixText("DeviceNode", "+1", "0x1", "d", "[ 3. ]") + matrixText("FrameSize", "1.", "2.4", "d", "[ 1, 2 ]"),
         ""},
        {"numbers spelt every way OpenCV reads",
         kHeader + matrixText("LeftRotation", "3", "3", "d",
                              "[ 0x1F, -0x10, 010, +3, -0, 1.5e+00, .5, -.5, 1e5 ]") +
             matrixText("hFov", "1", "6", "d", "[ .Inf, -.Inf, .NaN, .nan, 1.5e400, 3000000000 ]") +
             matrixText("Threshold", "1", "4", "i", "[ 2.5, 3.5, -2.5, 7e9 ]") +
             matrixText("IpLastSegment", "1", "3", "u", "[ 300, -5, 1.5 ]"),
         ""},
        {"element types with counts", kHeader + matrixText("Translation", "1", "1", "\"d2d\"", "[ 1, 2, 3 ]") +
                                          matrixText("FrameSize", "1", "1", "dd", "[ 928, 400 ]"),
         ""},
        {"a comment in German before a matrix", kHeader + "# für den linken Arm\n" + body, ""},
        {"a degree sign on the hFov line",
         kHeader + body + "hFov: !!opencv-matrix # 100°\n   rows: 1\n   cols: 1\n   dt: d\n   data: [ 100. ] # °\n", ""},
        {"a comment in Chinese", kHeader + "# 左侧相机的标定\n" + body, ""},
        {"comments after values and inside a matrix, blank lines",
         kHeader + "\n# settings\n\nDeviceNode: !!opencv-matrix\n   # one by one\n   rows: 1 # a row\n   cols: 1\n\n   dt: d\n"
                   "   data: [ 3. ] # node\n",
         ""},
        {"the matrix's entries in another order, another indentation, an entry OpenCV does not use",
         kHeader + "DeviceNode: !!opencv-matrix\n  data: [ 3. ]\n  dt: d\n  step: 8\n  cols: 1\n  rows: 1\n", ""},
        {"a matrix entry twice: the first counts",
         kHeader + "DeviceNode: !!opencv-matrix\n   rows: 1\n   cols: 1\n   dt: d\n   data: [ 3. ]\n   rows: 4\n", ""},
        {"a matrix in flow style, data as a block sequence",
         kHeader + "DeviceNode: !!opencv-matrix { rows: 1, cols: 1, dt: d, data: [ 3. ] }\n"
                   "FrameSize: !!opencv-matrix\n   rows: 1\n   cols: 2\n   dt: d\n   data:\n      - 928\n      - 400\n",
         ""},
        {"a matrix without its tag, an nd-matrix of two sizes",
         kHeader + "DeviceNode:\n   rows: 1\n   cols: 1\n   dt: d\n   data: [ 3. ]\n"
                   "FrameSize: !!opencv-nd-matrix\n   sizes: [ 1, 2 ]\n   dt: d\n   data: [ 928, 400 ]\n"
                   "Translation: !!opencv-nd-matrix\n   sizes: [ 3 ]\n   dt: f\n   data: [ 1, 2, 3 ]\n",
         ""},
        {"an empty matrix", kHeader + matrixText("Threshold", "0", "0", "d", "[ ]") + node("1"), ""},
        {"lines that end in CR LF", replaced(config, "\n", "\r\n"), ""},
        {"a calibration with CR LF", replaced(calibration, "\n", "\r\n"), ""},
    };
    // OpenCV's reader reads none of these; the same file with a form it reads is the truth.
    const std::vector<Case> openCVReadsAnother = {
        {"a UTF-8 byte-order mark", "\xEF\xBB\xBF" + config, config},
        {"a UTF-8 byte-order mark before a calibration", "\xEF\xBB\xBF" + calibration, calibration},
        {"lines that end in a lone CR", replaced(config, "\n", "\r"), config},
        {"a calibration with lone CR line ends", replaced(calibration, "\n", "\r"), calibration},
        {"a comment ended by a lone CR before a key",
         kHeader + "# left camera\r" + node("3.") + "Cam-Left: 1\n", kHeader + "# left camera\n" + node("3.") + "Cam-Left: 1\n"},
        {"a value ended by a lone CR before a key",
         kHeader + matrixText("DeviceNode", "1", "1", "d", "[ 2. ]\rThreshold: !!opencv-matrix") +
             "   rows: 1\n   cols: 1\n   dt: d\n   data: [ 15. ]\n",
         kHeader + matrixText("DeviceNode", "1", "1", "d", "[ 2. ]\nThreshold: !!opencv-matrix") +
             "   rows: 1\n   cols: 1\n   dt: d\n   data: [ 15. ]\n"},
        {"comments ended by NEL, LS and PS",
         kHeader + "# a\xC2\x85" + node("3.") + "# b\xE2\x80\xA8" "Threshold: 5\n# c\xE2\x80\xA9" "LogLevel: 1\n",
         kHeader + "# a\n" + node("3.") + "# b\nThreshold: 5\n# c\nLogLevel: 1\n"},
    };
    // The cases where the kit reads a form OpenCV does not go at the end of one list, so all of
    // them run through expectEveryCase.
    cases.insert(cases.end(), openCVReadsAnother.begin(), openCVReadsAnother.end());
    expectEveryCase(cases);
}

// A value of a key asked for that gives no matrix refuses the text: the key, where the fault
// stands (lines and columns as an editor counts them: characters, any line end) and why.
TEST(YamlReaderTest, ValuesThatGiveNoMatrixAreRefusedWithThePlace)
{
    // Line and column are where the refusal must point, counted from 1; reason is the exact text
    // expected.
    struct Case {
        const char* proves;
        std::string text;
        size_t line, column;
        std::string reason;
    };
    const std::string m = "LeftXi: !!opencv-matrix\n";
    const Case cases[] = {
        {"a sequence", kHeader + "LeftXi: [ 1.2 ]\n", 3, 9, "is a sequence, not an opencv-matrix"},
        {"an alias", kHeader + "A: &x 1\nLeftXi: *x\n", 4, 9, "is an alias, not an opencv-matrix"},
        {"an empty quoted text", kHeader + "LeftXi: \"\"\n", 3, 9, "is a single value, not an opencv-matrix"},
        {"rows that are a word", kHeader + m + "   rows: one\n   cols: 1\n   dt: d\n   data: [ 1 ]\n", 4, 10,
         "has rows that are not a number"},
        {"no rows and no sizes", kHeader + m + "   cols: 1\n   dt: d\n   data: [ 1 ]\n", 3, 9, "has no rows"},
        {"rows below 0", kHeader + m + "   rows: -1\n   cols: 1\n   dt: d\n   data: [ 1 ]\n", 4, 10, "has rows below 0"},
        {"no cols", kHeader + m + "   rows: 1\n   dt: d\n   data: [ 1 ]\n", 3, 9, "has no cols"},
        {"cols below 0", kHeader + m + "   rows: 1\n   cols: -2\n   dt: d\n   data: [ 1 ]\n", 5, 10, "has cols below 0"},
        {"sizes of a word", kHeader + "LeftXi: !!opencv-nd-matrix\n   sizes: [ 1, x ]\n   dt: d\n   data: [ 1 ]\n", 4, 16,
         "has sizes that are not numbers (\"x\")"},
        {"no sizes at all", kHeader + "LeftXi: !!opencv-nd-matrix\n   sizes: [ ]\n   dt: d\n   data: [ ]\n", 4, 11,
         "has 1 to 32 sizes"},
        {"two element types", kHeader + m + "   rows: 1\n   cols: 1\n   dt: du\n   data: [ 1, 2 ]\n", 6, 8,
         "has dt \"du\", not an element type such as d or \"3d\""},
        {"no data", kHeader + m + "   rows: 1\n   cols: 1\n   dt: d\n", 3, 9, "has no data"},
        {"data that are a mapping", kHeader + m + "   rows: 1\n   cols: 1\n   dt: d\n   data: { a: 1 }\n", 7, 10,
         "has a mapping in data, not a number"},
        {"a quoted number in data, after a German comment and lone CRs",
         kHeader + "# für\r" + m + "   rows: 1\r   cols: 2\r   dt: d\r   data: [ 1, \"2\" ]\r", 8, 15,
         "has \"2\" in data, not a number"},
        {"a long word in data, cut at a whole letter",
         kHeader + m + "   rows: 1\n   cols: 1\n   dt: d\n   data: [ " + std::string(31, 'a') + "ü ]\n", 7, 12,
         "has \"" + std::string(31, 'a') + "...\" in data, not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.proves);
        // Values and refusal are fresh for each case, so no case sees what an earlier one left
        // behind.
        std::vector<YamlValue> values;
        YamlRefusal refusal;
        // Only DeviceNode and LeftXi are asked for, so in the alias case the key A is never
        // checked as a matrix; the refusal must name LeftXi.
        EXPECT_EQ(readYamlText(c.text, {"DeviceNode", "LeftXi"}, values, refusal), YamlRead::Refused);
        EXPECT_EQ(refusal.key, "LeftXi");
        EXPECT_EQ(refusal.place.line, c.line);
        EXPECT_EQ(refusal.place.column, c.column);
        EXPECT_EQ(refusal.reason, c.reason);
    }
}
