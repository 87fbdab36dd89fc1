// The calibration file and the calibration vectors: what is kept, what is refused and what
// a refused input leaves behind (the calibration that was in use).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "exposed_camera.h"
#include "output_capture.h"
#include "random_calibration.h"
#include "temp_dir.h"

namespace {

// These are compared verbatim with what setCalibParams prints on the standard output around each
// error message.
const std::string kErrorStart = "\033[1m\033[31m[StereoCamera][ERROR] ";
const std::string kErrorEnd = "\033[0m";

// The calibration keys of the file in the order the writer stores them, with the member each fills.
struct MatrixKey {
    const char* key;
    // A member pointer lets this one table drive the copying, comparing and writing of all nine
    // matrices.
    cv::Mat ExposedCamera::*member;
};

// goodEntries appends the matrices in this order after the two numbers, so entries[k + 2] pairs
// with kMatrixKeys[k], and CalibrationSnapshot's matrices line up by index.
const MatrixKey kMatrixKeys[] = {
    {"LeftXi", &ExposedCamera::m_leftXi},
    {"LeftIntrinsicMatrix", &ExposedCamera::m_leftIntrinsic},
    {"LeftDistortionCoefficients", &ExposedCamera::m_leftDistortion},
    {"LeftRotation", &ExposedCamera::m_leftRotation},
    {"RightXi", &ExposedCamera::m_rightXi},
    {"RightIntrinsicMatrix", &ExposedCamera::m_rightIntrinsic},
    {"RightDistortionCoefficients", &ExposedCamera::m_rightDistortion},
    {"RightRotation", &ExposedCamera::m_rightRotation},
    {"Translation", &ExposedCamera::m_translation},
};

bool sameMatrix(const cv::Mat& a, const cv::Mat& b)
{
    // NORM_INF of the difference is its largest absolute element, so 0 means every element is
    // equal. Two empty matrices match on size and type alone, because norm is never called for
    // them.
    return a.size() == b.size() && a.type() == b.type() && (a.empty() || cv::norm(a, b, cv::NORM_INF) == 0);
}

// Installs a full calibration drawn from the generator, with the given numbers.
void installCalibration(ExposedCamera& camera, cv::RNG& rng, int serialNumber, int posNumber)
{
    // Each draw advances rng, so what a camera gets depends on the draws made before it; the
    // fixture's fixed seed makes every run the same.
    const FisheyeCalibration left = randomCalibration(rng);
    const FisheyeCalibration right = randomCalibration(rng);
    camera.m_leftXi = (cv::Mat_<double>(1, 1) << left.xi);
    camera.m_leftIntrinsic = left.K;
    camera.m_leftDistortion = left.D;
    camera.m_leftRotation = left.R;
    camera.m_rightXi = (cv::Mat_<double>(1, 1) << right.xi);
    camera.m_rightIntrinsic = right.K;
    camera.m_rightDistortion = right.D;
    camera.m_rightRotation = right.R;
    camera.m_translation = (cv::Mat_<double>(3, 1) << -60.25, 0.5, 1.125);
    camera.m_serialNumber = serialNumber;
    camera.m_posNumber = posNumber;
}

// Deep copies of a camera's calibration, to prove later that nothing changed.
struct CalibrationSnapshot {
    explicit CalibrationSnapshot(const ExposedCamera& camera)
        : serialNumber(camera.m_serialNumber), posNumber(camera.m_posNumber)
    {
        // Clones are taken so that later changes to the camera's matrices, whose data cv::Mat
        // copies would otherwise share, do not show in the snapshot.
        for (const MatrixKey& key : kMatrixKeys) matrices.push_back((camera.*key.member).clone());
    }

    ::testing::AssertionResult matches(const ExposedCamera& camera) const
    {
        for (size_t k = 0; k < matrices.size(); ++k) {
            if (!sameMatrix(matrices[k], camera.*kMatrixKeys[k].member)) {
                return ::testing::AssertionFailure() << kMatrixKeys[k].key << " changed";
            }
        }
        if (camera.m_serialNumber != serialNumber) return ::testing::AssertionFailure() << "serial number changed";
        if (camera.m_posNumber != posNumber) return ::testing::AssertionFailure() << "position number changed";
        return ::testing::AssertionSuccess();
    }

    std::vector<cv::Mat> matrices;
    int serialNumber;
    int posNumber;
};

class CalibParamsTest : public ::testing::Test {
protected:
    // The fixture camera starts with serial number 20230417 and position number 2, which the tests
    // check are kept, or replaced, after a load.
    CalibParamsTest() : rng(0xca11b), camera(0) { installCalibration(camera, rng, 20230417, 2); }

    // A calibration file with the given values, written the way OpenCV stores matrices.
    std::string writeFile(const std::vector<std::pair<std::string, cv::Mat>>& entries) const
    {
        // Every call uses the same path, so each writeFile replaces the file written before it.
        const std::string path = dir.file("calib.yaml");
        cv::FileStorage fs(path, cv::FileStorage::WRITE);
        for (const auto& entry : entries) fs << entry.first << entry.second;
        fs.release();
        return path;
    }

    // Every key of a good file for another camera, in the writer's order.
    std::vector<std::pair<std::string, cv::Mat>> goodEntries()
    {
        // The other camera draws from the same rng after the fixture's, so its matrices differ
        // from the fixture camera's.
        ExposedCamera other(1);
        installCalibration(other, rng, 777, 5);
        std::vector<std::pair<std::string, cv::Mat>> entries = {
            {"SerialNumber", (cv::Mat_<double>(1, 1) << 777.9)}, {"PositonNumber", (cv::Mat_<double>(1, 1) << 5.2)}};
        for (const MatrixKey& key : kMatrixKeys) entries.emplace_back(key.key, other.*key.member);
        return entries;
    }

    struct Outcome {
        bool result;
        std::string out;
        std::string err;
    };

    Outcome load(const std::string& path)
    {
        OutputCapture capture;
        const bool result = camera.loadCalibParams(path);
        // The capture is finished before its text is read, so that what the call printed is
        // included.
        capture.finish();
        return {result, capture.out(), capture.err()};
    }

    Outcome set(const std::vector<cv::Mat>& params, bool right)
    {
        OutputCapture capture;
        const bool result = camera.setCalibParams(params, right);
        capture.finish();
        return {result, capture.out(), capture.err()};
    }

    TempDir dir;
    cv::RNG rng;
    ExposedCamera camera;
};

TEST_F(CalibParamsTest, SavedFileReadsBackEveryMatrixAndBothNumbers)
{
    // The rectified size is set here so the file holds it, and fresh then shows that loading does
    // not take it back.
    camera.m_rectFrameSize = cv::Size(464, 400);
    const std::string path = dir.file("saved.yaml");
    ASSERT_TRUE(camera.saveCalibParams(path));

    ExposedCamera fresh(1);
    fresh.m_rectFrameSize = cv::Size(232, 200);
    OutputCapture capture;
    ASSERT_TRUE(fresh.loadCalibParams(path));
    capture.finish();
    EXPECT_EQ(capture.out(), "");
    EXPECT_EQ(capture.err(), "");
    for (const MatrixKey& key : kMatrixKeys) {
        EXPECT_TRUE(sameMatrix(fresh.*key.member, camera.*key.member)) << key.key;
    }
    EXPECT_EQ(fresh.m_serialNumber, 20230417);
    EXPECT_EQ(fresh.m_posNumber, 2);
    // The rectified size written into the file is for people reading it; loading ignores it.
    EXPECT_EQ(fresh.m_rectFrameSize, cv::Size(232, 200));
}

TEST_F(CalibParamsTest, SavedFileHoldsTheKeysInTheirOrder)
{
    camera.m_rectFrameSize = cv::Size(464, 400);
    const std::string path = dir.file("saved.yaml");
    ASSERT_TRUE(camera.saveCalibParams(path));

    cv::FileStorage fs(path, cv::FileStorage::READ);
    const cv::FileNode root = fs.root();
    // keys() lists the nodes in file order, so this checks the writer's order and not just that
    // the keys are there.
    const std::vector<std::string> keys = root.keys();
    const std::vector<std::string> expected = {"SerialNumber",
                                               "PositonNumber",
                                               "RectifyFrameSize",
                                               "LeftXi",
                                               "LeftIntrinsicMatrix",
                                               "LeftDistortionCoefficients",
                                               "LeftRotation",
                                               "RightXi",
                                               "RightIntrinsicMatrix",
                                               "RightDistortionCoefficients",
                                               "RightRotation",
                                               "Translation",
                                               "Reserved"};
    EXPECT_EQ(keys, expected);

    cv::Mat rectifySize, reserved, serial;
    fs["RectifyFrameSize"] >> rectifySize;
    fs["Reserved"] >> reserved;
    fs["SerialNumber"] >> serial;
    // The rectified size is written as a 1x2 matrix of doubles, width then height.
    EXPECT_TRUE(sameMatrix(rectifySize, (cv::Mat_<double>(1, 2) << 464, 400)));
    EXPECT_TRUE(sameMatrix(reserved, cv::Mat::eye(3, 3, CV_64F)));
    EXPECT_TRUE(sameMatrix(serial, (cv::Mat_<double>(1, 1) << 20230417)));
}

TEST_F(CalibParamsTest, GoodFileReplacesTheCalibrationAndTruncatesTheNumbers)
{
    const auto entries = goodEntries();
    const Outcome outcome = load(writeFile(entries));
    EXPECT_TRUE(outcome.result);
    EXPECT_EQ(outcome.err, "");
    // The nine matrices sit after the serial and position numbers, hence k + 2.
    for (size_t k = 0; k < 9; ++k) {
        EXPECT_TRUE(sameMatrix(camera.*kMatrixKeys[k].member, entries[k + 2].second)) << kMatrixKeys[k].key;
    }
    EXPECT_EQ(camera.m_serialNumber, 777);
    EXPECT_EQ(camera.m_posNumber, 5);
}

// The parameter indexes goodEntries: 0 and 1 are the two numbers, and 2 to 10 are the nine
// matrices.
class CalibFileMissingKeyTest : public CalibParamsTest, public ::testing::WithParamInterface<int> {};

// Without one value the file fails silently, and the calibration becomes what the file holds:
// the absent matrix empty (so no tables are built from an older calibration), the others the
// file's, the serial and position numbers as they were.
TEST_P(CalibFileMissingKeyTest, FailsSilentlyAndTakesWhatTheFileHolds)
{
    const auto complete = goodEntries();
    auto entries = complete;
    // The key's name is taken before the erase removes it.
    const std::string missing = entries[GetParam()].first;
    SCOPED_TRACE("without " + missing);
    entries.erase(entries.begin() + GetParam());
    const Outcome outcome = load(writeFile(entries));
    EXPECT_FALSE(outcome.result);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "");
    for (size_t k = 0; k < 9; ++k) {
        const cv::Mat& member = camera.*kMatrixKeys[k].member;
        if (missing == kMatrixKeys[k].key) {
            EXPECT_TRUE(member.empty()) << kMatrixKeys[k].key;
        } else {
            EXPECT_TRUE(sameMatrix(member, complete[k + 2].second)) << kMatrixKeys[k].key;
        }
    }
    // The numbers keep the fixture's values whichever key is missing, including when it is one of
    // the numbers.
    EXPECT_EQ(camera.m_serialNumber, 20230417);
    EXPECT_EQ(camera.m_posNumber, 2);
}

// Range(0, 11) covers all eleven entries, one test for each key.
INSTANTIATE_TEST_SUITE_P(EachKey, CalibFileMissingKeyTest, ::testing::Range(0, 11));

TEST_F(CalibParamsTest, WithoutTranslationNoTablesAreBuilt)
{
    auto entries = goodEntries();
    entries.pop_back();  // Translation, the last key
    EXPECT_FALSE(load(writeFile(entries)).result);
    EXPECT_TRUE(camera.m_translation.empty());
    camera.m_log->setLogLevel(-1);
    camera.setRawFrameSize(cv::Size(1856, 800));
    camera.setRectFrameSize(cv::Size(464, 400));
    // Capture starts even without a translation, but the remap tables stay empty.
    ASSERT_TRUE(camera.startCapture(false, false));
    camera.stopCapture();
    EXPECT_TRUE(camera.m_longlatMap[0][0].empty());
    EXPECT_TRUE(camera.m_perspMap[0][0].empty());
}

TEST_F(CalibParamsTest, MissingFileFailsSilentlyAndEmptiesTheCalibration)
{
    const Outcome outcome = load(dir.file("absent.yaml"));
    EXPECT_FALSE(outcome.result);
    EXPECT_EQ(outcome.err, "");
    // A file that cannot be opened leaves every matrix empty while both numbers are kept.
    for (const MatrixKey& key : kMatrixKeys) EXPECT_TRUE((camera.*key.member).empty()) << key.key;
    EXPECT_EQ(camera.m_serialNumber, 20230417);
    EXPECT_EQ(camera.m_posNumber, 2);
}

TEST_F(CalibParamsTest, UnreadableFileIsReportedAndKeepsTheCalibrationInUse)
{
    const CalibrationSnapshot before(camera);
    // The matrix is cut off inside its rows, so the parser fails before any value is read.
    const std::string path = dir.write("broken.yaml", "%YAML:1.0\n---\nLeftXi: !!opencv-matrix\n  rows: [[[\n");
    const Outcome outcome = load(path);
    EXPECT_FALSE(outcome.result);
    // The parse error names the file, line and column, and a second line follows on the standard
    // error.
    EXPECT_EQ(outcome.err, "Calibration file " + path +
                               ", line 5, column 1: is not YAML: did not find expected node content!\n"
                               "Read A NULL File, Camera CalibParams not loaded!\n");
    EXPECT_TRUE(before.matches(camera));
}

TEST_F(CalibParamsTest, MatrixDeclaringMoreElementsThanItHoldsIsRefused)
{
    const CalibrationSnapshot before(camera);
    // OpenCV allocates the declared 1 x 100000000 doubles before it finds one number.
    const std::string path = dir.write("huge.yaml", "%YAML:1.0\n---\nLeftXi: !!opencv-matrix\n   rows: 1\n"
                                                    "   cols: 100000000\n   dt: d\n   data: [ 1.5 ]\n");
    const Outcome outcome = load(path);
    EXPECT_FALSE(outcome.result);
    EXPECT_EQ(outcome.err, "Calibration file " + path +
                               ", line 7, column 10: LeftXi has 1 number in data where its shape holds 100000000!\n"
                               "Read A NULL File, Camera CalibParams not loaded!\n");
    EXPECT_TRUE(before.matches(camera));
}

struct BadValue {
    const char* name;
    const char* key;
    cv::Mat value;
    // expected is the text that follows "must be " in the message.
    const char* expected;  // what the message says the value must be
};

// Lets gtest show a parameter by its name instead of by its bytes.
void PrintTo(const BadValue& bad, std::ostream* os) { *os << bad.name; }

cv::Mat withElement(cv::Mat m, int row, int col, double value)
{
    // m shares data with the matrix it was given, so it is cloned first and the caller's matrix
    // stays unchanged.
    m = m.clone();
    m.at<double>(row, col) = value;
    return m;
}

const char* const kMatrix3x3 = "a 3x3 matrix of finite numbers";
const char* const kNumberRange = "a finite number within the range of int";

class CalibFileBadValueTest : public CalibParamsTest, public ::testing::WithParamInterface<BadValue> {};

TEST_P(CalibFileBadValueTest, IsRefusedWithItsNameAndKeepsTheCalibrationInUse)
{
    const BadValue& bad = GetParam();
    auto entries = goodEntries();
    for (auto& entry : entries) {
        // Only the matching key's value is replaced, and the file keeps the writer's order.
        if (entry.first == bad.key) entry.second = bad.value;
    }
    const std::string path = writeFile(entries);
    // The value's place: after "KEY: " on the key's line of the file.
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The leading newline makes the match start at the beginning of a line, and + 1 steps past
    // that newline to the key's first character.
    const size_t keyAt = text.find(std::string("\n") + bad.key + ": ") + 1;
    const size_t line = static_cast<size_t>(std::count(text.begin(), text.begin() + static_cast<long>(keyAt), '\n')) + 1;
    const CalibrationSnapshot before(camera);
    const Outcome outcome = load(path);
    EXPECT_FALSE(outcome.result);
    // The value starts after the key, the colon and a space, so for "RightXi" (7 characters) the
    // column is 10.
    EXPECT_EQ(outcome.err, "Calibration file " + path + ", line " + std::to_string(line) + ", column " +
                               std::to_string(std::string(bad.key).size() + 3) + ": " + bad.key + " must be " +
                               bad.expected + "!\n");
    EXPECT_TRUE(before.matches(camera));
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Each test is named after its case's name field.
INSTANTIATE_TEST_SUITE_P(
    Values, CalibFileBadValueTest,
    ::testing::Values(
        BadValue{"IntrinsicTwoByThree", "LeftIntrinsicMatrix", cv::Mat::eye(2, 3, CV_64F), kMatrix3x3},
        BadValue{"IntrinsicWithNaN", "LeftIntrinsicMatrix", withElement(cv::Mat::eye(3, 3, CV_64F), 0, 2, kNaN),
                 kMatrix3x3},
        BadValue{"DistortionFiveTerms", "LeftDistortionCoefficients", cv::Mat::zeros(1, 5, CV_64F),
                 "a 1x4 matrix of finite numbers"},
        BadValue{"XiInfinite", "RightXi", (cv::Mat_<double>(1, 1) << kInf), "a 1x1 matrix of finite numbers"},
        BadValue{"XiTwoValues", "LeftXi", (cv::Mat_<double>(1, 2) << 1, 1), "a 1x1 matrix of finite numbers"},
        BadValue{"RotationThreeChannels", "RightRotation", cv::Mat(3, 3, CV_64FC3, cv::Scalar::all(0)), kMatrix3x3},
        BadValue{"SerialNumberNaN", "SerialNumber", (cv::Mat_<double>(1, 1) << kNaN), kNumberRange},
        BadValue{"SerialNumberBeyondInt", "SerialNumber", (cv::Mat_<double>(1, 1) << 4e9), kNumberRange},
        BadValue{"PositionNumberBelowInt", "PositonNumber", (cv::Mat_<double>(1, 1) << -3e9), kNumberRange}),
    [](const ::testing::TestParamInfo<BadValue>& info) { return info.param.name; });

// Calibration written by other tools may hold other numeric types, a distortion column or a
// row translation: each is taken as doubles in the shape the rectification uses.
TEST_F(CalibParamsTest, NumericMatricesOfOtherTypesAndShapesAreTaken)
{
    const struct {
        const char* proves;
        const char* key;
        cv::Mat stored;
        cv::Mat ExposedCamera::*member;
        cv::Mat taken;
    } cases[] = {
        {"floats", "RightIntrinsicMatrix", (cv::Mat_<float>(3, 3) << 200, 0, 230.5f, 0, 201, 199.25f, 0, 0, 1),
         &ExposedCamera::m_rightIntrinsic, (cv::Mat_<double>(3, 3) << 200, 0, 230.5, 0, 201, 199.25, 0, 0, 1)},
        {"a distortion column", "RightDistortionCoefficients", (cv::Mat_<double>(4, 1) << 0.5, -0.25, 0.125, 2),
         &ExposedCamera::m_rightDistortion, (cv::Mat_<double>(1, 4) << 0.5, -0.25, 0.125, 2)},
        {"integers", "LeftRotation", (cv::Mat_<int>(3, 3) << 1, 0, 0, 0, -1, 0, 0, 0, -1),
         &ExposedCamera::m_leftRotation, (cv::Mat_<double>(3, 3) << 1, 0, 0, 0, -1, 0, 0, 0, -1)},
        {"a translation row", "Translation", (cv::Mat_<double>(1, 3) << 61.5, -0.25, 0.75),
         &ExposedCamera::m_translation, (cv::Mat_<double>(3, 1) << 61.5, -0.25, 0.75)},
    };
    // The same camera takes every case, and each good load replaces its whole calibration.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.proves);
        auto entries = goodEntries();
        for (auto& entry : entries) {
            if (entry.first == c.key) entry.second = c.stored;
        }
        const Outcome outcome = load(writeFile(entries));
        EXPECT_TRUE(outcome.result);
        EXPECT_EQ(outcome.err, "");
        EXPECT_TRUE(sameMatrix(camera.*c.member, c.taken));
    }

    auto entries = goodEntries();
    for (auto& entry : entries) {
        // An integer 1x1 matrix is taken for a number just as a double one is.
        if (entry.first == "PositonNumber") entry.second = (cv::Mat_<int>(1, 1) << 3);
    }
    EXPECT_TRUE(load(writeFile(entries)).result);
    EXPECT_EQ(camera.getPosNumber(), 3) << "a position number stored as an integer";

    // The same through the vector a program hands over.
    std::vector<cv::Mat> params = {(cv::Mat_<float>(3, 3) << 200, 0, 230.5f, 0, 201, 199.25f, 0, 0, 1),
                                   (cv::Mat_<double>(1, 4) << 0.5, -0.25, 0.125, 2), (cv::Mat_<float>(1, 1) << 1.5f),
                                   cv::Mat::eye(3, 3, CV_32S), (cv::Mat_<double>(1, 3) << 61.5, -0.25, 0.75)};
    ASSERT_TRUE(camera.setCalibParams(params, true));
    EXPECT_TRUE(sameMatrix(camera.m_rightIntrinsic, cases[0].taken));
    EXPECT_TRUE(sameMatrix(camera.m_rightXi, (cv::Mat_<double>(1, 1) << 1.5)));
    EXPECT_TRUE(sameMatrix(camera.m_rightRotation, cv::Mat::eye(3, 3, CV_64F)));
    EXPECT_TRUE(sameMatrix(camera.m_translation, cases[3].taken));
}

std::vector<cv::Mat> cameraVector(cv::RNG& rng)
{
    const FisheyeCalibration calibration = randomCalibration(rng);
    // The order K, D, xi, R, translation gives the entry indices 0 to 4 that the error messages
    // name.
    return {calibration.K.clone(), calibration.D.clone(), (cv::Mat_<double>(1, 1) << calibration.xi),
            calibration.R.clone(), (cv::Mat_<double>(3, 1) << 61.5, -0.25, 0.75)};
}

TEST_F(CalibParamsTest, SetInstallsDeepCopiesForTheChosenCamera)
{
    for (const bool right : {false, true}) {
        SCOPED_TRACE(right ? "right" : "left");
        std::vector<cv::Mat> params = cameraVector(rng);
        const std::vector<cv::Mat> expected = {params[0].clone(), params[1].clone(), params[2].clone(),
                                               params[3].clone(), params[4].clone()};
        // The other camera's intrinsic matrix is saved so the test can show it is left unchanged.
        const cv::Mat otherK = (right ? camera.m_leftIntrinsic : camera.m_rightIntrinsic).clone();
        const Outcome outcome = set(params, right);
        ASSERT_TRUE(outcome.result);
        EXPECT_EQ(outcome.out, "");
        // The caller's matrices are overwritten after the call; the checks below still find the
        // old values, so the camera holds copies of its own.
        for (cv::Mat& param : params) param.setTo(cv::Scalar::all(7));

        EXPECT_TRUE(sameMatrix(right ? camera.m_rightIntrinsic : camera.m_leftIntrinsic, expected[0]));
        EXPECT_TRUE(sameMatrix(right ? camera.m_rightDistortion : camera.m_leftDistortion, expected[1]));
        EXPECT_TRUE(sameMatrix(right ? camera.m_rightXi : camera.m_leftXi, expected[2]));
        EXPECT_TRUE(sameMatrix(right ? camera.m_rightRotation : camera.m_leftRotation, expected[3]));
        // The translation is shared by both cameras, so it is replaced whichever side is set.
        EXPECT_TRUE(sameMatrix(camera.m_translation, expected[4]));
        EXPECT_TRUE(sameMatrix(right ? camera.m_leftIntrinsic : camera.m_rightIntrinsic, otherK));
    }
}

TEST_F(CalibParamsTest, SetWithFourEntriesIsRefusedAndChangesNothing)
{
    std::vector<cv::Mat> params = cameraVector(rng);
    // Dropping the translation leaves four entries.
    params.pop_back();
    const CalibrationSnapshot before(camera);
    const Outcome outcome = set(params, false);
    EXPECT_FALSE(outcome.result);
    // This error goes to the standard output between kErrorStart and kErrorEnd.
    EXPECT_EQ(outcome.out, kErrorStart + "Invalid params format!\n" + kErrorEnd);
    EXPECT_TRUE(before.matches(camera));
}

struct BadEntry {
    const char* name;
    int index;
    cv::Mat value;
    const char* message;
};

void PrintTo(const BadEntry& bad, std::ostream* os) { *os << bad.name; }

class CalibVectorBadEntryTest : public CalibParamsTest, public ::testing::WithParamInterface<BadEntry> {};

TEST_P(CalibVectorBadEntryTest, IsRefusedWithItsIndexAndChangesNothing)
{
    const BadEntry& bad = GetParam();
    std::vector<cv::Mat> params = cameraVector(rng);
    params[bad.index] = bad.value;
    const CalibrationSnapshot before(camera);
    const Outcome outcome = set(params, true);
    EXPECT_FALSE(outcome.result);
    EXPECT_EQ(outcome.out, kErrorStart + bad.message + kErrorEnd);
    EXPECT_TRUE(before.matches(camera));
}

INSTANTIATE_TEST_SUITE_P(
    Entries, CalibVectorBadEntryTest,
    ::testing::Values(
        BadEntry{"EmptyK", 0, cv::Mat(),
                 "Invalid params format: entry 0 (K) must be a 3x3 matrix of finite numbers!\n"},
        BadEntry{"DFiveTerms", 1, cv::Mat::zeros(1, 5, CV_64F),
                 "Invalid params format: entry 1 (D) must be a 1x4 matrix of finite numbers!\n"},
        BadEntry{"XiNaN", 2, (cv::Mat_<double>(1, 1) << kNaN),
                 "Invalid params format: entry 2 (xi) must be a 1x1 matrix of finite numbers!\n"},
        BadEntry{"RTwoByTwo", 3, cv::Mat::eye(2, 2, CV_64F),
                 "Invalid params format: entry 3 (R) must be a 3x3 matrix of finite numbers!\n"}),
    [](const ::testing::TestParamInfo<BadEntry>& info) { return info.param.name; });

// getCalibParams appends six headers after whatever the vector already holds, and these share the
// camera's data instead of copying it.
TEST_F(CalibParamsTest, GetAppendsSixMatricesThatShareTheCameraData)
{
    camera.m_rectCameraMatrix = (cv::Mat_<double>(3, 3) << 232, 0, 231.5, 0, 232, 199.5, 0, 0, 1);
    for (const bool right : {false, true}) {
        SCOPED_TRACE(right ? "right" : "left");
        // The two placeholders show that existing entries are kept and the new ones follow at 2 to
        // 7.
        std::vector<cv::Mat> params = {cv::Mat::eye(2, 2, CV_8U), cv::Mat::zeros(1, 1, CV_8U)};
        ASSERT_TRUE(camera.getCalibParams(params, right));
        ASSERT_EQ(params.size(), 8u);
        EXPECT_EQ(params[2].data, (right ? camera.m_rightIntrinsic : camera.m_leftIntrinsic).data);
        EXPECT_EQ(params[3].data, (right ? camera.m_rightDistortion : camera.m_leftDistortion).data);
        EXPECT_EQ(params[4].data, (right ? camera.m_rightXi : camera.m_leftXi).data);
        EXPECT_EQ(params[5].data, (right ? camera.m_rightRotation : camera.m_leftRotation).data);
        EXPECT_EQ(params[6].data, camera.m_translation.data);
        // The sixth appended entry is the rectified camera matrix set above.
        EXPECT_EQ(params[7].data, camera.m_rectCameraMatrix.data);
    }

    // Adjusting a received matrix adjusts the camera's calibration.
    std::vector<cv::Mat> params;
    // Starting from an empty vector, index 2 is xi: K and D come before it.
    camera.getCalibParams(params, false);
    params[2].at<double>(0, 0) = 1.75;
    EXPECT_EQ(camera.m_leftXi.at<double>(0, 0), 1.75);
}

}  // namespace
