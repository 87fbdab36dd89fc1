// The capture thread's per-frame pass at 1856 x 800 (split into halves and fisheye mask),
// against plain OpenCV cloning both halves and blacking them through a circle mask.
#include <benchmark/benchmark.h>

#include <opencv2/imgproc.hpp>

#include "capture_pass.h"

namespace {

const cv::Size kRaw(1856, 800);

cv::Mat rawFrame()
{
    cv::Mat frame(kRaw, CV_8UC3);
    cv::randu(frame, cv::Scalar::all(0), cv::Scalar::all(256));
    return frame;
}

void KitCapturePass(benchmark::State& state)
{
    const cv::Mat frame = rawFrame();
    cv::Mat colour, left, right;
    for (auto _ : state) {
        splitRawFrame(frame, kRaw.width >> 2, colour, left, right);
        benchmark::DoNotOptimize(left.data);
    }
}

void RefCapturePass(benchmark::State& state)
{
    const cv::Mat frame = rawFrame();
    const int half = kRaw.width / 2;
    cv::Mat outside(kRaw.height, half, CV_8UC1, cv::Scalar(255));
    cv::circle(outside, cv::Point(half / 2, kRaw.height / 2), kRaw.width >> 2, cv::Scalar(0), cv::FILLED);
    for (auto _ : state) {
        cv::Mat left = frame.colRange(0, half).clone();
        cv::Mat right = frame.colRange(half, 2 * half).clone();
        left.setTo(cv::Scalar::all(0), outside);
        right.setTo(cv::Scalar::all(0), outside);
        benchmark::DoNotOptimize(left.data);
    }
}

}  // namespace

BENCHMARK(RefCapturePass)->Name("Ref/CapturePass1856x800")->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(KitCapturePass)->Name("Kit/CapturePass1856x800")->UseRealTime()->Unit(benchmark::kMicrosecond);
