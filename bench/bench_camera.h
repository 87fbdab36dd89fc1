#ifndef KIT_BENCH_BENCH_CAMERA_H
#define KIT_BENCH_BENCH_CAMERA_H

#include <atomic>
#include <thread>

#include "exposed_camera.h"
#include "frame_patterns.h"
#include "stereo_rig.h"

// A camera whose compute side is fed by a thread of the benchmark: it announces the same
// disparity over and over, so a depth getter never waits longer than one publication.
class PublishingCamera : public ExposedCamera {
public:
    PublishingCamera(const cv::Mat& first, const cv::Mat& disparity) : ExposedCamera(0)
    {
        m_computing = true;
        publishComputeFrame(first, disparity, std::chrono::microseconds(1));
        publisher = std::thread([this] {
            // Often enough that a getter hardly waits, seldom enough to leave the cores to it.
            while (running) {
                republishComputeFrame();
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
        });
    }
    ~PublishingCamera() override
    {
        running = false;
        publisher.join();
        m_computing = false;
    }

    // The benchmark's own thread that announces the frames, to keep its CPU time out of the
    // kit's.
    std::thread& feeder() { return publisher; }

private:
    std::atomic<bool> running{true};
    std::thread publisher;
};

// The rectified first image and the disparity the pipeline computes for the rig's
// 1856 x 800 frame in one depth mode, with the geometry that goes with them.
struct RigDisparity {
    cv::Mat first, disparity, rectCameraMatrix;
};

inline RigDisparity rigDisparity(int depthmode)
{
    ExposedCamera camera(0);
    camera.m_log->setLogLevel(-1);
    prepareRigCamera(camera, cv::Size(1856, 800), 0);
    camera.m_depthmode = depthmode;
    RigDisparity result;
    std::chrono::microseconds timestamp(0);
    camera.startCapture(false, false);
    camera.startStereoCompute();
    camera.nextComputeFrame(result.first, result.disparity, timestamp);
    camera.stopStereoCompute();
    camera.stopCapture();
    result.rectCameraMatrix = camera.m_rectCameraMatrix.clone();
    return result;
}

// A publishing camera set up with the rig's calibration and geometry.
inline void prepareRigGeometry(ExposedCamera& camera, const RigDisparity& rig, int depthmode)
{
    const StereoRig& stereo = StereoRig::instance();
    camera.m_log->setLogLevel(-1);
    camera.installCalibration(stereo.calibration(false), stereo.calibration(true));
    camera.m_rectCameraMatrix = rig.rectCameraMatrix.clone();
    camera.m_depthmode = depthmode;
    // The depth getters answer only a camera that rectifies.
    camera.installIdentityTables(rig.disparity.size());
}

#endif
