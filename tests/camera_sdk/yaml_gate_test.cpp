// The gate in front of OpenCV's YAML reader: what the camera's files hold passes and reads as
// plain OpenCV reads it; YAML the files never use is refused, with the place and the reason.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "exposed_camera.h"
#include "random_calibration.h"
#include "temp_dir.h"
#include "yaml_file.h"
#include "yaml_gate.h"

namespace {

std::string readWhole(const std::string& path)
{
    // Binary mode keeps CR bytes and zero bytes exactly as they were written.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A camera with values unlike the defaults, and a calibration whose numbers use every digit.
void configure(ExposedCamera& camera)
{
    // A fixed seed draws the same two calibrations on every run, so the saved texts are the same
    // each time.
    cv::RNG rng(22);
    // right false sets the left camera's calibration and true the right's; both take the same
    // translation, whose nine decimals and 1e-7 make the saved text carry long and very small
    // numbers.
    for (const bool right : {false, true}) {
        const FisheyeCalibration calibration = randomCalibration(rng);
        // A fatal assertion in a void helper only leaves configure; saved then goes on to save
        // whatever was set.
        ASSERT_TRUE(camera.setCalibParams(
            {calibration.K, calibration.D, (cv::Mat_<double>(1, 1) << calibration.xi), calibration.R,
             (cv::Mat_<double>(3, 1) << -60.123456789, 0.25, -1e-7)},
            right));
    }
    camera.setPosNumber(3);
    camera.setSerialNumber(20240611);
    camera.setRectFrameSize(cv::Size(640, 400));
    camera.m_threshold = 97;
    camera.m_algorithm = 1;
    camera.m_ipLastSegment = 42;
}

std::string saved(bool calibration)
{
    ExposedCamera camera(0);
    configure(camera);
    TempDir dir;
    const std::string path = dir.file("saved.yaml");
    // EXPECT rather than ASSERT, since the function must return a string; a failed save still
    // returns what readWhole finds at the path.
    EXPECT_TRUE(calibration ? camera.saveCalibParams(path) : camera.saveConfig(path));
    // The text is read before dir is destroyed, because the return value is built before the
    // locals go out of scope.
    return readWhole(path);
}

// Puts `insert` before line `line` (counted from 0) of `text`.
std::string withLine(const std::string& text, int line, const std::string& insert)
{
    size_t at = 0;
    for (int l = 0; l < line; ++l) at = text.find('\n', at) + 1;
    return text.substr(0, at) + insert + text.substr(at);
}

// Every root entry as plain OpenCV reads it from `text`, and as the kit's opened storage has it.
void expectSameAsPlainOpenCV(const std::string& text, const cv::FileStorage& kit)
{
    // Opened on the same text without the gate, so it stands for what OpenCV alone makes of the
    // file.
    cv::FileStorage plain(text, cv::FileStorage::READ | cv::FileStorage::MEMORY);
    ASSERT_TRUE(plain.isOpened());
    // Keys are compared as ordered lists: the same names, in the same order, with no extra key on
    // either side.
    ASSERT_EQ(kit.root().keys(), plain.root().keys());
    for (const std::string& key : plain.root().keys()) {
        SCOPED_TRACE(key);
        const cv::FileNode expected = plain[key];
        const cv::FileNode got = kit[key];
        ASSERT_EQ(got.type(), expected.type());
        // opencv-matrix entries come back as maps and are compared as matrices by type, size and a
        // largest difference of 0.
        if (expected.isMap()) {
            cv::Mat expectedMatrix, gotMatrix;
            expected >> expectedMatrix;
            got >> gotMatrix;
            ASSERT_EQ(gotMatrix.type(), expectedMatrix.type());
            ASSERT_EQ(gotMatrix.size(), expectedMatrix.size());
            EXPECT_EQ(cv::norm(gotMatrix, expectedMatrix, cv::NORM_INF), 0.0);
        } else if (expected.isString()) {
            EXPECT_EQ(got.string(), expected.string());
        } else {
            // Any other node is compared by its number, so a value is judged by what both storages
            // read from it, not by its spelling.
            EXPECT_EQ(got.real(), expected.real());
        }
    }
}

}  // namespace

// Whatever the kit writes or ships, and what people add to such files, reads as before.
TEST(YamlGateTest, HonestFilesPassAndReadAsPlainOpenCVReadsThem)
{
    const std::string config = saved(false);
    const std::string calibration = saved(true);
    // Strictly less than 4096, so the flash case below gets at least one zero byte and 4096 - size
    // cannot wrap.
    ASSERT_LT(calibration.size(), 4096u);
    struct Case {
        const char* proves;
        std::string text;
        // How many root entries the kit's storage must hold once the text is opened.
        size_t keys;
    };
    // Nested withLine calls count lines in the text left by the call inside them, so 5 and 14
    // refer to the text after the earlier insertions. Comments add no key, so that case stays at
    // 9. The unused-keys case adds my-note, old---value, Owner, Place, Number, Samples and Counts
    // to the configuration's 9, giving 16.
    const Case cases[] = {
        {"a configuration saveConfig wrote", config, 9},
        {"a calibration saveCalibParams wrote", calibration, 13},
        {"the shipped stereo_camera_config.yaml", readWhole(KIT_EXAMPLES_DIR "/stereo_camera_config.yaml"), 10},
        {"the shipped trans_rect_config.yaml", readWhole(KIT_EXAMPLES_DIR "/trans_rect_config.yaml"), 12},
        {"a calibration block from the flash, zero bytes up to 4096",
         calibration + std::string(4096 - calibration.size(), '\0'), 13},
        {"comments on lines of their own, after values and inside a matrix, and blank lines",
         withLine(withLine(withLine(config, 2, "# written on the robot\n\n"), 5, "   # one row\n"), 14,
                  "  # the size the rig uses\n") +
             "# end\n",
         9},
        {"a comment after a value and after the header",
         "%YAML:1.0 # the camera's settings\n---\nDeviceNode: !!opencv-matrix # the camera\n   rows: 1\n   cols: 1\n   dt: d\n"
         "   data: [ 3. ] # node 3\n",
         1},
        {"keys the camera does not use, with scalars of every quoting and a long matrix",
         config +
             "my-note: 1\nold---value: 2\nOwner: \"robot arm, left\"\nPlace: 'lab 2'\nNumber: -1.5e-3\n"
             "Samples: !!opencv-matrix\n   rows: 1\n   cols: 20\n   dt: f\n   data: [ 1., 2., 3., 4., 5., 6., 7., 8.,\n"
             "       9., 10., 11., 12., 13., 14., 15., 16., 17., 18., 19., 20. ]\n"
             "Counts: !!opencv-matrix\n   rows: 1\n   cols: 2\n   dt: i\n   data: [ -4, 5 ]\n",
         16},
        {"matrices of several channels and other element types, as OpenCV writes them",
         "%YAML:1.0\n---\nA: !!opencv-matrix\n   rows: 1\n   cols: 1\n   dt: \"3d\"\n   data: [ 1., 2., 3. ]\n"
         "C: !!opencv-matrix\n   rows: 1\n   cols: 2\n   dt: \"2i\"\n   data: [ 1, 0, 1, 0 ]\n"
         "B: !!opencv-matrix\n   rows: 1\n   cols: 2\n   dt: u\n   data: [ 1, 1 ]\n",
         3},
        {"a matrix whose entries stand in another order",
         "%YAML:1.0\n---\nDeviceNode: !!opencv-matrix\n   dt: d\n   data: [ 2. ]\n   cols: 1\n   rows: 1\n", 1},
        {"numbers that are not finite, as OpenCV writes them",
         "%YAML:1.0\n---\nhFov: !!opencv-matrix\n   rows: 1\n   cols: 3\n   dt: d\n   data: [ .Nan, .Inf, -.Inf ]\n",
         1},
        {"lines that end in CR LF", "%YAML:1.0\r\n---\r\nDeviceNode: !!opencv-matrix\r\n   rows: 1\r\n   cols: 1\r\n"
                                    "   dt: d\r\n   data: [ 4. ]\r\n",
         1},
        {"the header of a later YAML version", "%YAML 1.2\n---\nA: 1\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.proves);
        std::string why;
        cv::FileStorage kit;
        // openYamlText must pass the gate and open the storage; on a refusal the case stops and
        // the reason is printed.
        ASSERT_EQ(openYamlText(c.text, kit, why), YamlFileRead::Opened) << why;
        EXPECT_EQ(kit.root().size(), c.keys);
        // Plain OpenCV gets the text only up to its first zero byte, so the padded flash block is
        // compared with the calibration as it was before padding.
        const size_t end = c.text.find('\0');
        expectSameAsPlainOpenCV(end == std::string::npos ? c.text : c.text.substr(0, end), kit);
    }
}

// A document with nothing in it passes: it holds no key, as an empty file does.
TEST(YamlGateTest, HeaderWithoutEntriesPasses)
{
    std::string why;
    // The same why is reused; only the result is checked, and why is printed if the text is
    // refused.
    EXPECT_TRUE(passesYamlGate("%YAML:1.0\n---\n", why)) << why;
    EXPECT_TRUE(passesYamlGate("%YAML:1.0\n---\n# nothing yet\n", why)) << why;
}

// YAML that the camera's files never hold is refused before OpenCV's reader sees it, with
// what is wrong and where.
TEST(YamlGateTest, FormsTheFilesNeverUseAreRefusedWithThePlace)
{
    // Only the tag and the four entries of one matrix. matrix.substr(16) drops
    // "!!opencv-matrix\n", which is 15 characters plus the newline, so the verbatim-tag case keeps
    // just the four entry lines.
    const std::string matrix = "!!opencv-matrix\n   rows: 1\n   cols: 1\n   dt: d\n   data: [ 1. ]\n";
    // Every refusal of well-formed YAML laid out unlike the camera's files starts with this
    // prefix. Header refusals and libyaml's own errors read differently.
    const std::string form = "is not laid out as the camera's files are: ";
    struct Case {
        const char* proves;
        std::string text;
        std::string why;
    };
    const Case cases[] = {
        {"no header", "A: 1\n", "does not begin with the line %YAML:1.0"},
        {"a header of another major version", "%YAML:2.0\n---\nA: 1\n", "does not begin with the line %YAML:1.0"},
        {"a header with more on its line", "%YAML:1.0 x\n---\nA: 1\n",
         "is not well-formed YAML: did not find expected comment or line break at line 1, column 11"},
        {"a header of a two-digit version with more on its line", "%YAML:1.10 x\n---\nA: 1\n",
         "is not well-formed YAML: did not find expected comment or line break at line 1, column 12"},
        {"a header run into its version", "%YAML:1.0x\n---\nA: 1\n",
         "is not well-formed YAML: did not find expected comment or line break at line 1, column 10"},
        {"a header without the document marker", "%YAML:1.0\nA: 1\n",
         "is not well-formed YAML: did not find expected <document start> at line 2, column 1"},
        {"a tab for indentation", "%YAML:1.0\n---\nA: !!opencv-matrix\n\trows: 1\n",
         "is not well-formed YAML: found character that cannot start any token at line 4, column 1"},
        {"bytes that are not UTF-8", "%YAML:1.0\n---\nA: \xff\n",
         "is not well-formed YAML: invalid leading UTF-8 octet at line 3, column 4"},
        {"a second document", "%YAML:1.0\n---\nA: 1\n---\nB: 2\n",
         form + "the text must hold one document only (line 4, column 1)"},
        {"a document closed by ...", "%YAML:1.0\n---\nA: 1\n...\n",
         form + "the document must not be closed by \"...\" (line 4, column 1)"},
        {"a %TAG directive", "%YAML:1.0\n%TAG !m! tag:example.com,2000:\n---\nA: 1\n",
         form + "a %TAG directive (line 1, column 1)"},
        {"a sequence at the root", "%YAML:1.0\n---\n- 1\n- 2\n",
         form + "the document must be a mapping of names to values (line 3, column 1)"},
        {"a flow mapping at the root", "%YAML:1.0\n---\n{ A: 1 }\n",
         form + "the document must be a mapping of names to values (line 3, column 1)"},
        {"a scalar at the root", "%YAML:1.0\n---\nword\n",
         form + "the document must be a mapping of names to values (line 3, column 1)"},
        {"a quoted key", "%YAML:1.0\n---\n\"A\": 1\n",
         form + "a key must be a plain name of letters, digits, '_' and '-' (line 3, column 1)"},
        {"a key of other characters", "%YAML:1.0\n---\nA b: 1\n",
         form + "a key must be a plain name of letters, digits, '_' and '-' (line 3, column 1)"},
        {"an anchor", "%YAML:1.0\n---\nA: &x 1\n",
         form + "a value must be a scalar on one line or an opencv-matrix (line 3, column 4)"},
        {"an alias", "%YAML:1.0\n---\nA: 1\nB: *x\n",
         form + "a value must be a scalar on one line or an opencv-matrix (line 4, column 4)"},
        {"a tag other than opencv-matrix", "%YAML:1.0\n---\nA: !!str 1\n",
         form + "a value must be a scalar on one line or an opencv-matrix (line 3, column 4)"},
        {"the matrix tag in its verbatim form", "%YAML:1.0\n---\nA: !<tag:yaml.org,2002:opencv-matrix>\n" +
                                                    matrix.substr(16),
         form + "a value must be a scalar on one line or an opencv-matrix (line 3, column 4)"},
        {"a mapping without a tag", "%YAML:1.0\n---\nA:\n   B: 1\n",
         form + "a value must be a scalar on one line or an opencv-matrix (line 4, column 4)"},
        {"a flow mapping as a value", "%YAML:1.0\n---\nA: { B: 1 }\n",
         form + "a value must be a scalar on one line or an opencv-matrix (line 3, column 4)"},
        {"a sequence as a value", "%YAML:1.0\n---\nA: [ 1, 2 ]\n",
         form + "a value must be a scalar on one line or an opencv-matrix (line 3, column 4)"},
        {"an empty value", "%YAML:1.0\n---\nA:\nB: 1\n",
         form + "a value must be a scalar on one line or an opencv-matrix (line 3, column 3)"},
        {"a block scalar", "%YAML:1.0\n---\nA: |\n  text\n",
         form + "a value must be a scalar on one line or an opencv-matrix (line 3, column 4)"},
        {"a plain scalar over two lines", "%YAML:1.0\n---\nA: one\n  two\n",
         form + "a value must be a scalar on one line or an opencv-matrix (line 3, column 4)"},
        {"a matrix in flow form", "%YAML:1.0\n---\nA: !!opencv-matrix { rows: 1, cols: 1, dt: d, data: [ 1. ] }\n",
         form + "a value must be a scalar on one line or an opencv-matrix (line 3, column 4)"},
        {"a matrix without data", "%YAML:1.0\n---\nA: !!opencv-matrix\n   rows: 1\n   cols: 1\n   dt: d\nB: 1\n",
         form + "an opencv-matrix needs rows, cols, dt and data (line 7, column 1)"},
        {"a matrix entry twice", "%YAML:1.0\n---\nA: " + matrix + "   rows: 1\n",
         form + "an opencv-matrix holds rows, cols, dt and data, each once (line 8, column 4)"},
        {"another entry in a matrix", "%YAML:1.0\n---\nA: " + matrix + "   step: 1\n",
         form + "an opencv-matrix holds rows, cols, dt and data, each once (line 8, column 4)"},
        {"rows that are not a whole number", "%YAML:1.0\n---\nA: !!opencv-matrix\n   rows: 1.5\n",
         form + "rows and cols must be whole numbers (line 4, column 10)"},
        {"a type in single quotes", "%YAML:1.0\n---\nA: !!opencv-matrix\n   dt: 'd'\n",
         form + "dt must be a type name such as d (line 4, column 8)"},
        {"a type of other characters", "%YAML:1.0\n---\nA: !!opencv-matrix\n   dt: \"d,d\"\n",
         form + "dt must be a type name such as d (line 4, column 8)"},
        {"data in block form", "%YAML:1.0\n---\nA: !!opencv-matrix\n   data:\n      - 1.\n",
         form + "data must be a flow sequence of numbers (line 5, column 7)"},
        {"data holding a word", "%YAML:1.0\n---\nA: !!opencv-matrix\n   data: [ 1., one ]\n",
         form + "data must be a flow sequence of numbers (line 4, column 16)"},
        {"data holding a number run into a word", "%YAML:1.0\n---\nA: !!opencv-matrix\n   data: [ 1., 2px ]\n",
         form + "data must be a flow sequence of numbers (line 4, column 16)"},
        {"data holding a quoted number", "%YAML:1.0\n---\nA: !!opencv-matrix\n   data: [ \"1\" ]\n",
         form + "data must be a flow sequence of numbers (line 4, column 12)"},
        {"data nested", "%YAML:1.0\n---\nA: !!opencv-matrix\n   data: [ [ 1. ] ]\n",
         form + "data must be a flow sequence of numbers (line 4, column 12)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.proves);
        std::string why;
        // passesYamlGate gives the reason without a file name, and the reason is compared whole,
        // so both the wording and the place must match.
        EXPECT_FALSE(passesYamlGate(c.text, why));
        EXPECT_EQ(why, c.why);
    }
}
