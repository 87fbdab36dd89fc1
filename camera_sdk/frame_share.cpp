#include "frame_share.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "system_log.h"

namespace {

cv::Size leftHalfSize(cv::Size rawSize) { return cv::Size(rawSize.width / 2, rawSize.height); }

// The status word is shared with another process; atomic access keeps the image complete
// before the word says it is ready, and the reader's reset visible to this side.
std::atomic<int32_t>* statusWord(unsigned char* base) { return reinterpret_cast<std::atomic<int32_t>*>(base); }

}  // namespace

FrameShareSegment::~FrameShareSegment()
{
    if (base) shmdt(base);
}

size_t FrameShareSegment::segmentBytes(cv::Size rawSize)
{
    const cv::Size half = leftHalfSize(rawSize);
    return sizeof(int32_t) + static_cast<size_t>(half.height) * static_cast<size_t>(half.width) * 3;
}

FrameShareSegment::Result FrameShareSegment::open(int key, cv::Size rawSize, float scale)
{
    if (scale != 1.0f && scale != 0.5f) return Result::AttachFailed;
    const size_t bytes = segmentBytes(rawSize);
    id = shmget(static_cast<key_t>(key), bytes, IPC_CREAT | 0660);
    if (id < 0) return Result::CreateFailed;

    // The key is predictable: a segment someone else made is not ours, and one too small for
    // the image cannot serve; a larger one of our own (left by an earlier run) can.
    struct shmid_ds info;
    if (shmctl(id, IPC_STAT, &info) != 0 || info.shm_segsz < bytes || info.shm_perm.uid != geteuid()) {
        id = -1;
        return Result::CreateFailed;
    }

    void* attached = shmat(id, nullptr, 0);
    if (attached == reinterpret_cast<void*>(-1)) return Result::AttachFailed;
    base = static_cast<unsigned char*>(attached);
    imageSize = leftHalfSize(rawSize);
    statusWord(base)->store(statusFree);
    return Result::Ok;
}

bool FrameShareSegment::fits(const cv::Mat& left) const
{
    return base && left.size() == imageSize && left.type() == CV_8UC3;
}

bool FrameShareSegment::offer(const cv::Mat& left)
{
    if (!fits(left)) return false;
    if (statusWord(base)->load() != statusFree) return false;
    cv::Mat area(imageSize, CV_8UC3, base + sizeof(int32_t));
    left.copyTo(area);
    statusWord(base)->store(statusReady);
    return true;
}

void FrameShareSegment::close(SystemLog& log)
{
    if (base) {
        if (shmdt(base) != 0) log.runTimeError("share memory shmdt failed!\n");
        base = nullptr;
    }
    if (id >= 0) {
        if (shmctl(id, IPC_RMID, nullptr) != 0) log.runTimeError("Delete share memory error!");
        id = -1;
    }
}
