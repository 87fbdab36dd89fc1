/*
 * Builds and configures the camera: each public constructor delegates to one of the two
 * device-taking ones, which reset the members, create the log and open the capture device, the
 * file form only after its configuration reads. Setters store their value first, then pass frame
 * size or rate to the device when one exists; getters return stored values.
 */
#include "stereo_camera.h"

#include <utility>

StereoCamera::StereoCamera() : StereoCamera(0) {}

StereoCamera::StereoCamera(int deviceNode)
    : StereoCamera(deviceNode, std::unique_ptr<cv::VideoCapture>())
{
}

StereoCamera::StereoCamera(std::string configFile)
    : StereoCamera(std::move(configFile), std::unique_ptr<cv::VideoCapture>())
{
}

StereoCamera::StereoCamera(int deviceNode, std::unique_ptr<cv::VideoCapture> capture)
{
    initMembers();
    m_deviceNode = deviceNode;
    m_logLevel = 1;
    createLog();
    openDevice(std::move(capture), false);
}

StereoCamera::StereoCamera(std::string configFile, std::unique_ptr<cv::VideoCapture> capture)
{
    initMembers();
    // The log is made after the file is read so it takes the configured name and level; a failed
    // read is therefore reported only once the log exists.
    const bool loaded = readConfig(configFile);
    createLog();
    if (!loaded) {
        m_log->runTimeError("Load %s error!\n", configFile.c_str());
        return;
    }
    openDevice(std::move(capture), true);
}

StereoCamera::~StereoCamera()
{
    // Compute reads from capture, so it stops first; both calls are the class's own.
    StereoCamera::stopStereoCompute();
    StereoCamera::stopCapture();
    m_opened = false;
}

void StereoCamera::initMembers()
{
    m_fisheyeRadius = 0;
    m_algorithm = 0;
    m_logLevel = 1;
    m_deviceNode = 0;
    m_posNumber = 0;
    m_serialNumber = 0;
    m_threshold = 120;
    m_frameRate = 30.0f;
    m_ipLastSegment = 15;
    m_shareMemory = false;
    m_transmit = false;
    m_opened = false;
    m_computing = false;
    m_maxDepth = 1.0f;
    m_minDepth = 0.05f;
    m_transmode = -1;
    m_transrate = 0.0;
    m_hFov = 90.0;
    m_defaultHFov = 90.0;
    m_lensFov = 222.0;
    m_longlatFov = 180.0;
    m_depthmode = 1;
    m_rawFrameSize.store(cv::Size(0, 0));
    m_rectFrameSize = cv::Size(0, 0);
    m_logName = "StereoCamera";
    m_ipPrefix = "192.168.1.";
}

void StereoCamera::createLog()
{
    m_log.reset(new SystemLog(m_logName));
    m_log->setLogLevel(m_logLevel);
}

void StereoCamera::openDevice(std::unique_ptr<cv::VideoCapture> capture, bool askConfiguredMode)
{
    // A supplied device is taken over as is; otherwise OpenCV opens the device node with any
    // backend, so node 2 opens /dev/video2.
    if (capture) {
        m_capture = std::move(capture);
    } else {
        m_capture.reset(new cv::VideoCapture(m_deviceNode, cv::CAP_ANY));
    }
    if (askConfiguredMode) {
        const cv::Size size = m_rawFrameSize.load();
        m_capture->set(cv::CAP_PROP_FRAME_WIDTH, size.width);
        m_capture->set(cv::CAP_PROP_FRAME_HEIGHT, size.height);
        m_capture->set(cv::CAP_PROP_FPS, m_frameRate.load());
    }
    // A device that did not open leaves m_opened false; nothing here retries.
    if (m_capture->isOpened()) {
        m_opened = true;
    }
}

void StereoCamera::storeRawFrameSize(cv::Size size)
{
    m_rawFrameSize.store(size);
    // The radius is a quarter of the raw width: 1856 gives 464, 928 gives 232.
    m_fisheyeRadius = size.width >> 2;
}

bool StereoCamera::isOpened() { return m_opened; }

bool StereoCamera::setLogLevel(int level)
{
    // A negative level is stored too and only the return value refuses it; the log already made
    // keeps its level.
    m_logLevel = level;
    return level >= 0;
}

bool StereoCamera::setPosNumber(int posNumber)
{
    m_posNumber = posNumber;
    return true;
}

bool StereoCamera::setSerialNumber(int serialNumber)
{
    m_serialNumber = serialNumber;
    return true;
}

bool StereoCamera::setRawFrameRate(int frameRate)
{
    // The rate is kept even when there is no device and false is returned.
    m_frameRate = static_cast<float>(frameRate);
    if (!m_capture) return false;
    m_capture->set(cv::CAP_PROP_FPS, frameRate);
    return true;
}

bool StereoCamera::setRawFrameSize(cv::Size size)
{
    // Any other size is refused before anything is stored, so size and radius stay as they were.
    if (size != cv::Size(1856, 800) && size != cv::Size(928, 400)) {
        m_log->runTimeError("Image size must be 1856×800 or 928×400!\n");
        return false;
    }
    storeRawFrameSize(size);
    if (!m_capture) return false;
    m_capture->set(cv::CAP_PROP_FRAME_WIDTH, size.width);
    m_capture->set(cv::CAP_PROP_FRAME_HEIGHT, size.height);
    return true;
}

bool StereoCamera::setRectFrameSize(cv::Size size)
{
    m_rectFrameSize = size;
    // Every size is stored; a zero width is stored too but reported as false.
    return size.width != 0;
}

int StereoCamera::getLogLevel() const { return m_logLevel; }
int StereoCamera::getDeviceNode() const { return m_deviceNode; }
int StereoCamera::getPosNumber() const { return m_posNumber; }
int StereoCamera::getSerialNumber() const { return m_serialNumber; }
float StereoCamera::getRawFrameRate() const { return m_frameRate; }
cv::Size StereoCamera::getRawFrameSize() const { return m_rawFrameSize.load(); }
