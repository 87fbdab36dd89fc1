/*
 * Exercises the video half of the emulated camera directly through V4l2CaptureModel::handle, which
 * returns an errno value instead of setting errno. The fixture backs the model with an empty file
 * in a temporary directory, which the model grows to hold its mmap buffers. It also gives the
 * model a frame source that paints frame n in grey level n * 40 at 64 by 16 pixels. The tests
 * follow the order a V4L2 client uses: format, buffer request, queue, stream on, dequeue, then
 * stream off before buffers are released.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <iterator>

#include <linux/videodev2.h>

#include "temp_dir.h"
#include "v4l2_capture_model.h"

namespace {

// The video side of the emulated camera, driven as a V4L2 client drives uvcvideo.
class CaptureModel : public ::testing::Test {
protected:
    CaptureModel()
        : node(folder.write("video0", "")),
          model(node, [](uint64_t sequence, cv::Mat& frame) { frame.setTo(cv::Scalar::all(double(sequence * 40))); },
                64, 16, 1000)
    {
    }
    // Requests count mmap capture buffers; the answer is 0, or an error such as EBUSY while
    // streaming.
    int request(uint32_t count)
    {
        v4l2_requestbuffers buffers{};
        buffers.count = count;
        buffers.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffers.memory = V4L2_MEMORY_MMAP;
        return model.handle(VIDIOC_REQBUFS, &buffers);
    }
    v4l2_buffer buffer(uint32_t index)
    {
        v4l2_buffer b{};
        b.index = index;
        b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        b.memory = V4L2_MEMORY_MMAP;
        return b;
    }
    std::string nodeBytes()
    {
        std::ifstream in(node, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    TempDir folder;
    std::string node;
    V4l2CaptureModel model;
};

TEST_F(CaptureModel, AnyFormatRequestGetsTheCamerasYuyvFormatAndSize)
{
    v4l2_format format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    format.fmt.pix.pixelformat = V4L2_PIX_FMT_BGR24;
    format.fmt.pix.width = 640;
    format.fmt.pix.height = 480;
    ASSERT_EQ(model.handle(VIDIOC_S_FMT, &format), 0);
    // The requested BGR24 640 by 480 is overridden: YUYV is two bytes a pixel, so a line is 64 * 2
    // = 128 bytes and an image is 128 * 16 = 2048.
    EXPECT_EQ(format.fmt.pix.pixelformat, static_cast<__u32>(V4L2_PIX_FMT_YUYV));
    EXPECT_EQ(format.fmt.pix.width, 64u);
    EXPECT_EQ(format.fmt.pix.height, 16u);
    EXPECT_EQ(format.fmt.pix.bytesperline, 128u);
    EXPECT_EQ(format.fmt.pix.sizeimage, 2048u);
    format.type = V4L2_BUF_TYPE_VIDEO_OUTPUT;
    // Only capture-type formats are accepted.
    EXPECT_EQ(model.handle(VIDIOC_S_FMT, &format), EINVAL);
}

TEST_F(CaptureModel, BuffersLiveInTheNodeFileAtPageAlignedOffsets)
{
    ASSERT_EQ(request(3), 0);
    struct stat status {};
    ASSERT_EQ(stat(node.c_str(), &status), 0);
    // Each buffer takes a full 4096-byte page although an image needs 2048, so three buffers make
    // the file 12288 bytes.
    EXPECT_EQ(status.st_size, 3 * 4096);
    v4l2_buffer second = buffer(2);
    ASSERT_EQ(model.handle(VIDIOC_QUERYBUF, &second), 0);
    EXPECT_EQ(second.m.offset, 2u * 4096u);
    EXPECT_EQ(second.length, 2048u);
    v4l2_buffer beyond = buffer(3);
    // Indexes run from 0 to count - 1, so index 3 of three buffers is refused.
    EXPECT_EQ(model.handle(VIDIOC_QUERYBUF, &beyond), EINVAL);
}

TEST_F(CaptureModel, DequeueDeliversQueuedBuffersInOrderWithTheirFrames)
{
    ASSERT_EQ(request(2), 0);
    v4l2_buffer b = buffer(1);
    EXPECT_EQ(model.handle(VIDIOC_DQBUF, &b), EINVAL) << "not streaming";
    ASSERT_EQ(model.handle(VIDIOC_STREAMON, nullptr), 0);
    // The node counts as non-blocking, so an empty queue answers EAGAIN instead of waiting.
    EXPECT_EQ(model.handle(VIDIOC_DQBUF, &b), EAGAIN) << "nothing queued: a non-blocking node answers EAGAIN";
    b = buffer(1);
    ASSERT_EQ(model.handle(VIDIOC_QBUF, &b), 0);
    EXPECT_EQ(model.handle(VIDIOC_QBUF, &b), EINVAL) << "already queued";
    b = buffer(0);
    ASSERT_EQ(model.handle(VIDIOC_QBUF, &b), 0);
    v4l2_buffer first = buffer(0);
    ASSERT_EQ(model.handle(VIDIOC_DQBUF, &first), 0);
    // Buffers come back in the order they were queued (1, then 0), and each dequeue takes the next
    // frame in sequence.
    EXPECT_EQ(first.index, 1u);
    EXPECT_EQ(first.sequence, 0u);
    EXPECT_EQ(first.bytesused, 2048u);
    v4l2_buffer second = buffer(0);
    ASSERT_EQ(model.handle(VIDIOC_DQBUF, &second), 0);
    EXPECT_EQ(second.index, 0u);
    EXPECT_EQ(second.sequence, 1u);
    const std::string bytes = nodeBytes();
    // A grey frame of level g is YUYV luma 16 + g * 219 / 255 and chroma 128.
    EXPECT_EQ(static_cast<uint8_t>(bytes[4096]), 16) << "frame 0 (black) in buffer 1";
    EXPECT_EQ(static_cast<uint8_t>(bytes[4097]), 128);
    // Level 40 gives 16 + 40 * 219 / 255 = 16 + 34 = 50 in integer arithmetic; buffer 0 sits at
    // file offset 0 and buffer 1 at 4096.
    EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 50) << "frame 1 (level 40) in buffer 0";
    EXPECT_EQ(model.framesDelivered(), 2u);
}

TEST_F(CaptureModel, StreamingHoldsTheBuffers)
{
    ASSERT_EQ(request(2), 0);
    ASSERT_EQ(model.handle(VIDIOC_STREAMON, nullptr), 0);
    // While streaming, neither new buffers nor a new format are accepted; after STREAMOFF a
    // request for zero buffers releases them.
    EXPECT_EQ(request(4), EBUSY);
    v4l2_format format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    EXPECT_EQ(model.handle(VIDIOC_S_FMT, &format), EBUSY);
    ASSERT_EQ(model.handle(VIDIOC_STREAMOFF, nullptr), 0);
    EXPECT_EQ(request(0), 0);
}

TEST_F(CaptureModel, UnknownRequestsAreNotTtyAndControlsAreAbsent)
{
    v4l2_queryctrl control{};
    control.id = V4L2_CID_BRIGHTNESS;
    // The model offers no controls, so a control query answers EINVAL; a request it does not know
    // answers ENOTTY, as for a non-V4L2 device.
    EXPECT_EQ(model.handle(VIDIOC_QUERYCTRL, &control), EINVAL);
    EXPECT_EQ(model.handle(VIDIOC_G_STD, nullptr), ENOTTY);
}

}  // namespace
