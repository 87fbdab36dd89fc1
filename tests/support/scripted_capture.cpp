/*
 * Stands in for a video device. It records every property write and hands out queued frames, all
 * under one mutex, so the camera's thread and the test can use it at once.
 */
#include "scripted_capture.h"

bool ScriptedCapture::set(int propId, double value)
{
    std::lock_guard<std::mutex> guard(lock);
    // get sees the latest value, while the log keeps every request, repeats included.
    properties[propId] = value;
    requestLog.emplace_back(propId, value);
    // A closed device still records the request but reports failure.
    return opened;
}

double ScriptedCapture::get(int propId) const
{
    std::lock_guard<std::mutex> guard(lock);
    auto found = properties.find(propId);
    // A property never set reads as 0.
    return found == properties.end() ? 0.0 : found->second;
}

bool ScriptedCapture::read(cv::OutputArray image)
{
    std::lock_guard<std::mutex> guard(lock);
    // Every call counts, including ones that find no frame.
    ++reads;
    if (frames.empty()) {
        image.release();
        return false;
    }
    frames.front().copyTo(image);
    frames.pop_front();
    return true;
}

void ScriptedCapture::queueFrame(const cv::Mat& frame)
{
    std::lock_guard<std::mutex> guard(lock);
    // The clone keeps later changes to the caller's Mat out of the queued frame.
    frames.push_back(frame.clone());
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
