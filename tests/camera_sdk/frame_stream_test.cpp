/*
 * Checks the helpers that build the GStreamer pipeline string, the choice of H.264 encoder element
 * and the validation of the network prefix. It also checks the frame size streamed for each
 * transmode value, and how the camera stores prefixes and treats transmode -1.
 */
#include <gtest/gtest.h>

#include "exposed_camera.h"
#include "frame_stream.h"
#include "output_capture.h"

TEST(FrameStreamTest, PipelineCarriesTheEncoderAndTheDestination)
{
    // The host part is the prefix with the number appended plus a trailing space, so
    // streamPipeline can put it right before the port part.
    EXPECT_EQ(streamHostPart("127.0.0.", 15), "host=127.0.0.15 ");
    EXPECT_EQ(streamPortPart(3), "port=9203");
    EXPECT_EQ(streamPipeline("omxh264enc", "host=127.0.0.15 ", "port=9203"),
              "appsrc ! videoconvert ! omxh264enc ! video/x-h264, stream-format=byte-stream ! rtph264pay ! "
              "udpsink host=127.0.0.15 port=9203");
}

TEST(FrameStreamTest, SoftwareEncoderStandsInWhereThereIsNoOmxEncoder)
{
    const std::string encoder = h264EncoderElement();
#if defined(__x86_64__)
    EXPECT_EQ(encoder, "x264enc tune=zerolatency speed-preset=ultrafast") << "x86 machines have no omxh264enc";
#else
    // On other machines either element passes, depending on whether the hardware encoder is
    // available.
    EXPECT_TRUE(encoder == "omxh264enc" || encoder == "x264enc tune=zerolatency speed-preset=ultrafast");
#endif
}

TEST(FrameStreamTest, NetworkPrefixIsThreeNumbersEachWithItsDot)
{
    const struct {
        const char* prefix;
        bool valid;
    } cases[] = {
        {"127.0.0.", true},   {"11.1.2.", true},   {"255.255.255.", true}, {"127.0.0", false},
        {"127.0.0.1", false}, {"127.0.0.1.", false}, {"256.0.0.", false},  {"127..0.", false},
        {"a.b.c.", false},    {"", false},         {"127.0.0. ", false},   {"1270.0.0.", false},
    };
    // Only three numbers from 0 to 255, each followed by a dot and nothing else, pass. A fourth
    // number, an empty field, letters, a trailing space, 256 or four digits each fail.
    for (const auto& c : cases) EXPECT_EQ(isNetworkPrefix(c.prefix), c.valid) << '"' << c.prefix << '"';
}

TEST(FrameStreamTest, EveryShapeHasItsFrameSize)
{
    const cv::Size raw(1856, 800), rect(464, 400);
    // Transmode -1 streams nothing, so the size is empty. 0 gives the left half of the raw frame,
    // 1 the whole raw frame, 2 the rectified size, and 3 and 4 give 928x400.
    EXPECT_EQ(streamFrameSize(-1, raw, rect), cv::Size());
    EXPECT_EQ(streamFrameSize(0, raw, rect), cv::Size(928, 800));
    EXPECT_EQ(streamFrameSize(1, raw, rect), raw);
    EXPECT_EQ(streamFrameSize(2, raw, rect), rect);
    EXPECT_EQ(streamFrameSize(3, raw, rect), cv::Size(928, 400));
    EXPECT_EQ(streamFrameSize(4, raw, rect), cv::Size(928, 400));
    EXPECT_EQ(streamFrameSize(0, cv::Size(928, 400), rect), cv::Size(464, 400));
}

TEST(FrameStreamTest, CameraKeepsAValidPrefixAndRefusesOthers)
{
    ExposedCamera camera(0);
    EXPECT_FALSE(camera.getStreamNetworkPrefix().empty()) << "the robot's network by default";
    EXPECT_TRUE(camera.setStreamNetworkPrefix("127.0.0."));
    OutputCapture output;
    // The refused prefix prints one error line and leaves the stored prefix unchanged.
    EXPECT_FALSE(camera.setStreamNetworkPrefix("127.0.0.1; rm"));
    output.finish();
    EXPECT_EQ(output.out(), "\033[1m\033[31m[StereoCamera][ERROR] Invalid network prefix 127.0.0.1; rm!\n\033[0m");
    EXPECT_EQ(camera.getStreamNetworkPrefix(), "127.0.0.");
}

TEST(FrameStreamTest, WithTransmodeMinusOneNothingIsOpenedOrPrinted)
{
    ExposedCamera camera(0);
    camera.setRawFrameSize(cv::Size(928, 400));
    camera.m_transmode = -1;
    OutputCapture output;
    ASSERT_TRUE(camera.startCapture(true, false));
    camera.stopCapture();
    output.finish();
    // No destination line is printed, so no stream was opened.
    EXPECT_EQ(output.out().find("hostIp+portString:"), std::string::npos);
}
