/*
 * Implements a VideoCapture that the test drives, with all state behind one mutex. read() first
 * checks for a stall, then paces to the frame rate, then serves queued frames, then generator
 * output, and otherwise fails with an empty image.
 */
#include "scripted_capture.h"

#include <thread>

bool ScriptedCapture::set(int propId, double value)
{
    std::lock_guard<std::mutex> guard(lock);
    properties[propId] = value;
    requestLog.emplace_back(propId, value);
    // An unopened device still logs every request, but each set reports failure.
    return opened;
}

double ScriptedCapture::get(int propId) const
{
    std::lock_guard<std::mutex> guard(lock);
    auto found = properties.find(propId);
    // A property never set reads as 0.0.
    return found == properties.end() ? 0.0 : found->second;
}

bool ScriptedCapture::read(cv::OutputArray image)
{
    std::unique_lock<std::mutex> guard(lock);
    // Counts every read, including stalled and empty ones.
    ++reads;
    if (stalled) {
        // `holding` lets readHeld report a parked read; the wait releases the mutex, so endStall
        // can get in.
        holding = true;
        stallEnded.wait(guard, [this] { return !stalled; });
        holding = false;
        image.release();
        return false;
    }
    // `nextFrame` is when the next frame is due. At 10 fps, a read at t=0 sets it to 100 ms; a
    // read at t=30 ms sleeps until 100 ms and sets 200 ms. A read after a long gap starts again
    // from `now`, so there is no burst to catch up.
    if (frameInterval.count() > 0) {
        // A camera hands out one frame per interval, whenever it is asked.
        const auto now = std::chrono::steady_clock::now();
        if (nextFrame > now) {
            const auto due = nextFrame;
            // The mutex is released while sleeping so that other calls are not blocked.
            guard.unlock();
            std::this_thread::sleep_until(due);
            guard.lock();
        }
        nextFrame = std::max(nextFrame, now) + frameInterval;
    }
    if (!frames.empty()) {
        frames.front().copyTo(image);
        frames.pop_front();
        return true;
    }
    if (generator) {
        // The index and a copy of the generator are taken under the lock. The generator runs
        // outside it, so a slow generator blocks no other call and a concurrent setFrameGenerator
        // cannot replace the function mid-call.
        const int index = generated++;
        const std::function<cv::Mat(int)> make = generator;
        guard.unlock();
        make(index).copyTo(image);
        return !image.empty();
    }
    image.release();
    return false;
}

void ScriptedCapture::stall()
{
    std::lock_guard<std::mutex> guard(lock);
    stalled = true;
}

void ScriptedCapture::endStall()
{
    {
        std::lock_guard<std::mutex> guard(lock);
        stalled = false;
    }
    // Notified after the lock is released, so woken readers can take it at once.
    stallEnded.notify_all();
}

bool ScriptedCapture::readHeld() const
{
    std::lock_guard<std::mutex> guard(lock);
    return holding;
}

void ScriptedCapture::queueFrame(const cv::Mat& frame)
{
    std::lock_guard<std::mutex> guard(lock);
    // Cloned, so later writes to the caller's image do not change the queued frame.
    frames.push_back(frame.clone());
}

void ScriptedCapture::setFrameGenerator(std::function<cv::Mat(int)> newGenerator)
{
    std::lock_guard<std::mutex> guard(lock);
    generator = std::move(newGenerator);
}

void ScriptedCapture::setFrameRate(double framesPerSecond)
{
    std::lock_guard<std::mutex> guard(lock);
    // A rate of zero or below turns pacing off; 25 fps gives a 40 ms interval.
    frameInterval = framesPerSecond > 0 ? std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                              std::chrono::duration<double>(1.0 / framesPerSecond))
                                        : std::chrono::steady_clock::duration(0);
}

std::vector<std::pair<int, double>> ScriptedCapture::requests() const
{
    std::lock_guard<std::mutex> guard(lock);
    return requestLog;
}

int ScriptedCapture::readCount() const
{
    std::lock_guard<std::mutex> guard(lock);
    return reads;
}
