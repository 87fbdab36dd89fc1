#ifndef CAMERA_SDK_COMPUTE_THREAD_MARKER_H
#define CAMERA_SDK_COMPUTE_THREAD_MARKER_H

#include <atomic>
#include <cstdint>

class StereoCamera;

// Marks the running thread as one of the compute loop's matching lanes of one camera for
// the marker's lifetime. The capture-side wait uses it to tell the lanes from the program's
// callers: a lane must leave when compute stops, and it takes the newest pair that no lane
// has taken yet (a pair published while the lanes were matching is not lost), where other
// callers wait for the next publication.
class ComputeThreadMarker {
public:
    // `lastTaken` is shared by the lanes and only touched under the capture mutex; `holding`
    // receives the number of each pair this lane takes, in the same step.
    ComputeThreadMarker(const StereoCamera* camera, uint64_t* lastTaken, std::atomic<uint64_t>* holding)
        : lastTaken(lastTaken), holding(holding), camera(camera), previous(current())
    {
        current() = this;
    }
    // A lane may run on a thread that already carries a marker (the compute thread itself);
    // the outer one is back in force when the lane ends.
    ~ComputeThreadMarker() { current() = previous; }
    ComputeThreadMarker(const ComputeThreadMarker&) = delete;
    ComputeThreadMarker& operator=(const ComputeThreadMarker&) = delete;

    // The marker of this thread when it is a lane of `camera`, else null.
    static ComputeThreadMarker* of(const StereoCamera* camera)
    {
        ComputeThreadMarker* marker = current();
        return marker && marker->camera == camera ? marker : nullptr;
    }

    // Publication number of the last pair a lane took.
    uint64_t* const lastTaken;
    std::atomic<uint64_t>* const holding;

private:
    static ComputeThreadMarker*& current()
    {
        thread_local ComputeThreadMarker* marker = nullptr;
        return marker;
    }

    const StereoCamera* camera;
    ComputeThreadMarker* previous;
};

#endif
