// The compute thread's pass on one 1856 x 800 rig frame: rectify the pair (three remaps)
// and match it with the camera's SGBM settings, against the same OpenCV calls written out.
#include <benchmark/benchmark.h>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include "bench_camera.h"
#include "stereo_matcher.h"

namespace {

// Halves of the rig's masked frame and the camera's long-lat and perspective tables.
struct ComputeInput {
    cv::Mat left, right;
    cv::Mat longlat[2][2], persp[2][2];
};

const ComputeInput& input()
{
    static const ComputeInput prepared = [] {
        ComputeInput in;
        ExposedCamera camera(0);
        camera.m_log->setLogLevel(-1);
        prepareRigCamera(camera, cv::Size(1856, 800), 0);
        camera.startCapture(false, false);
        std::chrono::microseconds timestamp(0);
        camera.getStereoFrame(in.left, in.right, timestamp);
        camera.stopCapture();
        for (int c = 0; c < 2; ++c) {
            for (int k = 0; k < 2; ++k) {
                in.longlat[c][k] = camera.m_longlatMap[c][k].clone();
                in.persp[c][k] = camera.m_perspMap[c][k].clone();
            }
        }
        return in;
    }();
    return prepared;
}

void KitComputePass(benchmark::State& state)
{
    const ComputeInput& in = input();
    cv::Ptr<cv::StereoMatcher> matcher = createStereoMatcher(0);
    StereoMatchScratch scratch;
    cv::Mat rectFirst, left, right, disparity;
    for (auto _ : state) {
        cv::remap(in.left, rectFirst, in.persp[0][0], in.persp[0][1], cv::INTER_LINEAR, cv::BORDER_CONSTANT);
        cv::remap(in.left, left, in.longlat[0][0], in.longlat[0][1], cv::INTER_LINEAR, cv::BORDER_CONSTANT);
        cv::remap(in.right, right, in.longlat[1][0], in.longlat[1][1], cv::INTER_LINEAR, cv::BORDER_CONSTANT);
        computeDisparity(*matcher, 0, left, right, scratch, disparity);
        benchmark::DoNotOptimize(disparity.data);
    }
}

void RefComputePass(benchmark::State& state)
{
    const ComputeInput& in = input();
    cv::Ptr<cv::StereoSGBM> sgbm = cv::StereoSGBM::create(0, 32, 9, 1944, 7776, 0, 0, 0, 0, 0, cv::StereoSGBM::MODE_SGBM);
    cv::Mat rectFirst, left, right, fixedPoint, disparity;
    for (auto _ : state) {
        cv::remap(in.left, rectFirst, in.persp[0][0], in.persp[0][1], cv::INTER_LINEAR);
        cv::remap(in.left, left, in.longlat[0][0], in.longlat[0][1], cv::INTER_LINEAR);
        cv::remap(in.right, right, in.longlat[1][0], in.longlat[1][1], cv::INTER_LINEAR);
        sgbm->compute(left, right, fixedPoint);
        fixedPoint.convertTo(disparity, CV_32F, 1.0 / 16);
        benchmark::DoNotOptimize(disparity.data);
    }
}

}  // namespace

BENCHMARK(RefComputePass)->Name("Ref/ComputePass464x400")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(KitComputePass)->Name("Kit/ComputePass464x400")->UseRealTime()->Unit(benchmark::kMillisecond);
