#ifndef CAMERA_SDK_KORVELL_CAMERA_H
#define CAMERA_SDK_KORVELL_CAMERA_H

#include <memory>
#include <string>

#include <opencv2/core.hpp>

#include "stereo_camera.h"
#include "system_log.h"

// What a flash or firmware update came to beyond its result, for the maintenance tools.
struct MaintenanceReport {
    // A camera had the node and the update ran on it.
    bool cameraAtNode = false;
    // A signal that would have ended the process came while the flash was written; it was held
    // until the write ended and is left to the caller (0: none).
    int heldSignal = 0;
};

// The camera class programs create: a StereoCamera that also reaches the camera module
// itself. Construction loads the calibration the camera keeps in its own flash; the camera's
// flash, firmware and USB identity are reached through the extension-unit library.
// Device operations and construction or destruction of several objects must not run on
// several threads at once: the library keeps one global device set.
class KorvellCamera : public StereoCamera {
public:
    KorvellCamera();
    explicit KorvellCamera(std::string configFile);
    explicit KorvellCamera(int deviceNode);
    ~KorvellCamera() override;

    // Loads the calibration block of the camera's flash into this object.
    bool loadInternalCalibParams();
    // Downloads a firmware image file into the camera. An image the update refuses is refused
    // before anything is saved or written. A calibration the flash holds is saved to a file
    // first, and written back where the image leaves its block blank; a block that cannot be
    // read stops the update before anything is erased. Signals that would end the process are
    // held while the flash is written and sent to the process afterwards.
    bool updateFirmware(std::string path);
    // Writes a calibration file (at most 4096 bytes) into the camera's calibration block,
    // signals held as above.
    bool updateCalibParams2Flash(std::string path);
    // The same two, with what they came to in report; a held signal is not acted on.
    bool updateFirmware(std::string path, MaintenanceReport& report);
    bool updateCalibParams2Flash(std::string path, MaintenanceReport& report);
    // "release-release-vendor-serial" from the camera's USB identity.
    bool checkFirmwareVersion(std::string& version);
    // What the last load from the flash (construction runs one) came to: whether it found that
    // no camera has the node, and whether it loaded the calibration.
    bool nodeWithoutCamera() const { return m_nodeWithoutCamera; }
    bool flashCalibrationLoaded() const { return m_flashCalibrationLoaded; }

private:
    void createDeviceLog(int level);
    void loadCalibrationAtConstruction();

    std::string m_devLogName;
    std::unique_ptr<SystemLog> m_devLog;
    bool m_nodeWithoutCamera = false;
    bool m_flashCalibrationLoaded = false;
};

// Runs one device operation on the camera whose node is "/dev/video" + deviceNode:
// 0 reads the calibration block into the file at path, 1 sends the closing access code,
// 2 downloads the firmware image at path, 3 writes the calibration file at path into the
// flash, 4 puts the version string into path; any other number only enumerates. False when
// no camera is detected or the operation failed; true when no camera has that node.
bool cameraSpecailOprations(int deviceNode, std::string& path, int op);

// Rotation by angle (radians) about axis 'x', 'y' or 'z', 3x3 float; empty for other axes.
cv::Mat getRotationMatrix(int axis, float angle);
// 4x4 float homogeneous transform: that rotation and the translation t (1x3 or 3x1, float or
// double; zeros for an empty or other t); empty for an unknown axis.
cv::Mat getTranslationMatrix(int axis, float angle, cv::Mat t);

#endif
