#ifndef KIT_TESTS_STREAM_RECEIVER_H
#define KIT_TESTS_STREAM_RECEIVER_H

#include <chrono>

#include <opencv2/core.hpp>

typedef struct _GstElement GstElement;

// The receiving end of the camera's H.264 stream, listening on a loopback port only:
// udpsrc, rtph264depay, a decoder and an appsink that hands out the decoded frames.
class StreamReceiver {
public:
    explicit StreamReceiver(int port);
    ~StreamReceiver();
    StreamReceiver(const StreamReceiver&) = delete;
    StreamReceiver& operator=(const StreamReceiver&) = delete;

    bool started() const { return pipeline != nullptr; }
    // The next decoded frame (8-bit B, G, R), or an empty image when none came within the timeout.
    cv::Mat nextFrame(std::chrono::milliseconds timeout);

private:
    GstElement* pipeline = nullptr;
    GstElement* sink = nullptr;
};

#endif
