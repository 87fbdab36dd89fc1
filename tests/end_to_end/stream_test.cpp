// The camera's H.264 stream, received on loopback.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <string>
#include <thread>

#include <opencv2/imgproc.hpp>

#include "exposed_camera.h"
#include "frame_patterns.h"
#include "frame_stream.h"
#include "output_capture.h"
#include "stereo_rig.h"
#include "stream_receiver.h"
#include "unique_position.h"

namespace {

struct ShapeCase {
    int transmode;
    cv::Size raw;
    cv::Size expected;
};

// Calls the getter that feeds the shape until told to stop; counts the calls that succeeded.
void feedShape(ExposedCamera& camera, int transmode, const std::atomic<bool>& done, std::atomic<int>& fed)
{
    cv::Mat a, b;
    std::chrono::microseconds timestamp(0);
    while (!done) {
        bool ok = false;
        if (transmode <= 1) ok = camera.getRawFrame(a, timestamp);
        if (transmode == 2 || transmode == 3) ok = camera.getRectStereoFrame(a, b);
        if (transmode == 4) ok = camera.getDepthFrame(a, true, timestamp);
        if (ok) ++fed;
    }
}

cv::Mat sideBySide(const cv::Mat& left, const cv::Mat& right)
{
    cv::Mat joined;
    cv::hconcat(left, right, joined);
    return joined;
}

// Mean absolute difference of two images of one size, over all channels, after a light blur
// that takes out most of the encoder's loss of fine texture.
double meanDifference(const cv::Mat& a, const cv::Mat& b)
{
    if (a.size() != b.size() || a.type() != b.type()) return 255;
    cv::Mat smoothA, smoothB, difference;
    cv::GaussianBlur(a, smoothA, cv::Size(5, 5), 0);
    cv::GaussianBlur(b, smoothB, cv::Size(5, 5), 0);
    cv::absdiff(smoothA, smoothB, difference);
    const cv::Scalar mean = cv::mean(difference);
    return (mean[0] + mean[1] + mean[2]) / 3;
}

// What a shape must carry, and the likeliest wrong content of the same size (the other
// camera's image, or the two halves swapped), taken while capture still runs. The raw
// shapes come from the rig's rendered frame through the mask's definition.
struct Content {
    cv::Mat expected, wrong;
};

Content contentOf(ExposedCamera& camera, int transmode, cv::Size raw)
{
    const cv::Mat frame = StereoRig::instance().frame(raw).sideBySide;
    const int half = raw.width >> 1;
    const cv::Mat left = maskedByDefinition(frame.colRange(0, half), camera.m_fisheyeRadius);
    const cv::Mat right = maskedByDefinition(frame.colRange(half, 2 * half), camera.m_fisheyeRadius);
    if (transmode == 0) return {right, left};
    if (transmode == 1) return {sideBySide(left, right), sideBySide(right, left)};
    cv::Mat rectLeft, rectRight;
    if (transmode <= 3) {
        EXPECT_TRUE(camera.getRectStereoFrame(rectLeft, rectRight));
        if (transmode == 2) return {rectRight, rectLeft};
        return {sideBySide(rectLeft, rectRight), sideBySide(rectRight, rectLeft)};
    }
    cv::Mat first, disparity, depthImage;
    std::chrono::microseconds timestamp(0);
    EXPECT_TRUE(camera.getDepthFrame(depthImage, true, timestamp));
    EXPECT_TRUE(camera.nextComputeFrame(first, disparity, timestamp));
    return {sideBySide(first, depthImage), sideBySide(depthImage, first)};
}

class StreamTest : public ::testing::TestWithParam<ShapeCase> {};

}  // namespace

TEST_P(StreamTest, ReceiverDecodesTheShapesImage)
{
    const ShapeCase shape = GetParam();
    const int pos = uniquePosNumber(5);
    StreamReceiver receiver(9200 + pos);
    ASSERT_TRUE(receiver.started());

    ExposedCamera camera(0);
    // Loopback only: the destination is 127.0.0.1 whatever the robot's network is.
    ASSERT_TRUE(camera.setStreamNetworkPrefix("127.0.0."));
    camera.m_ipLastSegment = 1;
    camera.setPosNumber(pos);
    prepareRigCamera(camera, shape.raw, 30);
    camera.m_transmode = shape.transmode;
    camera.m_depthmode = 2;
    camera.m_transrate = 0;  // as a configuration without Transrate leaves it

    OutputCapture output;
    ASSERT_TRUE(camera.startCapture(true, false));
    if (shape.transmode == 4) {
        ASSERT_TRUE(camera.startStereoCompute());
    }
    std::atomic<bool> done(false);
    std::atomic<int> fed(0);
    std::thread feeder(feedShape, std::ref(camera), shape.transmode, std::cref(done), std::ref(fed));
    // The first frames of a stream may still be the encoder settling: judge a later one.
    cv::Mat received = receiver.nextFrame(std::chrono::seconds(20));
    for (int k = 0; k < 5 && !received.empty(); ++k) {
        cv::Mat later = receiver.nextFrame(std::chrono::seconds(5));
        if (later.empty()) break;
        received = later;
    }
    done = true;
    feeder.join();
    const Content content = contentOf(camera, shape.transmode, shape.raw);
    camera.stopStereoCompute();
    camera.stopCapture();
    output.finish();

    ASSERT_EQ(received.size(), shape.expected);
    const double toExpected = meanDifference(received, content.expected);
    const double toWrong = meanDifference(received, content.wrong);
    std::cout << "[ stream   ] shape " << shape.transmode << ": mean difference " << toExpected
              << " to its image, " << toWrong << " to the wrong one" << std::endl;
    EXPECT_LT(toExpected, 12.0) << "the decoded frame is the shape's image";
    EXPECT_LT(toExpected * 3, toWrong) << "and not the other camera's or the halves swapped";
    const std::string host = "host=127.0.0.1 ", port = "port=" + std::to_string(9200 + pos);
    EXPECT_NE(output.out().find("hostIp+portString:" + host + port + "\n" +
                                streamPipeline(h264EncoderElement(), host, port) + "\n"),
              std::string::npos)
        << output.out();
}

// The depth shape needs perspective depth: in long-lat depth mode the depth getter still
// works, but nothing reaches the receiver.
TEST(StreamShapeFourTest, LonglatDepthModeSendsNothing)
{
    const int pos = uniquePosNumber(5);
    StreamReceiver receiver(9200 + pos);
    ASSERT_TRUE(receiver.started());

    ExposedCamera camera(0);
    ASSERT_TRUE(camera.setStreamNetworkPrefix("127.0.0."));
    camera.m_ipLastSegment = 1;
    camera.setPosNumber(pos);
    prepareRigCamera(camera, cv::Size(928, 400), 30);
    camera.m_transmode = 4;
    camera.m_depthmode = 1;
    camera.m_transrate = 30;

    OutputCapture output;
    ASSERT_TRUE(camera.startCapture(true, false));
    ASSERT_TRUE(camera.startStereoCompute());
    std::atomic<bool> done(false);
    std::atomic<int> fed(0);
    std::thread feeder(feedShape, std::ref(camera), 4, std::cref(done), std::ref(fed));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (fed < 10 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const cv::Mat received = receiver.nextFrame(std::chrono::seconds(3));
    done = true;
    feeder.join();
    camera.stopStereoCompute();
    camera.stopCapture();
    output.finish();

    EXPECT_GE(fed.load(), 10) << "depth images were made";
    EXPECT_TRUE(received.empty()) << "a " << received.size() << " frame was sent";
}

INSTANTIATE_TEST_SUITE_P(EveryShape, StreamTest,
                         ::testing::Values(ShapeCase{0, cv::Size(1856, 800), cv::Size(928, 800)},
                                           ShapeCase{1, cv::Size(1856, 800), cv::Size(1856, 800)},
                                           ShapeCase{0, cv::Size(928, 400), cv::Size(464, 400)},
                                           ShapeCase{1, cv::Size(928, 400), cv::Size(928, 400)},
                                           ShapeCase{2, cv::Size(1856, 800), cv::Size(464, 400)},
                                           ShapeCase{3, cv::Size(1856, 800), cv::Size(928, 400)},
                                           ShapeCase{4, cv::Size(928, 400), cv::Size(928, 400)}),
                         [](const ::testing::TestParamInfo<ShapeCase>& info) {
                             return "Shape" + std::to_string(info.param.transmode) + "At" +
                                    std::to_string(info.param.raw.width);
                         });
