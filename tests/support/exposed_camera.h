/*
 * Gives tests a StereoCamera built on a ScriptedCapture. The public constructors create the device
 * and pass ownership to the base through private constructors. device() recovers the
 * ScriptedCapture from the base's m_capture, and the using-declarations make protected members
 * public.
 */
#ifndef KIT_TESTS_EXPOSED_CAMERA_H
#define KIT_TESTS_EXPOSED_CAMERA_H

#include <memory>
#include <string>

#include "scripted_capture.h"
#include "stereo_camera.h"

// A StereoCamera whose capture device is a ScriptedCapture owned by the camera, with
// its members visible to the test.
class ExposedCamera : public StereoCamera {
public:
    // With deviceOpens false, the device reports isOpened() false and every set fails.
    explicit ExposedCamera(int deviceNode, bool deviceOpens = true)
        : ExposedCamera(deviceNode, std::make_unique<ScriptedCapture>(deviceOpens))
    {
    }
    explicit ExposedCamera(const std::string& configFile, bool deviceOpens = true)
        : ExposedCamera(configFile, std::make_unique<ScriptedCapture>(deviceOpens))
    {
    }

    // The cast relies on m_capture holding the ScriptedCapture these constructors supplied; an
    // empty m_capture yields null, which hasDevice() reports.
    ScriptedCapture* device() const { return static_cast<ScriptedCapture*>(m_capture.get()); }
    bool hasDevice() const { return m_capture != nullptr; }

    using StereoCamera::m_algorithm;
    using StereoCamera::m_depthmode;
    using StereoCamera::m_fisheyeRadius;
    using StereoCamera::m_hFov;
    using StereoCamera::m_ipLastSegment;
    using StereoCamera::m_leftDistortion;
    using StereoCamera::m_leftIntrinsic;
    using StereoCamera::m_leftRotation;
    using StereoCamera::m_leftXi;
    using StereoCamera::m_log;
    using StereoCamera::m_posNumber;
    using StereoCamera::m_rectCameraMatrix;
    using StereoCamera::m_rectFrameSize;
    using StereoCamera::m_rightDistortion;
    using StereoCamera::m_rightIntrinsic;
    using StereoCamera::m_rightRotation;
    using StereoCamera::m_rightXi;
    using StereoCamera::m_serialNumber;
    using StereoCamera::m_threshold;
    using StereoCamera::m_translation;
    using StereoCamera::m_transmode;
    using StereoCamera::m_transrate;

private:
    // Private, so callers cannot supply any device type other than ScriptedCapture, which
    // device()'s cast depends on; the pointer converts to the base's unique_ptr when passed on.
    ExposedCamera(int deviceNode, std::unique_ptr<ScriptedCapture> capture)
        : StereoCamera(deviceNode, std::move(capture))
    {
    }
    ExposedCamera(const std::string& configFile, std::unique_ptr<ScriptedCapture> capture)
        : StereoCamera(configFile, std::move(capture))
    {
    }
};

#endif
