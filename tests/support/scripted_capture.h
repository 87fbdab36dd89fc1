#ifndef KIT_TESTS_SCRIPTED_CAPTURE_H
#define KIT_TESTS_SCRIPTED_CAPTURE_H

#include <deque>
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
};

#endif
