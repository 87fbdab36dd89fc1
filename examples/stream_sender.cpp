// Sends the rectified pair side by side as an H.264 stream over RTP/UDP to port 9200.
//   stream_sender [--host ADDRESS] [deviceNode [width height [fps]]]
// The destination defaults to the robot's stream computer; --host names another (127.0.0.1
// keeps the stream on this machine).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include <opencv2/highgui.hpp>
#include <opencv2/videoio.hpp>

#include "camera_stop_watch.h"
#include "frame_stream.h"
#include "korvell_camera.h"
#include "program_args.h"
#include "stop_signal.h"
#include "unopened_camera.h"

namespace {

const char* const defaultHost = "192.168.1.15";
const int streamPort = 9200;

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args = argumentsOf(argc, argv);
    std::string host = defaultHost, error;
    bool given = false;
    if (!takeOption(args, "host", host, given, error)) return refuseArguments(argv[0], error);
    // The address becomes part of the pipeline text: only a plain IPv4 address may go there.
    if (!isIpv4Address(host)) return refuseArguments(argv[0], "host is not an IPv4 address: \"" + host + "\"");
    FrameArguments frame;
    if (!readFrameArguments(args, frame, error)) return refuseArguments(argv[0], error);
    installStopHandler();

    KorvellCamera camera(frame.deviceNode);
    if (!camera.isOpened()) exitUnopened(camera);
    camera.setRawFrameSize(frame.size);
    camera.setRawFrameRate(frame.fps);
    const cv::Size rectSize(frame.size.width >> 2, frame.size.height >> 1);
    camera.setRectFrameSize(rectSize);
    std::cout << "Device Position Number:" << camera.getPosNumber() << std::endl;
    if (camera.getPosNumber() > 1) {
        std::fprintf(stderr, "%s: position number %d is above 1: only the cameras at positions 0 and 1 are streamed\n",
                     argv[0], camera.getPosNumber());
        exit(1);
    }
    if (!camera.startCapture(false, false)) return 1;
    CameraStopWatch stopWatch(camera);

    // The hardware encoder where GStreamer has it, the software one otherwise.
    const std::string pipeline = streamPipeline(h264EncoderElement(), "host=" + host + " ",
                                                "port=" + std::to_string(streamPort));
    cv::VideoWriter writer(pipeline, cv::CAP_GSTREAMER, 0, 30.0, cv::Size(2 * rectSize.width, rectSize.height),
                           true);
    if (!writer.isOpened()) {
        std::fprintf(stderr, "%s: cannot open the video stream: %s\n", argv[0], pipeline.c_str());
        stopWatch.finish();
        camera.stopCapture();
        return 1;
    }

    cv::Mat left, right, pair;
    while (camera.isOpened() && !killSignalFlag) {
        if (!camera.getRectStereoFrame(left, right)) {
            usleep(1000);
            continue;
        }
        cv::hconcat(left, right, pair);
        writer.write(pair);
        if ((cv::waitKey(10) & 0xFF) == 27) break;
    }
    stopWatch.finish();
    camera.stopCapture();
    return 0;
}
