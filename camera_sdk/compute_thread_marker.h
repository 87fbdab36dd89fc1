#ifndef CAMERA_SDK_COMPUTE_THREAD_MARKER_H
#define CAMERA_SDK_COMPUTE_THREAD_MARKER_H

#include <cstdint>

class StereoCamera;

// Marks the running thread as the compute thread of one camera for the marker's lifetime.
// The capture-side wait uses it to tell the compute thread from the program's callers: the
// compute thread must leave when compute stops, and it takes the newest pair it has not
// yet taken (a pair published while it was matching is not lost), where other callers wait
// for the next publication.
class ComputeThreadMarker {
public:
    explicit ComputeThreadMarker(const StereoCamera* camera) : camera(camera) { current() = this; }
    ~ComputeThreadMarker() { current() = nullptr; }
    ComputeThreadMarker(const ComputeThreadMarker&) = delete;
    ComputeThreadMarker& operator=(const ComputeThreadMarker&) = delete;

    // The marker of this thread when it is the compute thread of `camera`, else null.
    static ComputeThreadMarker* of(const StereoCamera* camera)
    {
        ComputeThreadMarker* marker = current();
        return marker && marker->camera == camera ? marker : nullptr;
    }

    // Publication number of the last pair the compute thread took.
    uint64_t lastTaken = 0;

private:
    static ComputeThreadMarker*& current()
    {
        thread_local ComputeThreadMarker* marker = nullptr;
        return marker;
    }

    const StereoCamera* camera;
};

#endif
