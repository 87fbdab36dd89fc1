/*
 * Checks getRotationMatrix and getTranslationMatrix against hand-written matrices. A quarter turn
 * about 'x', 'y' and 'z' must give the listed 3x3 rotation. The 4x4 transform must hold that
 * rotation in its top-left block and the translation in column 3. Axis codes such as 'q' or 'X'
 * must give empty matrices, and the translation is taken only as a 1x3 or 3x1 float or double.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "korvell_camera.h"

namespace {

// A quarter turn about each axis: where the other two unit axes go, written out.
struct QuarterTurn {
    int axis;
    // Row-major: rows[r][c] is row r, column c, and the test reads the table in place as a CV_32F
    // matrix.
    float rows[3][3];
};

const QuarterTurn kQuarterTurns[] = {
    {'x', {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}},
    {'y', {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}},
    {'z', {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}},
};

void expectNear(const cv::Mat& actual, const cv::Mat& expected)
{
    ASSERT_EQ(actual.type(), CV_32FC1);
    ASSERT_EQ(actual.size(), expected.size());
    // NORM_INF is the largest absolute entry difference, so each entry must lie within 1e-6; a
    // float cosine of π/2, about -4.4e-8 rather than 0, still passes.
    EXPECT_LT(cv::norm(actual, expected, cv::NORM_INF), 1e-6) << actual << "\nexpected\n" << expected;
}

}  // namespace

TEST(TransformMatrices, QuarterTurnAboutEachAxis)
{
    for (const QuarterTurn& turn : kQuarterTurns) {
        SCOPED_TRACE(std::string(1, static_cast<char>(turn.axis)));
        // The const_cast only satisfies the Mat constructor's non-const pointer; the matrix wraps
        // the table without copying and is only read.
        const cv::Mat expected(3, 3, CV_32F, const_cast<float*>(&turn.rows[0][0]));
        expectNear(getRotationMatrix(turn.axis, static_cast<float>(M_PI / 2)), expected);

        cv::Mat transform = cv::Mat::eye(4, 4, CV_32F);
        expected.copyTo(transform(cv::Rect(0, 0, 3, 3)));
        transform.at<float>(0, 3) = 1;
        transform.at<float>(1, 3) = -2;
        transform.at<float>(2, 3) = 0.5f;
        expectNear(getTranslationMatrix(turn.axis, static_cast<float>(M_PI / 2), (cv::Mat_<float>(1, 3) << 1, -2, 0.5f)),
                   transform);
    }
}

TEST(TransformMatrices, UnknownAxisGivesEmptyMatrices)
{
    // 'X' checks that case matters, and 'w' and '{' are the characters just before 'x' and just
    // after 'z'.
    for (int axis : {int{'q'}, int{'X'}, 0, int{'w'}, int{'{'}}) {
        EXPECT_TRUE(getRotationMatrix(axis, 0.3f).empty()) << axis;
        EXPECT_TRUE(getTranslationMatrix(axis, 0.3f, (cv::Mat_<float>(1, 3) << 1, 2, 3)).empty()) << axis;
    }
}

TEST(TransformMatrices, ZeroAngleWithoutTranslationIsTheIdentity)
{
    expectNear(getTranslationMatrix('z', 0, cv::Mat()), cv::Mat::eye(4, 4, CV_32F));
}

// The translation is taken as a row or a column of floats or doubles; any other shape or type
// gives no translation and is never read past its end.
TEST(TransformMatrices, TranslationShapesAndTypes)
{
    struct Case {
        const char* name;
        cv::Mat t;
        float column[3];
    };
    const Case cases[] = {
        {"1x3 float", (cv::Mat_<float>(1, 3) << 1, 2, 3), {1, 2, 3}},
        {"3x1 float", (cv::Mat_<float>(3, 1) << 1, 2, 3), {1, 2, 3}},
        {"1x3 double", (cv::Mat_<double>(1, 3) << 1, 2, 3), {1, 2, 3}},
        {"3x1 double", (cv::Mat_<double>(3, 1) << -4, 0.25, 9), {-4, 0.25f, 9}},
        {"1x2 float", (cv::Mat_<float>(1, 2) << 1, 2), {0, 0, 0}},
        {"1x1 double", (cv::Mat_<double>(1, 1) << 7), {0, 0, 0}},
        {"3x3 double", cv::Mat::ones(3, 3, CV_64F), {0, 0, 0}},
        {"1x3 int", (cv::Mat_<int>(1, 3) << 1, 2, 3), {0, 0, 0}},
        {"1x3 two channels", cv::Mat(1, 3, CV_32FC2, cv::Scalar(1, 2)), {0, 0, 0}},
        {"empty", cv::Mat(), {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // At angle 0 the rotation block is the identity, so only column 3 depends on c.t.
        const cv::Mat transform = getTranslationMatrix('x', 0, c.t);
        ASSERT_EQ(transform.size(), cv::Size(4, 4));
        for (int k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(transform.at<float>(k, 3), c.column[k]) << "row " << k;
        EXPECT_FLOAT_EQ(transform.at<float>(3, 3), 1.0f);
    }
}
