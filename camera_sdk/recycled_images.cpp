#include "recycled_images.h"

namespace {

// Enough for the images of the frame being made, of the frame published and of one a slow
// reader still holds.
constexpr size_t keptImages = 8;

}  // namespace

// OpenCV changes the counts with its own atomic operations, which a thread-sanitizer build
// cannot see inside the uninstrumented library: it would take this read for a race with
// another thread's release of the last reference, which those atomics do order.
__attribute__((no_sanitize("thread"))) bool soleOwner(const cv::Mat& image)
{
    // A region of a larger image is never reused: a caller receives whole, continuous images.
    return image.u && !image.isSubmatrix() && __atomic_load_n(&image.u->refcount, __ATOMIC_ACQUIRE) == 1 &&
           __atomic_load_n(&image.u->urefcount, __ATOMIC_ACQUIRE) == 0;
}

void ownBuffer(cv::Mat& image)
{
    if (!soleOwner(image)) image.release();
}

void copyToOwnBuffer(const cv::Mat& source, cv::Mat& target)
{
    ownBuffer(target);
    source.copyTo(target);
}

cv::Mat RecycledImages::take()
{
    for (auto kept = images.begin(); kept != images.end(); ++kept) {
        if (soleOwner(*kept)) {
            cv::Mat image = std::move(*kept);
            images.erase(kept);
            return image;
        }
    }
    return cv::Mat();
}

void RecycledImages::give(cv::Mat&& image)
{
    if (image.empty()) return;
    images.push_back(std::move(image));
    if (images.size() > keptImages) images.pop_front();
}
