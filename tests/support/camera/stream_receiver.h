#ifndef KIT_TESTS_STREAM_RECEIVER_H
#define KIT_TESTS_STREAM_RECEIVER_H

#include <chrono>

#include <opencv2/core.hpp>

typedef struct _GstElement GstElement;

// The receiving end of the camera's H.264 stream, listening on a loopback port only:
// udpsrc, rtph264depay, a decoder and an appsink whose frames report their size.
class StreamReceiver {
public:
    explicit StreamReceiver(int port);
    ~StreamReceiver();
    StreamReceiver(const StreamReceiver&) = delete;
    StreamReceiver& operator=(const StreamReceiver&) = delete;

    bool started() const { return pipeline != nullptr; }
    // Size of the next decoded frame, or an empty size when none came within the timeout.
    cv::Size nextFrameSize(std::chrono::milliseconds timeout);

private:
    GstElement* pipeline = nullptr;
    GstElement* sink = nullptr;
};

#endif
