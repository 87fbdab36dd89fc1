#ifndef CAMERA_SDK_RECYCLED_IMAGES_H
#define CAMERA_SDK_RECYCLED_IMAGES_H

#include <deque>

#include <opencv2/core.hpp>

// Every image the camera hands out or publishes is a new image as far as anyone can tell: it
// is written only while nobody else holds its buffer. Writing into such a buffer again,
// instead of allocating, keeps a thread that makes an image per frame on memory that is
// already mapped (fresh pages cost a fault each).

// True when `image` is the only holder of its buffer (no other cv::Mat or cv::UMat shares
// it) and covers the whole of it. Other threads drop their references with atomic decrements; the counts are read
// atomically.
bool soleOwner(const cv::Mat& image);

// Lets `image` go when it shares its buffer (or wraps memory it does not own), so what is
// written into it next lands in a new buffer; a buffer it alone holds is kept for reuse.
void ownBuffer(cv::Mat& image);

// A deep copy of `source` in `target`, in target's own buffer when it alone holds one of the
// right size and type, else in a new buffer.
void copyToOwnBuffer(const cv::Mat& source, cv::Mat& target);

// The images a thread made for earlier frames, to be written again once nobody else holds
// them (a reader still holding one keeps it as it was).
class RecycledImages {
public:
    // One of the kept images that nobody else holds, or an empty image.
    cv::Mat take();
    // Keeps an image handed out or published; the oldest goes when more are kept than needed.
    void give(cv::Mat&& image);

private:
    std::deque<cv::Mat> images;
};

#endif
