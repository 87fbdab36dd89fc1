#ifndef KIT_TESTS_UMOCKDEV_V4L2_CAPTURE_MODEL_H
#define KIT_TESTS_UMOCKDEV_V4L2_CAPTURE_MODEL_H

#include <chrono>
#include <deque>
#include <cstdint>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "frame_source.h"

// The video side of the camera as uvcvideo presents it: one YUYV format of one size, mmap
// streaming buffers. The node is a regular file: REQBUFS sizes it to hold the buffers,
// QUERYBUF hands out page-aligned offsets into it, and each DQBUF writes the next frame at
// its buffer's offset, so a client that mapped the node sees real frames.
class V4l2CaptureModel {
public:
    V4l2CaptureModel(std::string nodeFile, FrameSource source, int width, int height, int fps);
    ~V4l2CaptureModel();
    V4l2CaptureModel(const V4l2CaptureModel&) = delete;
    V4l2CaptureModel& operator=(const V4l2CaptureModel&) = delete;

    // Answers one V4L2 ioctl on the struct it carries: 0, or the errno uvcvideo would give.
    int handle(unsigned long request, void* arg);

    uint64_t framesDelivered() const { return sequence; }
    // Dequeues the client asked for, answered with a frame or not: a client waiting on a
    // stalled stream keeps asking.
    uint64_t dequeuesAsked() const { return dequeues; }

    // From now on the stream sends nothing while every call still answers, as when the camera
    // stops delivering: a dequeue finds no frame and fails with EAGAIN after the time the
    // client's wait for a frame would take.
    void stall() { stalled = true; }

private:
    struct Buffer {
        bool queued = false;
    };
    int setFormat(void* arg, bool apply);
    int requestBuffers(void* arg);
    int queryBuffer(void* arg);
    int queueBuffer(void* arg);
    int dequeueBuffer(void* arg);
    int setStreaming(bool on);
    void renderInto(uint32_t index);
    uint32_t frameBytes() const;
    uint32_t bufferStride() const;

    std::string file;
    int nodeFd = -1;
    FrameSource render;
    int width;
    int height;
    int fps;
    std::vector<Buffer> buffers;
    std::deque<uint32_t> queueOrder;
    bool streaming = false;
    bool stalled = false;
    uint64_t sequence = 0;
    uint64_t dequeues = 0;
    std::chrono::steady_clock::time_point nextFrameDue;
    cv::Mat bgr;
    std::vector<uint8_t> yuyv;
};

// BGR to packed YUYV 4:2:2 (BT.601, limited range), what the camera sends.
void bgrToYuyv(const cv::Mat& bgr, std::vector<uint8_t>& yuyv);

#endif
