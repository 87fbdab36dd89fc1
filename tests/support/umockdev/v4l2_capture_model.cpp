/*
 * Emulates the capture side of a uvcvideo node for one camera: one YUYV format at one size and
 * frame rate, answered from handle(), with memory-mapped buffers whose contents live in the node's
 * file. REQBUFS sizes that file to hold every buffer at a page-aligned stride, and QBUF appends a
 * buffer to a FIFO. DQBUF works only while streaming: it waits for the next frame time, renders
 * the frame source into BGR, converts it to YUYV and writes it at the buffer's offset, where the
 * client's mapping sees it. STREAMOFF empties the queue, and after stall() every dequeue answers
 * EAGAIN after a pause.
 */
#include "v4l2_capture_model.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include <linux/videodev2.h>

#include "umockdev_environment.h"

namespace {

// REQBUFS grants at most this many buffers, whatever count the client asks for.
constexpr uint32_t kMaxBuffers = 32;
// Buffers start on page boundaries so that each one can be mapped at its own offset.
constexpr uint32_t kPage = 4096;

// On a stalled uvcvideo stream a non-blocking dequeue answers EAGAIN and OpenCV then waits in
// select() until its timeout, so a read fails after that timeout. The node here is a plain
// file, on which select() returns at once; OpenCV tries a dequeue ten times, each after such a
// select(), so each of the ten answers takes a tenth of the timeout and the read fails after it.
constexpr std::chrono::milliseconds kStalledDequeueHold(kOpenCvSelectTimeoutSeconds * 1000 / 10);

// Zero-fills the field and then copies at most N-1 bytes, so the text always ends in a NUL even
// when it is cut short.
template <size_t N>
void copyText(__u8 (&field)[N], const char* text)
{
    std::memset(field, 0, N);
    std::strncpy(reinterpret_cast<char*>(field), text, N - 1);
}

uint8_t clampByte(int value)
{
    return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

}  // namespace

// Packs each pair of pixels into four bytes Y0 U Y1 V using integer coefficients, with U and V
// averaged over the pair; e.g. a white pixel gives Y = ((220*255+128)>>8)+16 = 235 and U = V =
// 128.
void bgrToYuyv(const cv::Mat& bgr, std::vector<uint8_t>& yuyv)
{
    // Two bytes per pixel: 1856x800 gives 2,969,600 bytes.
    yuyv.resize(static_cast<size_t>(bgr.rows) * bgr.cols * 2);
    uint8_t* out = yuyv.data();
    for (int y = 0; y < bgr.rows; ++y) {
        const uint8_t* pixel = bgr.ptr<uint8_t>(y);
        for (int x = 0; x + 1 < bgr.cols; x += 2, pixel += 6, out += 4) {
            int luma[2];
            int u = 0;
            int v = 0;
            for (int k = 0; k < 2; ++k) {
                const int b = pixel[3 * k];
                const int g = pixel[3 * k + 1];
                const int r = pixel[3 * k + 2];
                luma[k] = ((66 * r + 129 * g + 25 * b + 128) >> 8) + 16;
                u += ((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128;
                v += ((112 * r - 94 * g - 18 * b + 128) >> 8) + 128;
            }
            out[0] = clampByte(luma[0]);
            // u and v hold the sum of two samples, so halving them gives the pair's average.
            out[1] = clampByte(u / 2);
            out[2] = clampByte(luma[1]);
            out[3] = clampByte(v / 2);
        }
    }
}

// bgr is allocated once at the camera's size and reused for every frame.
V4l2CaptureModel::V4l2CaptureModel(std::string nodeFile, FrameSource source, int width, int height, int fps)
    : file(std::move(nodeFile)), render(std::move(source)), width(width), height(height), fps(fps),
      bgr(height, width, CV_8UC3)
{
}

uint32_t V4l2CaptureModel::frameBytes() const
{
    return static_cast<uint32_t>(width) * static_cast<uint32_t>(height) * 2;
}

uint32_t V4l2CaptureModel::bufferStride() const
{
    // Rounds frameBytes up to whole pages; e.g. 100x100 needs 20,000 bytes and gets a stride of
    // (20000+4095)/4096*4096 = 20,480.
    return (frameBytes() + kPage - 1) / kPage * kPage;
}

// Dispatches one V4L2 request to 0 or an errno. Each enumeration offers only index 0 and answers
// EINVAL beyond it, which ends a client's enumeration loop; unknown requests answer ENOTTY.
int V4l2CaptureModel::handle(unsigned long request, void* arg)
{
    switch (request) {
    case VIDIOC_ENUM_FMT: {
        auto* format = static_cast<v4l2_fmtdesc*>(arg);
        if (format->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || format->index != 0)
            return EINVAL;
        format->flags = 0;
        format->pixelformat = V4L2_PIX_FMT_YUYV;
        copyText(format->description, "YUYV 4:2:2");
        return 0;
    }
    case VIDIOC_ENUM_FRAMESIZES: {
        auto* size = static_cast<v4l2_frmsizeenum*>(arg);
        if (size->index != 0 || size->pixel_format != V4L2_PIX_FMT_YUYV)
            return EINVAL;
        size->type = V4L2_FRMSIZE_TYPE_DISCRETE;
        size->discrete.width = static_cast<__u32>(width);
        size->discrete.height = static_cast<__u32>(height);
        return 0;
    }
    case VIDIOC_ENUM_FRAMEINTERVALS: {
        auto* interval = static_cast<v4l2_frmivalenum*>(arg);
        if (interval->index != 0 || interval->pixel_format != V4L2_PIX_FMT_YUYV)
            return EINVAL;
        interval->type = V4L2_FRMIVAL_TYPE_DISCRETE;
        interval->discrete.numerator = 1;
        interval->discrete.denominator = static_cast<__u32>(fps);
        return 0;
    }
    case VIDIOC_G_FMT: return setFormat(arg, false);
    case VIDIOC_TRY_FMT: return setFormat(arg, false);
    // The format cannot change once buffers exist; because setFormat ignores apply, this EBUSY is
    // the only way S_FMT differs from TRY_FMT.
    case VIDIOC_S_FMT: return buffers.empty() ? setFormat(arg, true) : EBUSY;
    case VIDIOC_G_PARM:
    case VIDIOC_S_PARM: {
        // One frame interval: uvcvideo answers the nearest it has.
        auto* parameters = static_cast<v4l2_streamparm*>(arg);
        if (parameters->type != V4L2_BUF_TYPE_VIDEO_CAPTURE)
            return EINVAL;
        std::memset(&parameters->parm, 0, sizeof parameters->parm);
        parameters->parm.capture.capability = V4L2_CAP_TIMEPERFRAME;
        parameters->parm.capture.timeperframe = {1, static_cast<__u32>(fps)};
        parameters->parm.capture.readbuffers = 0;
        return 0;
    }
    case VIDIOC_G_INPUT: *static_cast<int*>(arg) = 0; return 0;
    case VIDIOC_S_INPUT: return *static_cast<int*>(arg) == 0 ? 0 : EINVAL;
    case VIDIOC_ENUMINPUT: {
        auto* input = static_cast<v4l2_input*>(arg);
        if (input->index != 0)
            return EINVAL;
        copyText(input->name, "Camera 1");
        input->type = V4L2_INPUT_TYPE_CAMERA;
        return 0;
    }
    case VIDIOC_REQBUFS: return requestBuffers(arg);
    case VIDIOC_QUERYBUF: return queryBuffer(arg);
    case VIDIOC_QBUF: return queueBuffer(arg);
    case VIDIOC_DQBUF: return dequeueBuffer(arg);
    case VIDIOC_STREAMON: return setStreaming(true);
    case VIDIOC_STREAMOFF: return setStreaming(false);
    case VIDIOC_QUERYCTRL:
    case VIDIOC_QUERY_EXT_CTRL:
    case VIDIOC_G_CTRL:
    case VIDIOC_S_CTRL:
    case VIDIOC_G_EXT_CTRLS:
    case VIDIOC_S_EXT_CTRLS:
        // The camera offers no controls beside its extension units.
        return EINVAL;
    default: return ENOTTY;
    }
}

// Whatever the client asks for, it fills in the camera's one format: YUYV at width x height, with
// 2 bytes per pixel per line.
int V4l2CaptureModel::setFormat(void* arg, bool apply)
{
    (void)apply;  // one format, one size: setting and trying give the same answer
    auto* format = static_cast<v4l2_format*>(arg);
    if (format->type != V4L2_BUF_TYPE_VIDEO_CAPTURE)
        return EINVAL;
    v4l2_pix_format& pix = format->fmt.pix;
    pix.width = static_cast<__u32>(width);
    pix.height = static_cast<__u32>(height);
    pix.pixelformat = V4L2_PIX_FMT_YUYV;
    pix.field = V4L2_FIELD_NONE;
    pix.bytesperline = static_cast<__u32>(width) * 2;
    pix.sizeimage = frameBytes();
    pix.colorspace = V4L2_COLORSPACE_SRGB;
    pix.priv = 0;
    return 0;
}

int V4l2CaptureModel::requestBuffers(void* arg)
{
    auto* request = static_cast<v4l2_requestbuffers*>(arg);
    if (request->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || request->memory != V4L2_MEMORY_MMAP)
        return EINVAL;
    if (streaming)
        return EBUSY;
    // A request for 0 buffers leaves none and truncates the node file to 0 bytes.
    const uint32_t count = std::min(request->count, kMaxBuffers);
    buffers.assign(count, Buffer{});
    // The node's file holds every buffer at its page-aligned offset.
    if (truncate(file.c_str(), static_cast<off_t>(count) * bufferStride()) != 0)
        return ENOMEM;
    // The granted count is written back, and the client goes by it rather than by what it asked
    // for.
    request->count = count;
    request->capabilities = V4L2_BUF_CAP_SUPPORTS_MMAP;
    return 0;
}

int V4l2CaptureModel::queryBuffer(void* arg)
{
    auto* buffer = static_cast<v4l2_buffer*>(arg);
    if (buffer->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || buffer->index >= buffers.size())
        return EINVAL;
    buffer->memory = V4L2_MEMORY_MMAP;
    buffer->length = frameBytes();
    // The offset is index times the stride; e.g. buffer 2 of a 100x100 camera sits at 40,960.
    buffer->m.offset = buffer->index * bufferStride();
    buffer->bytesused = 0;
    buffer->flags = V4L2_BUF_FLAG_MAPPED | V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC |
                    (buffers[buffer->index].queued ? V4L2_BUF_FLAG_QUEUED : 0);
    buffer->field = V4L2_FIELD_NONE;
    return 0;
}

int V4l2CaptureModel::queueBuffer(void* arg)
{
    auto* buffer = static_cast<v4l2_buffer*>(arg);
    if (buffer->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || buffer->memory != V4L2_MEMORY_MMAP ||
        buffer->index >= buffers.size() || buffers[buffer->index].queued)
        return EINVAL;
    // queueOrder is a FIFO: dequeues return buffers in the order they were queued.
    buffers[buffer->index].queued = true;
    queueOrder.push_back(buffer->index);
    buffer->flags |= V4L2_BUF_FLAG_QUEUED;
    return 0;
}

int V4l2CaptureModel::dequeueBuffer(void* arg)
{
    auto* buffer = static_cast<v4l2_buffer*>(arg);
    if (buffer->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || !streaming)
        return EINVAL;
    // The dequeue is counted before the queue and stall checks, so attempts that answer EAGAIN
    // count too.
    ++dequeues;
    // With no buffer queued, the answer is an immediate EAGAIN, as for a non-blocking dequeue with
    // nothing ready.
    if (queueOrder.empty())
        return EAGAIN;
    if (stalled) {
        // With the one-second timeout each attempt holds 100 ms, so OpenCV's ten attempts add up
        // to about the timeout.
        std::this_thread::sleep_for(kStalledDequeueHold);
        return EAGAIN;
    }
    // The camera delivers at its frame rate.
    std::this_thread::sleep_until(nextFrameDue);
    // At 30 fps the period is 1000000/30 = 33,333 µs. A client that fell behind gets a due time of
    // now rather than one in the past, so it receives at most one frame without waiting instead of
    // a burst of catch-up frames.
    nextFrameDue = std::max(nextFrameDue + std::chrono::microseconds(1000000 / fps), std::chrono::steady_clock::now());
    const uint32_t index = queueOrder.front();
    queueOrder.pop_front();
    buffers[index].queued = false;
    // The frame is written into the node file before the buffer is handed back as DONE.
    renderInto(index);
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    buffer->index = index;
    buffer->memory = V4L2_MEMORY_MMAP;
    buffer->bytesused = frameBytes();
    buffer->length = frameBytes();
    buffer->m.offset = index * bufferStride();
    buffer->flags = V4L2_BUF_FLAG_MAPPED | V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC | V4L2_BUF_FLAG_DONE;
    buffer->field = V4L2_FIELD_NONE;
    buffer->timestamp.tv_sec = now.tv_sec;
    buffer->timestamp.tv_usec = now.tv_nsec / 1000;
    // renderInto advanced sequence past the frame it drew, so sequence - 1 is that frame's number.
    buffer->sequence = static_cast<__u32>(sequence - 1);
    return 0;
}

int V4l2CaptureModel::setStreaming(bool on)
{
    // STREAMON needs buffers from REQBUFS, and it starts the frame clock at now so that the first
    // dequeue does not wait.
    if (on && buffers.empty())
        return EINVAL;
    streaming = on;
    if (on) {
        nextFrameDue = std::chrono::steady_clock::now();
    } else {
        // STREAMOFF returns every buffer to the client, so each must be queued again before frames
        // flow.
        for (Buffer& buffer : buffers)
            buffer.queued = false;
        queueOrder.clear();
    }
    return 0;
}

void V4l2CaptureModel::renderInto(uint32_t index)
{
    // The frame source draws the frame numbered sequence into the BGR matrix of the camera's size.
    render(sequence++, bgr);
    bgrToYuyv(bgr, yuyv);
    // The node file is opened on the first rendered frame and stays open until the destructor
    // closes it.
    if (nodeFd < 0)
        nodeFd = open(file.c_str(), O_WRONLY | O_CLOEXEC);
    // Writing at index times the stride, the offset that QUERYBUF and DQBUF report, makes the
    // frame show up in the client's mapping of that buffer.
    const ssize_t written = pwrite(nodeFd, yuyv.data(), yuyv.size(), static_cast<off_t>(index) * bufferStride());
    (void)written;  // a short write shows as a damaged frame, which the tests catch
}

V4l2CaptureModel::~V4l2CaptureModel()
{
    if (nodeFd >= 0)
        close(nodeFd);
}
