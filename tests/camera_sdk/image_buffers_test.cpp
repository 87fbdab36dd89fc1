// The buffers behind the images the camera hands out: a buffer is written again only while
// one image alone holds it; the rectification tables in the form the remaps use give
// exactly cv::remap's samples with the float tables; the capture pass splits and masks in
// one go.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "capture_pass.h"
#include "exposed_camera.h"
#include "frame_patterns.h"
#include "recycled_images.h"
#include "rectify_table.h"
#include "stereo_rig.h"

namespace {

cv::Mat noise(cv::Size size, int type, int seed)
{
    cv::Mat image(size, type);
    cv::RNG rng(seed);
    rng.fill(image, cv::RNG::UNIFORM, 0, 256);
    return image;
}

TEST(OwnBufferTest, CopiesInPlaceOnlyIntoABufferNobodyElseHolds)
{
    const cv::Mat source = noise(cv::Size(64, 48), CV_8UC3, 1);

    cv::Mat alone(source.size(), source.type(), cv::Scalar::all(7));
    const uchar* aloneData = alone.data;
    copyToOwnBuffer(source, alone);
    EXPECT_EQ(alone.data, aloneData) << "a buffer held by the target alone is reused";
    EXPECT_EQ(cv::norm(alone, source, cv::NORM_INF), 0);

    cv::Mat shared(source.size(), source.type(), cv::Scalar::all(7));
    const cv::Mat kept = shared;
    copyToOwnBuffer(source, shared);
    EXPECT_NE(shared.data, kept.data);
    EXPECT_EQ(cv::norm(kept, cv::Mat(source.size(), source.type(), cv::Scalar::all(7)), cv::NORM_INF), 0)
        << "an image somebody kept never changes";
    EXPECT_EQ(cv::norm(shared, source, cv::NORM_INF), 0);

    // A header over the caller's own memory is never written through.
    std::vector<uchar> memory(source.total() * 3, 9);
    cv::Mat wrapped(source.size(), source.type(), memory.data());
    copyToOwnBuffer(source, wrapped);
    EXPECT_NE(wrapped.data, memory.data());
    EXPECT_TRUE(std::all_of(memory.begin(), memory.end(), [](uchar v) { return v == 9; }));

    // A region of a larger image is not reused even when nothing else holds the buffer: the
    // caller receives a whole, continuous image.
    cv::Mat region = cv::Mat(source.rows * 2, source.cols * 2, source.type()).rowRange(0, source.rows).colRange(
        0, source.cols);
    copyToOwnBuffer(source, region);
    EXPECT_TRUE(region.isContinuous());
    EXPECT_EQ(cv::norm(region, source, cv::NORM_INF), 0);

    cv::Mat otherSize(cv::Size(10, 10), CV_8UC3);
    copyToOwnBuffer(source, otherSize);
    EXPECT_EQ(otherSize.size(), source.size());
    EXPECT_EQ(cv::norm(otherSize, source, cv::NORM_INF), 0);
}

TEST(RecycledImagesTest, HandsOutOnlyImagesNobodyElseHolds)
{
    RecycledImages images;
    EXPECT_TRUE(images.take().empty()) << "nothing kept yet";

    cv::Mat published(cv::Size(8, 8), CV_8UC3, cv::Scalar::all(1));
    const uchar* publishedData = published.data;
    cv::Mat reader = published;  // a getter still holds it
    images.give(std::move(published));
    EXPECT_TRUE(images.take().empty()) << "held by a reader";

    reader.release();
    cv::Mat again = images.take();
    EXPECT_EQ(again.data, publishedData) << "free again once the reader let it go";
    EXPECT_TRUE(soleOwner(again));
    EXPECT_TRUE(images.take().empty()) << "handed out once";
}

// The rig's own tables and frame, and a table whose samples fall on and past every edge.
TEST(RectifyTableTest, GivesExactlyTheSamplesOfRemapWithTheFloatTables)
{
    const cv::Mat frame = StereoRig::instance().frame(cv::Size(1856, 800)).sideBySide;
    const cv::Mat first = frame.colRange(0, 928).clone();
    // The tables a camera with the rig's calibration builds when it starts.
    ExposedCamera camera(0);
    camera.m_log->setLogLevel(-1);
    prepareRigCamera(camera, cv::Size(1856, 800), 0);
    ASSERT_TRUE(camera.startCapture(false, false));
    camera.stopCapture();

    cv::Mat edgeX(400, 464, CV_32FC1), edgeY(400, 464, CV_32FC1);
    cv::RNG rng(5);
    rng.fill(edgeX, cv::RNG::UNIFORM, -3.0, 931.0);
    rng.fill(edgeY, cv::RNG::UNIFORM, -3.0, 803.0);

    struct Case {
        const char* name;
        cv::Mat x, y;
    } cases[] = {
        {"rig long-lat", camera.m_longlatMap[0][0], camera.m_longlatMap[0][1]},
        {"rig perspective", camera.m_perspMap[0][0], camera.m_perspMap[0][1]},
        {"edges", edgeX, edgeY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cv::Mat expected;
        cv::remap(first, expected, c.x, c.y, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar());
        RectifyTable table;
        table.set(c.x, c.y);
        cv::Mat out;
        table.apply(first, out);
        ASSERT_EQ(out.size(), expected.size());
        EXPECT_EQ(cv::norm(out, expected, cv::NORM_INF), 0);
    }
}

// The kept span of each row, typed in from the circle: for a 928 x 800 half and radius 464,
// row 0 keeps columns 229 to 699 and row 400 the whole row.
TEST(CapturePassTest, SplitsAndMasksBothHalvesInOnePass)
{
    const cv::Mat frame = noise(cv::Size(1856, 800), CV_8UC3, 2);
    cv::Mat colour, left, right;
    ASSERT_TRUE(splitRawFrame(frame, 464, colour, left, right));
    ASSERT_EQ(left.size(), cv::Size(928, 800));
    ASSERT_EQ(right.size(), cv::Size(928, 800));
    const struct {
        int row, first, last;
    } spans[] = {{0, 229, 699}, {400, 0, 927}, {799, 228, 700}};
    for (const auto& span : spans) {
        SCOPED_TRACE(span.row);
        for (int half = 0; half < 2; ++half) {
            const cv::Mat& image = half == 0 ? left : right;
            const cv::Mat source = frame.row(span.row).colRange(928 * half, 928 * (half + 1));
            const cv::Mat kept = image.row(span.row).colRange(span.first, span.last + 1);
            EXPECT_EQ(cv::norm(kept, source.colRange(span.first, span.last + 1), cv::NORM_INF), 0);
            EXPECT_EQ(cv::countNonZero(image.row(span.row).colRange(0, span.first).reshape(1)), 0);
            EXPECT_EQ(cv::countNonZero(image.row(span.row).colRange(span.last + 1, 928).reshape(1)), 0);
        }
    }

    // The buffers handed in are written, not replaced.
    const uchar* leftData = left.data;
    ASSERT_TRUE(splitRawFrame(frame, 464, colour, left, right));
    EXPECT_EQ(left.data, leftData);
}

TEST(CapturePassTest, TakesGreyAndRefusesOtherKinds)
{
    cv::Mat colour, left, right;
    const cv::Mat grey = noise(cv::Size(64, 20), CV_8UC1, 3);
    ASSERT_TRUE(splitRawFrame(grey, 1000, colour, left, right));
    ASSERT_EQ(left.type(), CV_8UC3);
    cv::Mat expected;
    cv::cvtColor(grey.colRange(32, 64), expected, cv::COLOR_GRAY2BGR);
    EXPECT_EQ(cv::norm(right, expected, cv::NORM_INF), 0) << "a radius past the image keeps everything";

    EXPECT_FALSE(splitRawFrame(cv::Mat(20, 64, CV_16UC3, cv::Scalar::all(1)), 10, colour, left, right));
    ASSERT_TRUE(splitRawFrame(cv::Mat(20, 1, CV_8UC3, cv::Scalar::all(1)), 10, colour, left, right));
    EXPECT_TRUE(left.empty()) << "a frame one column wide has no halves";
}

}  // namespace
