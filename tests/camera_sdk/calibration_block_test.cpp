// Whether a flash block or a file holds a calibration decides what the flash tools write and
// what a firmware update puts back; the answer must be the camera loader's, and it must come
// for any bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "calibration_block.h"
#include "exposed_camera.h"
#include "output_capture.h"
#include "temp_dir.h"

namespace {

// A calibration as OpenCV writes it, with the matrices' element type and the translation's
// shape to choose, and one key to leave out or one value to replace.
struct CalibrationText {
    int type = CV_64F;
    bool translationAsRow = false;
    std::string leftOut;
    std::string replacedKey;
    cv::Mat replacement;

    std::string text() const
    {
        cv::FileStorage fs(".yaml", cv::FileStorage::WRITE | cv::FileStorage::MEMORY | cv::FileStorage::FORMAT_YAML);
        const auto put = [&](const std::string& key, cv::Mat value) {
            if (key == leftOut) return;
            if (key == replacedKey) value = replacement;
            cv::Mat typed;
            value.convertTo(typed, type);
            fs << key << typed;
        };
        put("SerialNumber", (cv::Mat_<double>(1, 1) << 7));
        put("PositonNumber", (cv::Mat_<double>(1, 1) << 2));
        for (const std::string side : {"Left", "Right"}) {
            put(side + "Xi", (cv::Mat_<double>(1, 1) << 1.25));
            put(side + "IntrinsicMatrix", (cv::Mat_<double>(3, 3) << 300, 0, 464, 0, 300, 400, 0, 0, 1));
            put(side + "DistortionCoefficients", (cv::Mat_<double>(1, 4) << 0.5, -0.25, 0, 0));
            put(side + "Rotation", cv::Mat::eye(3, 3, CV_64F));
        }
        const cv::Mat translation = (cv::Mat_<double>(3, 1) << 60, 0, 0);
        put("Translation", translationAsRow ? translation.t() : translation);
        return fs.releaseAndGetString();
    }
};

std::vector<uint8_t> bytesOf(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// What the camera's loader says of the same bytes.
bool loaderTakes(const std::vector<uint8_t>& bytes)
{
    TempDir dir;
    const std::string path = dir.write("calib.yaml", std::string(bytes.begin(), bytes.end()));
    ExposedCamera camera(0);
    OutputCapture quiet;
    return camera.loadCalibParams(path);
}

}  // namespace

TEST(CalibrationBlockTest, HoldsACalibrationExactlyWhenTheLoaderTakesIt)
{
    const double nan = std::nan("");
    CalibrationText asSaved, floats, rowTranslation, noTranslation, nanXi, smallK, textSerial;
    floats.type = CV_32F;
    rowTranslation.translationAsRow = true;
    noTranslation.leftOut = "Translation";
    nanXi.replacedKey = "LeftXi";
    nanXi.replacement = (cv::Mat_<double>(1, 1) << nan);
    smallK.replacedKey = "RightIntrinsicMatrix";
    smallK.replacement = cv::Mat::eye(2, 2, CV_64F);
    textSerial.replacedKey = "SerialNumber";
    textSerial.replacement = (cv::Mat_<double>(1, 1) << 3e10);

    std::vector<uint8_t> block = bytesOf(asSaved.text());
    block.resize(4096, 0);
    std::vector<uint8_t> dirtyBlock = block;
    dirtyBlock.back() = 'x';
    std::string loneCarriageReturns = asSaved.text();
    for (char& c : loneCarriageReturns) c = c == '\n' ? '\r' : c;

    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        bool holds;
    } cases[] = {
        {"as the camera saves it", bytesOf(asSaved.text()), true},
        {"a flash block: the text, then zero bytes", block, true},
        {"single-precision matrices", bytesOf(floats.text()), true},
        {"lines ended by a lone CR", bytesOf(loneCarriageReturns), true},
        {"a UTF-8 byte-order mark", bytesOf("\xEF\xBB\xBF" + asSaved.text()), true},
        {"a comment ended by a lone CR before the first key",
         bytesOf("%YAML:1.0\n---\n# left camera\r" + asSaved.text().substr(std::string("%YAML:1.0\n---\n").size())), true},
        {"the translation as a row", bytesOf(rowTranslation.text()), true},
        {"without the translation", bytesOf(noTranslation.text()), false},
        {"a xi that is not a number", bytesOf(nanXi.text()), false},
        {"a 2x2 camera matrix", bytesOf(smallK.text()), false},
        {"a serial number beyond int", bytesOf(textSerial.text()), false},
        {"a block with more than zero bytes after its text", dirtyBlock, false},
        {"no text at all", std::vector<uint8_t>(4096, 0), false},
        {"binary bytes", std::vector<uint8_t>{0x89, 0x26, 0x01, 0x02, 0x00, 0x10}, false},
        // OpenCV's reader throws std::length_error on this one.
        {"a blank key under a mapping", bytesOf("%YAML:1.0\nA:\n  B: 1\n  : 2\n"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string why;
        EXPECT_EQ(holdsCalibration(c.bytes, why), c.holds);
        EXPECT_EQ(why.empty(), c.holds) << why;
        EXPECT_EQ(loaderTakes(c.bytes), c.holds) << "the loader's answer";
    }
}

// A text on which OpenCV's reader never returns (it passes the readers' text checks) ends
// with "no calibration" instead of holding up a firmware update or the flash tool.
TEST(CalibrationBlockTest, TextThatHangsTheReaderHoldsNoCalibration)
{
    std::string why;
    EXPECT_FALSE(holdsCalibration(bytesOf("%YAML:1.0\n---\n  a: 1\n d-,-t: x\n L\n"), why));
    EXPECT_FALSE(why.empty());
}
