#ifndef CAMERA_SDK_STEREO_CAMERA_H
#define CAMERA_SDK_STEREO_CAMERA_H

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

#include "rectify_table.h"
#include "system_log.h"

class DepthGeometry;

// One coloured point of a point cloud: position in metres, colour in B, G, R order.
struct PCL {
    PCL() : point(0, 0, 0), color(0, 0, 0) {}
    cv::Vec<float, 3> point;
    cv::Vec<unsigned char, 3> color;
};

// A frame size that capture writes while other threads read it, never torn.
class AtomicFrameSize {
public:
    AtomicFrameSize() : packed(0) {}
    void store(cv::Size size)
    {
        packed.store((static_cast<uint64_t>(static_cast<uint32_t>(size.width)) << 32) |
                     static_cast<uint32_t>(size.height));
    }
    cv::Size load() const
    {
        const uint64_t value = packed.load();
        return cv::Size(static_cast<int32_t>(value >> 32), static_cast<int32_t>(value & 0xffffffffu));
    }

private:
    std::atomic<uint64_t> packed;
};

// The stereo fisheye camera module on one Linux video device: capture, rectification,
// matching, depth, point clouds, frame export and the configuration and calibration files.
// Every public operation is virtual and the order of the virtual table is part of the
// interface that derived camera classes rely on.
class StereoCamera {
public:
    // A published pair: left/right halves from capture, or rectified image and
    // disparity from compute, with the capture time in microseconds since the epoch.
    struct TimeFrame {
        TimeFrame() : first(), second(), timestamp(0) {}
        cv::Mat first;
        cv::Mat second;
        std::chrono::microseconds timestamp;
    };

    // Opens /dev/video0.
    StereoCamera();
    // Opens /dev/videoN through OpenCV; isOpened tells whether that worked.
    explicit StereoCamera(int deviceNode);
    // Reads the configuration file, then opens the device node it names with the configured
    // raw size and frame rate. A file that cannot be read leaves the camera unopened.
    explicit StereoCamera(std::string configFile);
    virtual ~StereoCamera();

    virtual bool isOpened();
    virtual bool setLogLevel(int level);
    virtual bool setPosNumber(int posNumber);
    virtual bool setSerialNumber(int serialNumber);
    virtual bool setRawFrameRate(int frameRate);
    virtual bool setRawFrameSize(cv::Size size);
    virtual bool setRectFrameSize(cv::Size size);
    virtual bool setCalibParams(std::vector<cv::Mat> params, bool right);

    virtual int getLogLevel() const;
    virtual int getDeviceNode() const;
    virtual int getPosNumber() const;
    virtual int getSerialNumber() const;
    virtual float getRawFrameRate() const;
    virtual cv::Size getRawFrameSize() const;

    virtual bool getRawFrame(cv::Mat& frame, std::chrono::microseconds& timestamp);
    virtual bool getStereoFrame(cv::Mat& left, cv::Mat& right, std::chrono::microseconds& timestamp);
    virtual bool getDepthFrame(cv::Mat& depth, bool color, std::chrono::microseconds& timestamp);
    virtual bool getDepthFrame(cv::Mat& disparity, cv::Mat& depth);
    virtual bool getPointCloud(std::vector<cv::Vec<float, 3>>& points, std::chrono::microseconds& timestamp);
    virtual bool getPointCloud(std::vector<PCL>& points, std::chrono::microseconds& timestamp);
    virtual bool getCalibParams(std::vector<cv::Mat>& params, bool right);
    virtual bool getRectStereoFrame(cv::Mat& left, cv::Mat& right, cv::Mat& rectFirst);
    virtual bool getRectStereoFrame(cv::Mat& left, cv::Mat& right);
    virtual bool getRectStereoFrame(cv::Mat& left, cv::Mat& right, cv::Mat& rectFirst,
                                    std::chrono::microseconds& timestamp);

    virtual bool loadConfig(std::string file);
    virtual bool loadCalibParams(std::string file);
    virtual bool saveConfig(std::string file);
    virtual bool saveCalibParams(std::string file);

    virtual bool startCapture(bool transmit, bool shareMemory);
    virtual bool startStereoCompute();
    virtual bool stopStereoCompute();
    virtual bool stopCapture();

    // Network prefix of the stream's destination, three numbers each followed by a dot
    // ("a.b.c."); the last number is the configured last address segment. Refuses other forms.
    bool setStreamNetworkPrefix(const std::string& prefix);
    const std::string& getStreamNetworkPrefix() const { return m_ipPrefix; }

    StereoCamera(const StereoCamera&) = delete;
    StereoCamera& operator=(const StereoCamera&) = delete;

protected:
    // Construction with a capture device supplied by the caller, so derived classes and
    // tests can drive the object with a device of their own. A null device falls back to
    // the public constructors' behaviour: the camera opens /dev/videoN (N the device node)
    // through OpenCV. The camera counts as opened when the device it ends up with is open.
    // The file form reads the configuration first: when that fails, no device is opened (not
    // even the supplied one is kept) and the camera stays unopened; when it succeeds, the
    // configured raw size and frame rate are asked of the device.
    StereoCamera(int deviceNode, std::unique_ptr<cv::VideoCapture> capture);
    StereoCamera(std::string configFile, std::unique_ptr<cv::VideoCapture> capture);

    // Stores a raw frame size together with the fisheye radius that belongs to it.
    void storeRawFrameSize(cv::Size size);
    // Converts m_perspMap and m_longlatMap into the tables the remaps use; startCapture does
    // it after building them, a derived class that fills them itself calls it.
    void convertRectifyTables();

    int m_fisheyeRadius;
    int m_algorithm;
    int m_logLevel;
    int m_deviceNode;
    int m_posNumber;
    int m_serialNumber;
    int m_threshold;
    std::atomic<float> m_frameRate;
    int m_ipLastSegment;
    bool m_shareMemory;
    bool m_transmit;
    std::atomic<bool> m_opened;
    std::atomic<bool> m_computing;
    float m_maxDepth;
    float m_minDepth;
    int m_transmode;
    double m_transrate;
    double m_hFov;
    double m_defaultHFov;
    double m_lensFov;
    double m_longlatFov;
    int m_depthmode;
    cv::VideoWriter m_videoWriter;
    AtomicFrameSize m_rawFrameSize;
    cv::Size m_rectFrameSize;
    TimeFrame m_captureFrame;
    TimeFrame m_computeFrame;
    cv::Mat m_leftXi, m_leftRotation, m_leftIntrinsic, m_leftDistortion;
    cv::Mat m_rightXi, m_rightRotation, m_rightIntrinsic, m_rightDistortion;
    cv::Mat m_translation;
    // Held while the nine matrices above are replaced, and while the capture thread copies them
    // to make rectification tables for a new frame size.
    mutable std::mutex m_calibMutex;
    cv::Mat m_rectCameraMatrix;
    cv::Mat m_perspMap[2][2];
    cv::Mat m_longlatMap[2][2];
    // The tables above in the form the remaps use; set by convertRectifyTables. The capture
    // thread replaces them when the frame size changes: replaced under m_captureMutex, and
    // the getters rectify with a copy taken under it.
    RectifyTableSet m_tables;
    // All four tables are there; readable on any thread while the tables are replaced.
    std::atomic<bool> m_tablesReady{false};
    std::unique_ptr<SystemLog> m_log;
    std::string m_logName;
    std::mutex m_captureMutex, m_computeMutex;
    std::condition_variable m_captureCond, m_computeCond;
    std::unique_ptr<cv::VideoCapture> m_capture;
    std::unique_ptr<std::thread> m_captureThread, m_computeThread;

    // Publication counters: a getter waits until the counter moves past the value it saw
    // on entry, so a spurious wake-up never hands out the same or an empty frame.
    uint64_t m_captureSeq = 0;  // guarded by m_captureMutex
    uint64_t m_computeSeq = 0;  // guarded by m_computeMutex
    // True from startCapture until stopCapture or the end of the capture loop; cleared under
    // m_captureMutex.
    std::atomic<bool> m_captureRunning{false};
    // CPU time the matchers have spent, in nanoseconds: tells the matcher's share of the
    // pipeline's work from everything around it.
    std::atomic<int64_t> m_matcherCpuNs{0};
    // Moved (under m_captureMutex) to send every capture-side waiter away empty-handed, when
    // compute stops while the device delivers nothing.
    uint64_t m_captureWakeups = 0;
    // Set once the missing rectification tables were reported; cleared when a getter finds them.
    std::atomic<bool> m_tablesMissingReported{false};
    // True while the compute loop (both lanes) runs; cleared as its last step.
    std::atomic<bool> m_computeLoopRunning{false};
    // The writer is opened by the capture thread and written by the getters' threads.
    std::mutex m_streamMutex;
    std::string m_ipPrefix;

private:
    struct RectifyTables;
    struct RectifyRecipe;
    struct CalibrationCopy;
    void captureLoop(cv::Size raw, RectifyRecipe recipe);
    void computeLoop();
    struct MatchLanes;
    struct MatchLane;
    struct MatchJob;
    void matchLane(MatchLanes& lanes);
    void matchAndPublish(MatchLanes& lanes, MatchLane& lane, MatchJob& job);
    void prepareDepthGeometry(DepthGeometry& geometry, int width) const;
    // The calibration's own copy, taken under m_calibMutex.
    CalibrationCopy copyCalibration() const;
    // The tables for frames of the given raw size; false with one error line naming the
    // rectified size when they cannot be made.
    bool makeRectifyTables(cv::Size raw, const RectifyRecipe& recipe, const CalibrationCopy& calibration,
                           RectifyTables& tables) const;
    // Takes the tables over as the camera's (the caller holds m_captureMutex).
    void installRectifyTables(RectifyTables&& tables);
    // Frames of another size than the one served (after the warm-up, or when another program
    // switched the device's mode): the mask and the tables follow the delivered size, with one
    // line saying so.
    void serveFrameSize(cv::Size& served, cv::Size delivered, const RectifyRecipe& recipe);
    // The next pair with a copy of the tables made for its size; false when no pair came (the
    // outputs left as they were) or no tables fit it (the outputs emptied).
    bool takeRectifiablePair(cv::Mat& first, cv::Mat& second, std::chrono::microseconds& timestamp,
                             RectifyTableSet& tables, std::initializer_list<cv::Mat*> outputs);
    // Wait under the held lock for the next publication; false when its loop stopped first.
    bool waitCapturePublication(std::unique_lock<std::mutex>& lock);
    bool waitComputePublication(std::unique_lock<std::mutex>& lock);
    bool rectifyTablesReady() const;
    // Without rectification tables: empties the outputs and returns true; the error line is
    // written once until the tables are there again.
    bool tablesMissing(std::initializer_list<cv::Mat*> outputs);
    bool takeCloudFrame(cv::Mat& image, cv::Mat& disparity, cv::Mat& depth, bool colored,
                        std::chrono::microseconds& timestamp);
    template <typename Point>
    bool pointCloud(std::vector<Point>& points, bool colored, std::chrono::microseconds& timestamp);
    void openStream();
    void writeStream(const cv::Mat& frame);

    void initMembers();
    void createLog();
    void openDevice(std::unique_ptr<cv::VideoCapture> capture, bool askConfiguredMode);
    bool readConfig(const std::string& file);

    // The members the calibration file's matrix keys fill.
    struct CalibKey;
    static const CalibKey* calibKeys(size_t& count);
};

#endif
