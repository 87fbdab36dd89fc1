// The per-frame fisheye mask of both half images, against plain OpenCV blacking the same
// pixels through a mask image drawn once.
#include <benchmark/benchmark.h>

#include <opencv2/imgproc.hpp>

#include "omnidir_rectify.h"

namespace {

const cv::Size kHalfImage(928, 800);
// The radius is half the 928-pixel width, so the circle reaches the left and right edges of each
// half.
const int kRadius = 464;

void KitMask(benchmark::State& state)
{
    cv::Mat first(kHalfImage, CV_8UC3, cv::Scalar::all(200)), second(kHalfImage, CV_8UC3, cv::Scalar::all(100));
    for (auto _ : state) {
        // Both images are masked in place. From the second iteration on, the pixels outside the
        // circle are already black.
        convertRawFisheyeImage(kRadius, first, second);
        benchmark::DoNotOptimize(first.data);
    }
}

void RefMask(benchmark::State& state)
{
    cv::Mat first(kHalfImage, CV_8UC3, cv::Scalar::all(200)), second(kHalfImage, CV_8UC3, cv::Scalar::all(100));
    // The mask is drawn once: 255 outside the circle and 0 inside, so setTo blackens only the
    // outside.
    cv::Mat outside(kHalfImage, CV_8UC1, cv::Scalar(255));
    cv::circle(outside, cv::Point(kHalfImage.width / 2, kHalfImage.height / 2), kRadius, cv::Scalar(0), cv::FILLED);
    for (auto _ : state) {
        first.setTo(cv::Scalar::all(0), outside);
        second.setTo(cv::Scalar::all(0), outside);
        benchmark::DoNotOptimize(first.data);
    }
}

}  // namespace

BENCHMARK(RefMask)->Name("Ref/FisheyeMask928x800")->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(KitMask)->Name("Kit/FisheyeMask928x800")->UseRealTime()->Unit(benchmark::kMicrosecond);
