#ifndef CAMERA_SDK_FRAME_SHARE_H
#define CAMERA_SDK_FRAME_SHARE_H

#include <cstddef>
#include <cstdint>

#include <opencv2/core.hpp>

class SystemLog;

// The frame-share segment: a System V shared-memory segment holding a status word
// (0 free, 2 image ready, int32 in host order) followed by the left half image after the
// fisheye mask (H x W/2 x 3 bytes, B, G, R). The capture thread fills it; a reader in
// another process takes the image and sets the word back to 0.
class FrameShareSegment {
public:
    enum class Result { Ok, CreateFailed, AttachFailed };
    static constexpr int32_t statusFree = 0;
    static constexpr int32_t statusReady = 2;

    FrameShareSegment() = default;
    ~FrameShareSegment();
    FrameShareSegment(const FrameShareSegment&) = delete;
    FrameShareSegment& operator=(const FrameShareSegment&) = delete;

    // Bytes of the segment for a raw frame size: the status word and one left half image.
    static size_t segmentBytes(cv::Size rawSize);

    // Creates the segment for the raw frame size (owner and group may read and write) or
    // takes an existing one only if it is at least this large and belongs to this user;
    // then attaches it and marks it free. Only the two raw widths the camera delivers are
    // served (scale 1.0 or 0.5); any other gives AttachFailed.
    Result open(int key, cv::Size rawSize, float scale);

    // Copies the image when the reader has taken the previous one; an image whose shape is
    // not the segment's own is skipped, so nothing is ever written past the image area.
    // Returns true when the image was copied.
    bool offer(const cv::Mat& left);
    // Whether the segment is set up for images of this shape.
    bool fits(const cv::Mat& left) const;
    // The size of the image the segment holds.
    cv::Size imageShape() const { return imageSize; }

    // Detaches and marks the segment for removal, reporting failures through the log.
    void close(SystemLog& log);

private:
    int id = -1;
    unsigned char* base = nullptr;
    cv::Size imageSize;
};

#endif
