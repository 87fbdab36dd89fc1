// The capture thread's per-frame pass at 1856 x 800 (split into halves and fisheye mask),
// against the best plain OpenCV form of it: each half in one pass, ANDed with a three-channel
// circle mask drawn once, into images that stay allocated.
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
    cv::Mat inside(kRaw.height, half, CV_8UC3, cv::Scalar::all(0));
    cv::circle(inside, cv::Point(half / 2, kRaw.height / 2), kRaw.width >> 2, cv::Scalar::all(255), cv::FILLED);
    cv::Mat left, right;
    for (auto _ : state) {
        cv::bitwise_and(frame.colRange(0, half), inside, left);
        cv::bitwise_and(frame.colRange(half, 2 * half), inside, right);
        benchmark::DoNotOptimize(left.data);
    }
}

}  // namespace

BENCHMARK(RefCapturePass)->Name("Ref/CapturePass1856x800")->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(KitCapturePass)->Name("Kit/CapturePass1856x800")->UseRealTime()->Unit(benchmark::kMicrosecond);
