#ifndef KIT_BENCH_BENCH_CAMERA_H
#define KIT_BENCH_BENCH_CAMERA_H

#include "exposed_camera.h"
#include "frame_feeder.h"
#include "frame_patterns.h"
#include "stereo_rig.h"

// A camera whose compute side is fed by a thread of the benchmark: it announces the same
// disparity again for every getter call made through `feed`.
class PublishingCamera : public ExposedCamera {
public:
    PublishingCamera(const cv::Mat& first, const cv::Mat& disparity) : ExposedCamera(0)
    {
        m_computing = true;
        publishComputeFrame(first, disparity, std::chrono::microseconds(1));
    }
    ~PublishingCamera() override { m_computing = false; }

    FrameFeeder feed{[this] { republishComputeFrame(); }};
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
