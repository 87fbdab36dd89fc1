// The capture thread and the getters of the captured pair.
#include "stereo_camera.h"

#include <unistd.h>

#include <opencv2/imgproc.hpp>

#include "capture_pass.h"
#include "frame_share.h"
#include "omnidir_rectify.h"
#include "recycled_images.h"
#include "rectify_size.h"

namespace {

// The pair the rectified getters read on this thread: the buffers come back on the next call
// instead of new memory being mapped for every pair. Shared by both forms of the getter.
struct PairScratch {
    cv::Mat first, second;
};
thread_local PairScratch pairScratch;

// An empty read means the device has nothing to give (unplugged, not streaming); a short
// pause keeps the loop from burning a core until it recovers or capture stops.
constexpr useconds_t emptyReadBackoffUs = 2000;

// The calibration describes the halves of a 1856 x 800 frame.
float rawScale(cv::Size raw) { return static_cast<float>(raw.width) / 1856.0f; }

// The tables need the calibration at the current frame size. A copy is scaled so the stored
// calibration stays as loaded.
cv::Mat scaledCameraMatrix(const cv::Mat& intrinsic, float scale)
{
    cv::Mat scaled = intrinsic.clone();
    scaled.rowRange(0, 2) *= scale;
    return scaled;
}

}  // namespace

// The float tables of both cameras in both geometries and the remap's form of each.
struct StereoCamera::RectifyTables {
    cv::Mat persp[2][2], longlat[2][2];
    RectifyTableSet set;
};

// What the tables are made from besides the calibration, fixed by startCapture: the capture
// thread makes them again from it when the frame size changes.
struct StereoCamera::RectifyRecipe {
    bool wanted = false;  // a rectified size and a whole calibration at the start
    cv::Size rectSize;
    cv::Mat perspective, longlat;
};

// The calibration as one thread's own: the caller may load or set another meanwhile.
struct StereoCamera::CalibrationCopy {
    cv::Mat xi[2], intrinsic[2], distortion[2], rotation[2], translation;

    bool complete() const
    {
        for (int camera = 0; camera < 2; ++camera) {
            if (xi[camera].empty() || intrinsic[camera].empty() || distortion[camera].empty() ||
                rotation[camera].empty()) {
                return false;
            }
        }
        return !translation.empty();
    }
};

StereoCamera::CalibrationCopy StereoCamera::copyCalibration() const
{
    std::lock_guard<std::mutex> lock(m_calibMutex);
    CalibrationCopy copy;
    copy.xi[0] = m_leftXi.clone();
    copy.xi[1] = m_rightXi.clone();
    copy.intrinsic[0] = m_leftIntrinsic.clone();
    copy.intrinsic[1] = m_rightIntrinsic.clone();
    copy.distortion[0] = m_leftDistortion.clone();
    copy.distortion[1] = m_rightDistortion.clone();
    copy.rotation[0] = m_leftRotation.clone();
    copy.rotation[1] = m_rightRotation.clone();
    copy.translation = m_translation.clone();
    return copy;
}

bool StereoCamera::makeRectifyTables(cv::Size raw, const RectifyRecipe& recipe, const CalibrationCopy& calibration,
                                     RectifyTables& tables) const
{
    const cv::Size rect = recipe.rectSize;
    try {
        const float scale = rawScale(raw);
        for (int camera = 0; camera < 2; ++camera) {
            const cv::Mat intrinsic = scaledCameraMatrix(calibration.intrinsic[camera], scale);
            const double xi = calibration.xi[camera].at<double>(0, 0);
            initRectifyMap(intrinsic, calibration.distortion[camera], calibration.rotation[camera], recipe.perspective,
                           xi, xi, rect, 2, tables.persp[camera][0], tables.persp[camera][1]);
            initRectifyMap(intrinsic, calibration.distortion[camera], calibration.rotation[camera], recipe.longlat, xi,
                           0, rect, 1, tables.longlat[camera][0], tables.longlat[camera][1]);
            tables.set.persp[camera].set(tables.persp[camera][0], tables.persp[camera][1]);
            tables.set.longlat[camera].set(tables.longlat[camera][0], tables.longlat[camera][1]);
        }
        tables.set.source = cv::Size(raw.width >> 1, raw.height);
        return true;
    } catch (const std::exception&) {
        // Memory the machine would not give after all (an address-space limit, a machine
        // that filled up meanwhile): the size is refused like one that was known too large.
        tables = RectifyTables();
        m_log->runTimeError("Rectified frame size %dx%d refused: its rectification tables cannot be made!\n",
                            rect.width, rect.height);
        return false;
    }
}

void StereoCamera::installRectifyTables(RectifyTables&& tables)
{
    for (int camera = 0; camera < 2; ++camera) {
        for (int k = 0; k < 2; ++k) {
            m_perspMap[camera][k] = tables.persp[camera][k];
            m_longlatMap[camera][k] = tables.longlat[camera][k];
        }
    }
    m_tables = std::move(tables.set);
    m_tablesReady = m_tables.complete();
}

void StereoCamera::convertRectifyTables()
{
    RectifyTables tables;
    for (int camera = 0; camera < 2; ++camera) {
        for (int k = 0; k < 2; ++k) {
            tables.persp[camera][k] = m_perspMap[camera][k];
            tables.longlat[camera][k] = m_longlatMap[camera][k];
        }
        tables.set.persp[camera].set(m_perspMap[camera][0], m_perspMap[camera][1]);
        tables.set.longlat[camera].set(m_longlatMap[camera][0], m_longlatMap[camera][1]);
    }
    tables.set.anySize = true;
    std::lock_guard<std::mutex> lock(m_captureMutex);
    installRectifyTables(std::move(tables));
}

bool StereoCamera::rectifyTablesReady() const { return m_tablesReady; }

bool StereoCamera::startCapture(bool transmit, bool shareMemory)
{
    // One reader of the device at a time.
    if (m_captureThread) {
        m_log->runTimeError("Capture is already running!\n");
        return false;
    }
    if (transmit) m_transmit = true;
    if (shareMemory) m_shareMemory = true;

    const cv::Size raw = m_rawFrameSize.load();
    const CalibrationCopy calibration = copyCalibration();
    RectifyRecipe recipe;
    recipe.wanted = m_rectFrameSize.width > 0 && m_rectFrameSize.height > 0 && calibration.complete();
    if (recipe.wanted) {
        std::string refusal;
        if (!rectifyTablesFit(m_rectFrameSize, refusal)) {
            m_log->runTimeError("%s!\n", refusal.c_str());
            return false;
        }
        recipe.rectSize = m_rectFrameSize;
        recipe.perspective = perspectiveCameraMatrix(m_rectFrameSize, m_hFov);
        recipe.longlat = longlatCameraMatrix(m_rectFrameSize, m_longlatFov, m_lensFov);
        RectifyTables tables;
        if (!makeRectifyTables(raw, recipe, calibration, tables)) return false;
        // The caller may change the handed-out matrix in place; the capture thread keeps its own.
        m_rectCameraMatrix = recipe.perspective.clone();
        std::lock_guard<std::mutex> lock(m_captureMutex);
        installRectifyTables(std::move(tables));
    }
    m_log->runTimeInfo("Initialize parameters OK!\n");

    m_captureRunning = true;
    m_captureThread.reset(new std::thread(&StereoCamera::captureLoop, this, raw, std::move(recipe)));
    return true;
}

void StereoCamera::serveFrameSize(cv::Size& served, cv::Size delivered, const RectifyRecipe& recipe)
{
    if (delivered == served) return;
    m_log->runTimeWarning("The device delivers %dx%d frames, not %dx%d: they are split, masked and rectified as "
                          "%dx%d frames.\n",
                          delivered.width, delivered.height, served.width, served.height, delivered.width,
                          delivered.height);
    storeRawFrameSize(delivered);
    served = delivered;
    if (!recipe.wanted) return;
    // Made from the calibration as it stands now, which the caller may have loaded or set
    // since the start; one that lacks a value makes no tables, and none of the old size stay.
    RectifyTables tables;
    const CalibrationCopy calibration = copyCalibration();
    if (calibration.complete()) {
        makeRectifyTables(delivered, recipe, calibration, tables);
    } else {
        m_log->runTimeError("The calibration is incomplete: no rectification tables for %dx%d frames!\n",
                            delivered.width, delivered.height);
        // That is the getters' cause too: their own line would name another.
        m_tablesMissingReported = true;
    }
    std::lock_guard<std::mutex> lock(m_captureMutex);
    installRectifyTables(std::move(tables));
}

void StereoCamera::captureLoop(cv::Size raw, RectifyRecipe recipe)
{
    // A segment that cannot be set up (another owner's, too small) costs the export only:
    // the camera keeps capturing, and the program that hosts it keeps running.
    FrameShareSegment share;
    bool sharing = false, shareMisfitReported = false;
    if (m_shareMemory) {
        const FrameShareSegment::Result opened = share.open(9000 + getPosNumber(), raw, rawScale(raw));
        if (opened == FrameShareSegment::Result::CreateFailed) m_log->runTimeError("share memory alloc create failed!\n");
        if (opened == FrameShareSegment::Result::AttachFailed) m_log->runTimeError("share memory shmat failed!\n");
        sharing = opened == FrameShareSegment::Result::Ok;
    }

    // The size the mask and the tables are made for.
    cv::Size served = raw, delivered = raw;
    cv::Mat frame;
    if (m_capture) {
        // A stop ends the warm-up too: a device that delivers nothing holds each read for the
        // driver's whole wait.
        for (int i = 0; i < 10 && m_opened; ++i) {
            m_capture->read(frame);
            // The mask's radius follows the size the device really delivers.
            if (!frame.empty()) {
                delivered = frame.size();
                storeRawFrameSize(delivered);
            }
        }
    }
    if (m_opened) serveFrameSize(served, delivered, recipe);
    m_log->runTimeInfo("Start capture ...\n");
    usleep(50 * 1000);
    if (m_transmit && m_transmode != -1) openStream();

    // The halves are published without a copy: the loop writes only into buffers of earlier
    // passes that nobody holds any more, so a published pair never changes.
    RecycledImages halves;
    cv::Mat colour;
    int refusedType = -1;
    while (m_opened) {
        const double start = static_cast<double>(cv::getTickCount());
        if (!m_capture || !m_capture->read(frame) || frame.empty()) {
            usleep(emptyReadBackoffUs);
            continue;
        }
        // Another program may switch the device's mode at any time.
        serveFrameSize(served, frame.size(), recipe);
        cv::Mat left = halves.take(), right = halves.take();
        if (!splitRawFrame(frame, m_fisheyeRadius, colour, left, right)) {
            // One line per change of kind, not one per frame.
            if (frame.type() != refusedType) {
                m_log->runTimeError("Frames of type %s skipped: the camera takes 8-bit B, G, R or grey frames!\n",
                                    cv::typeToString(frame.type()).c_str());
                refusedType = frame.type();
            }
            continue;
        }
        refusedType = -1;
        if (sharing && !share.fits(left) && !shareMisfitReported) {
            // The segment was made for the size set before the device answered; a reader
            // waiting on it would otherwise never learn why nothing comes.
            m_log->runTimeError("share memory holds %dx%d images, the device delivers %dx%d: frames are not shared!\n",
                                share.imageShape().width, share.imageShape().height, left.cols, left.rows);
            shareMisfitReported = true;
        }
        if (sharing) share.offer(left);
        m_frameRate = static_cast<float>(cv::getTickFrequency() /
                                         static_cast<float>(static_cast<double>(cv::getTickCount()) - start));

        std::lock_guard<std::mutex> lock(m_captureMutex);
        m_captureFrame.first = left;
        m_captureFrame.second = right;
        m_captureFrame.timestamp = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::system_clock::now().time_since_epoch());
        ++m_captureSeq;
        m_captureCond.notify_all();
        halves.give(std::move(left));
        halves.give(std::move(right));
        // Keeps woken getters off the lock for a moment, as the camera's consumers expect.
        usleep(1000);
    }

    m_log->runTimeInfo("Exit capture frame worker ...\n");
    if (sharing) share.close(*m_log);
    {
        std::lock_guard<std::mutex> lock(m_captureMutex);
        m_captureRunning = false;
    }
    m_captureCond.notify_all();
}

bool StereoCamera::stopCapture()
{
    m_opened = false;
    // No pair comes after a stop: every getter waiting for one is sent away now, not when the
    // capture thread's read in progress ends, which on a device that stopped delivering
    // takes as long as the driver's wait for a frame. Cleared under the lock, so no waiter
    // misses it.
    {
        std::lock_guard<std::mutex> lock(m_captureMutex);
        m_captureRunning = false;
    }
    m_captureCond.notify_all();
    if (m_captureThread) {
        m_captureThread->join();
        m_captureThread.reset();
        m_log->runTimeInfo("Stop get frame done.\n");
    }
    return true;
}

bool StereoCamera::waitCapturePublication(std::unique_lock<std::mutex>& lock)
{
    const uint64_t seen = m_captureSeq;
    const uint64_t wakeups = m_captureWakeups;
    m_captureCond.wait(lock,
                       [&] { return m_captureSeq != seen || !m_captureRunning || m_captureWakeups != wakeups; });
    return m_captureSeq != seen;
}

bool StereoCamera::getRawFrame(cv::Mat& frame, std::chrono::microseconds& timestamp)
{
    std::unique_lock<std::mutex> lock(m_captureMutex);
    if (!waitCapturePublication(lock)) return false;
    if (m_captureFrame.first.empty() || m_captureFrame.second.empty()) return false;
    // A new image every call: a copy the caller kept of an earlier frame never changes.
    cv::Mat joined;
    cv::hconcat(m_captureFrame.first, m_captureFrame.second, joined);
    frame = joined;
    timestamp = m_captureFrame.timestamp;
    if (m_transmit && m_transmode == 0) writeStream(m_captureFrame.second);
    if (m_transmit && m_transmode == 1) writeStream(frame);
    return !frame.empty();
}

bool StereoCamera::getStereoFrame(cv::Mat& left, cv::Mat& right, std::chrono::microseconds& timestamp)
{
    std::unique_lock<std::mutex> lock(m_captureMutex);
    if (!waitCapturePublication(lock)) return false;
    // The caller's own copies: nothing it does with them reaches the camera's buffers, and
    // nothing the camera does later reaches them.
    copyToOwnBuffer(m_captureFrame.first, left);
    copyToOwnBuffer(m_captureFrame.second, right);
    timestamp = m_captureFrame.timestamp;
    return !left.empty() && !right.empty();
}

bool StereoCamera::tablesMissing(std::initializer_list<cv::Mat*> outputs)
{
    if (rectifyTablesReady()) {
        // Read first: the getters of several threads pass here on every frame.
        if (m_tablesMissingReported) m_tablesMissingReported = false;
        return false;
    }
    for (cv::Mat* output : outputs) output->release();
    // Programs retry a failed getter every millisecond: one line tells the cause, one per
    // call would bury everything else on the console.
    if (!m_tablesMissingReported.exchange(true)) {
        m_log->runTimeError("No rectification tables: a calibration and a rectified size are needed before "
                            "startCapture!\n");
    }
    return true;
}

bool StereoCamera::takeRectifiablePair(cv::Mat& first, cv::Mat& second, std::chrono::microseconds& timestamp,
                                       RectifyTableSet& tables, std::initializer_list<cv::Mat*> outputs)
{
    // Tables for a new frame size are installed before the first pair of that size is
    // published, so a pair that does not fit the tables is older than them and the next one
    // fits; a device switched again and again gets a few tries, then the call fails.
    for (int tries = 0; tries < 3; ++tries) {
        if (tablesMissing(outputs)) return false;
        if (!getStereoFrame(first, second, timestamp)) return false;
        {
            std::lock_guard<std::mutex> lock(m_captureMutex);
            tables = m_tables;
        }
        if (tables.complete() && tables.fits(first.size())) return true;
    }
    for (cv::Mat* output : outputs) output->release();
    return false;
}

bool StereoCamera::getRectStereoFrame(cv::Mat& left, cv::Mat& right, cv::Mat& rectFirst,
                                      std::chrono::microseconds& timestamp)
{
    cv::Mat& first = pairScratch.first;
    cv::Mat& second = pairScratch.second;
    RectifyTableSet tables;
    if (!takeRectifiablePair(first, second, timestamp, tables, {&left, &right, &rectFirst})) return false;
    // Each output is the caller's own: written in place only where the caller alone holds
    // its buffer, so nothing a caller kept of an earlier pair changes.
    tables.persp[0].apply(first, rectFirst);
    if (m_depthmode == 2) {
        // The same table on the same image: the first output equals the third.
        copyToOwnBuffer(rectFirst, left);
        tables.persp[1].apply(second, right);
    } else {
        tables.longlat[0].apply(first, left);
        tables.longlat[1].apply(second, right);
    }
    return !left.empty() && !right.empty() && !rectFirst.empty();
}

bool StereoCamera::getRectStereoFrame(cv::Mat& left, cv::Mat& right, cv::Mat& rectFirst)
{
    std::chrono::microseconds timestamp(0);
    return getRectStereoFrame(left, right, rectFirst, timestamp);
}

bool StereoCamera::getRectStereoFrame(cv::Mat& left, cv::Mat& right)
{
    cv::Mat& first = pairScratch.first;
    cv::Mat& second = pairScratch.second;
    std::chrono::microseconds timestamp(0);
    RectifyTableSet tables;
    if (!takeRectifiablePair(first, second, timestamp, tables, {&left, &right})) return false;
    tables.persp[0].apply(first, left);
    tables.persp[1].apply(second, right);
    if (m_transmit && m_transmode == 2) writeStream(right);
    if (m_transmit && m_transmode == 3) {
        cv::Mat joined;
        cv::hconcat(left, right, joined);
        writeStream(joined);
    }
    return !left.empty() && !right.empty();
}
