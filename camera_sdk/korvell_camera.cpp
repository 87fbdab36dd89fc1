/*
 * Constructs the camera, loads the calibration kept in its flash through a temporary file, and
 * passes firmware, calibration and version requests to device operations run on the camera at this
 * object's node. Each constructor makes the log before the load, since the load reports through
 * it. The overloads that take a MaintenanceReport go through runReported, which fills the report
 * from the operation's outcome. The others go through runOnCameraAtNode.
 */
#include "korvell_camera.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "camera_api.h"
#include "device_operations.h"

namespace {

// The temporary calibration file: in the working directory, or in the system's temporary
// directory when the working directory takes no new file. Removed and closed on every path.
class CalibrationTempFile {
public:
    CalibrationTempFile()
    {
        // mkstemp rewrites the six X's in place, so each pattern is copied into a writable,
        // NUL-terminated buffer. The first pattern that yields a file is kept, and when both fail
        // fd stays -1.
        for (const char* pattern : {"calib.XXXXXX", P_tmpdir "/calib.XXXXXX"}) {
            std::vector<char> name(pattern, pattern + std::char_traits<char>::length(pattern) + 1);
            fd = mkstemp(name.data());
            if (fd >= 0) {
                path = name.data();
                return;
            }
        }
    }
    ~CalibrationTempFile()
    {
        // The path is only set once mkstemp has made the file, so there is nothing to remove or
        // close without one.
        if (fd < 0)
            return;
        unlink(path.c_str());
        close(fd);
    }
    CalibrationTempFile(const CalibrationTempFile&) = delete;
    CalibrationTempFile& operator=(const CalibrationTempFile&) = delete;

    bool made() const { return fd >= 0; }
    int descriptor() const { return fd; }
    const std::string& name() const { return path; }

private:
    int fd = -1;
    std::string path;
};

// Runs an update on the node and reports what it came to.
bool runReported(int deviceNode, DeviceOperation& update, MaintenanceReport& report)
{
    const FrameOutcome outcome = runOnNode(deviceNode, &update);
    // Only a Done or Failed outcome counts as a camera at the node. Any other outcome leaves
    // cameraAtNode false.
    report.cameraAtNode = outcome == FrameOutcome::Done || outcome == FrameOutcome::Failed;
    // Read from the update after it ran. The signal is copied into the report and not acted on
    // here.
    report.heldSignal = update.heldSignal();
    return frameResult(outcome);
}

}  // namespace

KorvellCamera::KorvellCamera() : StereoCamera()
{
    // Without a configuration file the raw frame is fixed at 1856 x 800 and 30 frames per second.
    createDeviceLog(1);
    loadCalibrationAtConstruction();
    setRawFrameSize(cv::Size(1856, 800));
    setRawFrameRate(30);
}

KorvellCamera::KorvellCamera(std::string configFile) : StereoCamera(configFile)
{
    // The log level, frame size and rate come from the configuration the base constructor read,
    // and are applied through the same setters the other constructors use with fixed values.
    createDeviceLog(getLogLevel());
    loadCalibrationAtConstruction();
    setRawFrameSize(getRawFrameSize());
    setRawFrameRate(static_cast<int>(getRawFrameRate()));
}

KorvellCamera::KorvellCamera(int deviceNode) : StereoCamera(deviceNode)
{
    createDeviceLog(1);
    loadCalibrationAtConstruction();
    setRawFrameSize(cv::Size(1856, 800));
    setRawFrameRate(30);
}

KorvellCamera::~KorvellCamera()
{
    // The worker threads call virtual getters: they end while this object is still whole.
    StereoCamera::stopStereoCompute();
    StereoCamera::stopCapture();
    CloseCamera closing;
    runOnCameraAtNode(StereoCamera::getDeviceNode(), &closing);
    Camera_UnInit();
    m_devLog->runTimeInfo("Korvell camera resource has released.\n");
    m_devLog.reset();
}

void KorvellCamera::createDeviceLog(int level)
{
    m_devLogName = "KorvellCameraSDK";
    m_devLog = std::make_unique<SystemLog>(m_devLogName);
    m_devLog->setLogLevel(level);
}

void KorvellCamera::loadCalibrationAtConstruction()
{
    if (loadInternalCalibParams()) {
        m_devLog->runTimeInfo("Load camera flash parameters OK!\n");
        return;
    }
    m_devLog->runTimeError("This camera cannot get internal parameters!\n");
    m_devLog->runTimeError("You should flash the calibration parameters or load it from disk.\n");
}

bool KorvellCamera::loadInternalCalibParams()
{
    // Both flags are cleared first, so a load that fails at any step leaves them describing this
    // load, not an earlier one.
    m_nodeWithoutCamera = false;
    m_flashCalibrationLoaded = false;
    CalibrationTempFile temp;
    if (!temp.made()) {
        m_devLog->runTimeError("mkstemp file error!\n");
        return false;
    }
    // The block goes through the descriptor mkstemp gave, so no other file can take the
    // name's place between creating and filling it.
    ReadCalibrationToDescriptor read(temp.descriptor());
    MaintenanceReport found;
    const bool readDone = runReported(getDeviceNode(), read, found);
    // Set before the read result is checked, so a caller can tell a node without a camera from a
    // read that failed on a camera.
    m_nodeWithoutCamera = !found.cameraAtNode;
    if (!readDone) {
        m_devLog->runTimeError("read to tmp file failed, maybe mkstemp file error!\n");
        return false;
    }
    // The temporary file is still open and present here. It is removed only when temp goes out of
    // scope on return.
    if (!loadCalibParams(std::string(temp.name()))) {
        m_devLog->runTimeError("load tmp file failed, temp file permission error!\n");
        return false;
    }
    m_flashCalibrationLoaded = true;
    return true;
}

bool KorvellCamera::updateFirmware(std::string path)
{
    UpdateFirmware update(path);
    return runOnCameraAtNode(getDeviceNode(), &update);
}

bool KorvellCamera::updateCalibParams2Flash(std::string path)
{
    WriteCalibration write(path);
    return runOnCameraAtNode(getDeviceNode(), &write);
}

bool KorvellCamera::updateFirmware(std::string path, MaintenanceReport& report)
{
    UpdateFirmware update(path);
    return runReported(getDeviceNode(), update, report);
}

bool KorvellCamera::updateCalibParams2Flash(std::string path, MaintenanceReport& report)
{
    WriteCalibration write(path);
    return runReported(getDeviceNode(), write, report);
}

bool KorvellCamera::checkFirmwareVersion(std::string& version)
{
    VersionString build(version);
    return runOnCameraAtNode(getDeviceNode(), &build);
}
