#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>
#include <vector>

#include "exposed_camera.h"
#include "frame_patterns.h"
#include "output_capture.h"

namespace {

const cv::Size kHalfSize(928, 400);

// One getter's output, kept the way a caller keeps an image: a plain (shallow) copy.
struct Kept {
    cv::Mat view;
    cv::Mat content;
};

Kept keep(const cv::Mat& output) { return {output, output.clone()}; }

}  // namespace

// What a caller receives is its own: the next call hands out a new image and leaves every
// image the caller kept from an earlier call as it was.
TEST(CallerCopiesTest, EveryGetterHandsOutANewImageEachCall)
{
    ExposedCamera camera(0);
    prepareRigCamera(camera, kHalfSize, 0);
    camera.m_depthmode = 2;
    OutputCapture quiet;
    ASSERT_TRUE(camera.startCapture(false, false));
    ASSERT_TRUE(camera.startStereoCompute());
    std::chrono::microseconds timestamp(0);

    const struct {
        const char* getter;
        std::function<bool(std::vector<cv::Mat>&)> call;
        int outputs;
    } cases[] = {
        {"getRawFrame", [&](std::vector<cv::Mat>& o) { return camera.getRawFrame(o[0], timestamp); }, 1},
        {"getStereoFrame", [&](std::vector<cv::Mat>& o) { return camera.getStereoFrame(o[0], o[1], timestamp); }, 2},
        {"getRectStereoFrame (4)",
         [&](std::vector<cv::Mat>& o) { return camera.getRectStereoFrame(o[0], o[1], o[2], timestamp); }, 3},
        {"getRectStereoFrame (3)", [&](std::vector<cv::Mat>& o) { return camera.getRectStereoFrame(o[0], o[1], o[2]); },
         3},
        {"getRectStereoFrame (2)", [&](std::vector<cv::Mat>& o) { return camera.getRectStereoFrame(o[0], o[1]); }, 2},
        {"getDepthFrame (colour)", [&](std::vector<cv::Mat>& o) { return camera.getDepthFrame(o[0], true, timestamp); },
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.getter);
        std::vector<cv::Mat> outputs(3);
        ASSERT_TRUE(c.call(outputs));
        std::vector<Kept> kept;
        for (int k = 0; k < c.outputs; ++k) kept.push_back(keep(outputs[k]));
        ASSERT_TRUE(c.call(outputs));
        for (int k = 0; k < c.outputs; ++k) {
            EXPECT_NE(outputs[k].data, kept[k].view.data) << "output " << k << " written into the caller's buffer";
            EXPECT_EQ(cv::norm(kept[k].view, kept[k].content, cv::NORM_INF), 0) << "output " << k;
        }
    }

    // The float depth map of a disparity the caller owns.
    cv::Mat disparity(400, 464, CV_32FC1, cv::Scalar(23.2)), depth;
    ASSERT_TRUE(camera.getDepthFrame(disparity, depth));
    const Kept keptDepth = keep(depth);
    disparity.setTo(cv::Scalar(11.6));
    ASSERT_TRUE(camera.getDepthFrame(disparity, depth));
    EXPECT_NE(depth.data, keptDepth.view.data);
    EXPECT_EQ(cv::norm(keptDepth.view, keptDepth.content, cv::NORM_INF), 0);

    camera.stopStereoCompute();
    camera.stopCapture();
}

// A device that delivers another size than the one set (or none set at all) is masked with
// the radius of what it delivers: a quarter of the raw width.
TEST(CaptureFrameKindTest, FisheyeRadiusFollowsTheSizeTheDeviceDelivers)
{
    ExposedCamera camera(0);
    camera.device()->setFrameGenerator([](int index) { return numberedFrame(kHalfSize, index); });
    ASSERT_EQ(camera.m_fisheyeRadius, 0) << "no size was ever set";
    OutputCapture quiet;
    ASSERT_TRUE(camera.startCapture(false, false));
    cv::Mat left, right;
    std::chrono::microseconds timestamp(0);
    ASSERT_TRUE(camera.getStereoFrame(left, right, timestamp));
    camera.stopCapture();
    EXPECT_EQ(camera.m_fisheyeRadius, 232);
    EXPECT_EQ(camera.getRawFrameSize(), kHalfSize);
    // Frame noise is never black across a whole row, so the circle of radius 232 around
    // (232, 200) shows as the masked image of its own definition.
    EXPECT_EQ(cv::norm(left, maskedByDefinition(left, 232), cv::NORM_INF), 0);
    EXPECT_GT(cv::countNonZero(left.row(200).reshape(1)), 3 * 464 * 9 / 10) << "the centre row is kept";
}

// A grey device is turned into B, G, R; a device of another kind (16-bit) is skipped with
// one error line, and nothing after capture ever sees its frames.
TEST(CaptureFrameKindTest, GreyFramesAreConvertedOtherKindsSkipped)
{
    {
        ExposedCamera camera(0);
        camera.setRawFrameSize(kHalfSize);
        camera.device()->setFrameGenerator([](int index) {
            cv::Mat grey;
            cv::extractChannel(numberedFrame(kHalfSize, index), grey, 1);
            return grey;
        });
        OutputCapture quiet;
        ASSERT_TRUE(camera.startCapture(false, false));
        cv::Mat left, right;
        std::chrono::microseconds timestamp(0);
        std::future<bool> pair =
            std::async(std::launch::async, [&] { return camera.getStereoFrame(left, right, timestamp); });
        const bool published = pair.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        camera.stopCapture();
        ASSERT_TRUE(published) << "no pair of a grey device was published";
        ASSERT_TRUE(pair.get());
        ASSERT_EQ(left.type(), CV_8UC3);
        ASSERT_EQ(right.type(), CV_8UC3);
        std::vector<cv::Mat> channels;
        cv::split(right, channels);
        EXPECT_EQ(cv::norm(channels[0], channels[1], cv::NORM_INF), 0);
        EXPECT_EQ(cv::norm(channels[0], channels[2], cv::NORM_INF), 0);
        EXPECT_GT(cv::countNonZero(channels[0]), 0);
    }
    {
        ExposedCamera camera(0);
        camera.setRawFrameSize(kHalfSize);
        camera.device()->setFrameGenerator([](int) { return cv::Mat(kHalfSize, CV_16UC3, cv::Scalar::all(1000)); });
        OutputCapture output;
        ASSERT_TRUE(camera.startCapture(false, false));
        cv::Mat left, right;
        std::chrono::microseconds timestamp(0);
        std::future<bool> pair =
            std::async(std::launch::async, [&] { return camera.getStereoFrame(left, right, timestamp); });
        // Past the ten warm-up reads the loop has offered several frames of its own.
        for (int waited = 0; camera.device()->readCount() < 14 && waited < 20000; waited += 5) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_GE(camera.device()->readCount(), 14);
        EXPECT_EQ(pair.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
            << "no pair of a 16-bit device is ever published";
        camera.stopCapture();
        ASSERT_EQ(pair.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        EXPECT_FALSE(pair.get());
        output.finish();
        const std::string line = "\033[1m\033[31m[StereoCamera][ERROR] Frames of type CV_16UC3 skipped: the camera "
                                 "takes 8-bit B, G, R or grey frames!\n\033[0m";
        const size_t first = output.out().find(line);
        ASSERT_NE(first, std::string::npos);
        EXPECT_EQ(output.out().find(line, first + 1), std::string::npos) << "one line, not one per frame";
    }
}
