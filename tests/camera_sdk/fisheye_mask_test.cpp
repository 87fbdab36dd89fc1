// The fisheye masks: which pixels of both images stay and which turn black.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "omnidir_rectify.h"

namespace {

const cv::Vec3b kWhite(255, 255, 255);
const cv::Vec3b kBlack(0, 0, 0);

// Images start all white, so every pixel the mask blacks stands out.
cv::Mat whiteImage(cv::Size size) { return cv::Mat(size, CV_8UC3, cv::Scalar::all(255)); }

// The columns of a row that stay as they were: [first, last], or none when first > last.
struct KeptSpan {
    int first;
    int last;
};

// The span starts as first = cols and last = -1, so a row with no white pixel reports first >
// last.
KeptSpan keptSpan(const cv::Mat& image, int row)
{
    KeptSpan span = {image.cols, -1};
    for (int j = 0; j < image.cols; ++j) {
        if (image.at<cv::Vec3b>(row, j) == kWhite) {
            span.first = std::min(span.first, j);
            span.last = std::max(span.last, j);
        }
    }
    return span;
}

// True when the row is white exactly on [first, last] and black everywhere else.
::testing::AssertionResult rowIs(const cv::Mat& image, int row, int first, int last)
{
    // Any pixel that differs from the expected colour fails at once, naming its row, its column
    // and its value.
    for (int j = 0; j < image.cols; ++j) {
        const cv::Vec3b expected = (j >= first && j <= last) ? kWhite : kBlack;
        if (image.at<cv::Vec3b>(row, j) != expected) {
            return ::testing::AssertionFailure() << "row " << row << " column " << j << " is "
                                                 << image.at<cv::Vec3b>(row, j);
        }
    }
    return ::testing::AssertionSuccess();
}

struct CircleRow {
    const char* name;
    cv::Size size;
    int radius;
    int row;
    int first;  // kept span; first > last means the row is black
    int last;
};

// Gives gtest the case name to print in place of raw bytes.
void PrintTo(const CircleRow& row, std::ostream* os) { *os << row.name; }

class CircleMaskTest : public ::testing::TestWithParam<CircleRow> {};

TEST_P(CircleMaskTest, KeepsExactlyTheColumnsInsideTheCircleInBothImages)
{
    const CircleRow& expected = GetParam();
    cv::Mat first = whiteImage(expected.size), second = whiteImage(expected.size);
    EXPECT_EQ(convertRawFisheyeImage(expected.radius, first, second), 0);
    EXPECT_TRUE(rowIs(first, expected.row, expected.first, expected.last));
    EXPECT_TRUE(rowIs(second, expected.row, expected.first, expected.last));
}

// The centre is column cols / 2 and row rows / 2. For the bottom row, dy = 400 - 799 = -399 and
// sqrt(464^2 - 399^2) truncates to 236, which keeps columns 228 to 700. For the circle of radius
// 300, row 100 has dy = 300 and e = 0, so it keeps column 464 alone.
INSTANTIATE_TEST_SUITE_P(
    Rows, CircleMaskTest,
    ::testing::Values(
        // e = 464 on the centre row: columns 0 to 928, clipped to the image.
        CircleRow{"CentreRowOfFullFrameIsWhole", cv::Size(928, 800), 464, 400, 0, 927},
        // e = truncated sqrt(464^2 - 400^2) = 235, centred on column 464.
        CircleRow{"TopRowOfFullFrameKeeps471", cv::Size(928, 800), 464, 0, 229, 699},
        CircleRow{"BottomRowOfFullFrame", cv::Size(928, 800), 464, 799, 228, 700},
        CircleRow{"TopRowOfHalfFrame", cv::Size(464, 400), 232, 0, 115, 349},
        CircleRow{"CentreRowOfHalfFrameIsWhole", cv::Size(464, 400), 232, 200, 0, 463},
        // Rows farther from the centre than the radius miss the circle altogether.
        CircleRow{"RowOutsideSmallCircleIsBlack", cv::Size(928, 800), 300, 0, 1, 0},
        CircleRow{"RowJustOutsideIsBlack", cv::Size(928, 800), 300, 99, 1, 0},
        CircleRow{"RowOnTheCircleKeepsTheCentre", cv::Size(928, 800), 300, 100, 464, 464},
        CircleRow{"NegativeRadiusBlacksEverything", cv::Size(928, 800), -5, 400, 1, 0},
        CircleRow{"HugeRadiusKeepsEverything", cv::Size(928, 800), 2000000000, 0, 0, 927}),
    [](const ::testing::TestParamInfo<CircleRow>& info) { return info.param.name; });

TEST(CircleMaskTest, EveryRowFollowsTheTruncatedSingleSquareRoot)
{
    cv::Mat first = whiteImage(cv::Size(464, 400)), second = whiteImage(cv::Size(464, 400));
    convertRawFisheyeImage(232, first, second);
    for (int i = 0; i < first.rows; ++i) {
        const int dy = 200 - i;
        // The root is taken in float and then truncated, which is the rule the test's name states.
        const int e = static_cast<int>(std::sqrt(static_cast<float>(232 * 232 - dy * dy)));
        ASSERT_TRUE(rowIs(first, i, std::max(0, 232 - e), std::min(463, 232 + e)));
    }
    // A zero infinity norm means the two masked images are identical.
    EXPECT_EQ(cv::norm(first, second, cv::NORM_INF), 0);
}

// The second image differs in size from the first, so it must stay all white while the first is
// still masked.
TEST(CircleMaskTest, LeavesASecondImageOfAnotherSizeUntouched)
{
    cv::Mat first = whiteImage(cv::Size(464, 400)), second = whiteImage(cv::Size(232, 200));
    EXPECT_EQ(convertRawFisheyeImage(232, first, second), 0);
    EXPECT_TRUE(rowIs(first, 0, 115, 349));
    EXPECT_EQ(cv::countNonZero(second.reshape(1) != 255), 0);
}

TEST(CircleMaskTest, LeavesImagesThatAreNotThreeByteColourUntouched)
{
    cv::Mat grey(cv::Size(464, 400), CV_8UC1, cv::Scalar(255));
    cv::Mat colour = whiteImage(cv::Size(464, 400));
    EXPECT_EQ(convertRawFisheyeImage(232, grey, colour), 0);
    EXPECT_EQ(cv::countNonZero(grey != 255), 0);
    EXPECT_TRUE(rowIs(colour, 0, 115, 349));

    // With an empty first image, the 4 x 4 second image must stay white and the call must still
    // return 0.
    cv::Mat empty;
    cv::Mat other = whiteImage(cv::Size(4, 4));
    EXPECT_EQ(convertRawFisheyeImage(232, empty, other), 0);
    EXPECT_EQ(cv::countNonZero(other.reshape(1) != 255), 0);
}

// With no offsets the ellipse is centred at (232, 200) with semi-axes 232 and 200. A pixel turns
// black only when the normalised sum exceeds 1, so pixels on the boundary stay white.
TEST(EllipseMaskTest, ZeroOffsetsKeepTheInscribedEllipse)
{
    const cv::Size size(464, 400);
    cv::Mat first = whiteImage(size), second = whiteImage(size);
    EXPECT_EQ(convertRawFisheyeImage(first, second, 0, 0, 0, 0), 0);
    for (int i = 0; i < size.height; ++i) {
        for (int j = 0; j < size.width; ++j) {
            const double u = (j - 232.0) / 232.0, v = (i - 200.0) / 200.0;
            const cv::Vec3b expected = u * u + v * v > 1 ? kBlack : kWhite;
            ASSERT_EQ(first.at<cv::Vec3b>(i, j), expected) << "row " << i << " column " << j;
            ASSERT_EQ(second.at<cv::Vec3b>(i, j), expected) << "row " << i << " column " << j;
        }
    }
}

TEST(EllipseMaskTest, OffsetsMoveAndEnlargeTheEllipse)
{
    const cv::Size size(200, 100);
    cv::Mat first = whiteImage(size), second = whiteImage(size);
    // Centre (110, 45), semi-axes 90 across and 60 down.
    convertRawFisheyeImage(first, second, 10, -10, 10, -5);
    const KeptSpan centreRow = keptSpan(first, 45);
    // The centre row spans 110 - 90 = 20 to 200, and the right end is clipped to the last column,
    // 199.
    EXPECT_EQ(centreRow.first, 20);
    EXPECT_EQ(centreRow.last, 199);
    EXPECT_EQ(first.at<cv::Vec3b>(0, 110), kWhite);   // 45 rows up, inside the 60-row semi-axis
    EXPECT_EQ(first.at<cv::Vec3b>(45, 19), kBlack);
}

TEST(EllipseMaskTest, EllipseWithoutExtentBlacksEverything)
{
    const cv::Size size(64, 48);
    // b = -32 leaves a horizontal semi-axis of 0; a = -30 a vertical one of -6.
    const float shrink[][2] = {{0, -32}, {-30, 0}, {-30, -40}};
    for (const auto& ab : shrink) {
        cv::Mat first = whiteImage(size), second = whiteImage(size);
        EXPECT_EQ(convertRawFisheyeImage(first, second, ab[0], ab[1], 0, 0), 0);
        EXPECT_EQ(cv::countNonZero(first.reshape(1)), 0) << "a " << ab[0] << " b " << ab[1];
        EXPECT_EQ(cv::countNonZero(second.reshape(1)), 0) << "a " << ab[0] << " b " << ab[1];
    }
}

}  // namespace
