#ifndef CAMERA_SDK_COMPUTE_THREAD_MARKER_H
#define CAMERA_SDK_COMPUTE_THREAD_MARKER_H

class StereoCamera;

// Marks the running thread as the compute thread of one camera for the marker's lifetime,
// so the capture-side wait can tell the compute thread (which must leave when compute
// stops) from the program's own callers.
class ComputeThreadMarker {
public:
    explicit ComputeThreadMarker(const StereoCamera* camera) { owner() = camera; }
    ~ComputeThreadMarker() { owner() = nullptr; }
    ComputeThreadMarker(const ComputeThreadMarker&) = delete;
    ComputeThreadMarker& operator=(const ComputeThreadMarker&) = delete;

    static bool isComputeThreadOf(const StereoCamera* camera) { return owner() == camera; }

private:
    static const StereoCamera*& owner()
    {
        thread_local const StereoCamera* current = nullptr;
        return current;
    }
};

#endif
