// The camera's H.264 stream, received on loopback.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "exposed_camera.h"
#include "frame_patterns.h"
#include "frame_stream.h"
#include "output_capture.h"
#include "stream_receiver.h"
#include "unique_position.h"

namespace {

struct ShapeCase {
    int transmode;
    cv::Size raw;
    cv::Size expected;
};

// Calls the getter that feeds the shape until told to stop.
void feedShape(ExposedCamera& camera, int transmode, const std::atomic<bool>& done)
{
    cv::Mat a, b, c;
    std::chrono::microseconds timestamp(0);
    while (!done) {
        if (transmode <= 1) camera.getRawFrame(a, timestamp);
        if (transmode == 2 || transmode == 3) camera.getRectStereoFrame(a, b);
        if (transmode == 4) camera.getDepthFrame(a, true, timestamp);
    }
}

class StreamTest : public ::testing::TestWithParam<ShapeCase> {};

}  // namespace

TEST_P(StreamTest, ReceiverDecodesFramesOfTheShapesSize)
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
    std::thread feeder(feedShape, std::ref(camera), shape.transmode, std::cref(done));
    const cv::Size received = receiver.nextFrameSize(std::chrono::seconds(20));
    done = true;
    camera.stopStereoCompute();
    camera.stopCapture();
    feeder.join();
    output.finish();

    EXPECT_EQ(received, shape.expected);
    const std::string host = "host=127.0.0.1 ", port = "port=" + std::to_string(9200 + pos);
    EXPECT_NE(output.out().find("hostIp+portString:" + host + port + "\n" +
                                streamPipeline(h264EncoderElement(), host, port) + "\n"),
              std::string::npos)
        << output.out();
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
