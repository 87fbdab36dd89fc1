#ifndef KIT_TESTS_SCRIPTED_CAPTURE_H
#define KIT_TESTS_SCRIPTED_CAPTURE_H

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include <opencv2/videoio.hpp>

// A capture device driven by the test: it reports itself opened or not, records every
// property the camera asks for, and hands out queued frames (or a frame generator's
// output) from read().
class ScriptedCapture : public cv::VideoCapture {
public:
    explicit ScriptedCapture(bool opened = true) : opened(opened) {}

    bool isOpened() const override { return opened; }
    bool set(int propId, double value) override;
    double get(int propId) const override;
    bool read(cv::OutputArray image) override;

    void queueFrame(const cv::Mat& frame);
    // Once the queue is empty, every read hands out generator(n), n counting the generated
    // frames from 0. Without a generator an empty queue gives empty reads.
    void setFrameGenerator(std::function<cv::Mat(int)> generator);
    // Reads are paced like a camera at this rate (0: as fast as asked).
    void setFrameRate(double framesPerSecond);
    // From now on a read holds until endStall(), then fails without a frame: a device that
    // stopped delivering, whose driver gives up on a read only after its wait for a frame.
    void stall();
    void endStall();
    // Whether a read is held by the stall right now.
    bool readHeld() const;
    // Every property request in the order it arrived.
    std::vector<std::pair<int, double>> requests() const;
    int readCount() const;

private:
    bool opened;
    mutable std::mutex lock;
    std::map<int, double> properties;
    std::vector<std::pair<int, double>> requestLog;
    std::deque<cv::Mat> frames;
    int reads = 0;
    bool stalled = false;
    bool holding = false;
    std::condition_variable stallEnded;
    int generated = 0;
    std::function<cv::Mat(int)> generator;
    std::chrono::steady_clock::duration frameInterval{0};
    std::chrono::steady_clock::time_point nextFrame{};
};

#endif
