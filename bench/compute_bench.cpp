// The compute thread's pass on one 1856 x 800 rig frame: rectify the pair (three remaps)
// and match it with the camera's SGBM settings, against the same OpenCV calls written out;
// and the rectification alone in both depth modes, the camera's getter against the same
// copies and remaps in plain OpenCV. The references remap with tables converted once into
// cv::remap's fixed-point form, as the camera does.
#include <benchmark/benchmark.h>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include "bench_camera.h"
#include "process_cpu.h"
#include "rectify_table.h"
#include "stereo_matcher.h"

namespace {

// Halves of the rig's masked frame and the camera's long-lat and perspective tables, as
// float tables and in cv::remap's fixed-point form ([camera][positions, cells]).
struct ComputeInput {
    cv::Mat left, right;
    cv::Mat longlat[2][2], persp[2][2];
    cv::Mat longlatFixed[2][2], perspFixed[2][2];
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
            cv::convertMaps(in.longlat[c][0], in.longlat[c][1], in.longlatFixed[c][0], in.longlatFixed[c][1],
                            CV_16SC2);
            cv::convertMaps(in.persp[c][0], in.persp[c][1], in.perspFixed[c][0], in.perspFixed[c][1], CV_16SC2);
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
    RectifyTable longlat[2], persp;
    for (int c = 0; c < 2; ++c) longlat[c].set(in.longlat[c][0], in.longlat[c][1]);
    persp.set(in.persp[0][0], in.persp[0][1]);
    cv::Mat rectFirst, left, right, disparity;
    for (auto _ : state) {
        persp.apply(in.left, rectFirst);
        longlat[0].apply(in.left, left);
        longlat[1].apply(in.right, right);
        computeDisparity(*matcher, 0, left, right, scratch, disparity);
        benchmark::DoNotOptimize(disparity.data);
    }
}

// The getter on a camera whose capture side announces the rig's masked pair for every call
// (a thread of the benchmark, like a camera that always has the next pair ready).
void KitRectifyPair(benchmark::State& state, int depthmode)
{
    const ComputeInput& in = input();
    ExposedCamera camera(0);
    camera.m_log->setLogLevel(-1);
    prepareRigCamera(camera, cv::Size(1856, 800), 0);
    camera.m_depthmode = depthmode;
    // Builds the tables; the capture thread itself is not wanted here.
    camera.startCapture(false, false);
    camera.stopCapture();
    camera.publishCapturePair(in.left, in.right);
    FrameFeeder feed([&] { camera.republishCapturePair(); });
    cv::Mat left, right, rectFirst;
    std::chrono::microseconds timestamp(0);
    ProcessCpu cpu(&feed.thread());
    cpu.start();
    for (auto _ : state) {
        feed.call([&] { return camera.getRectStereoFrame(left, right, rectFirst, timestamp); });
        benchmark::DoNotOptimize(left.data);
    }
    cpu.stop(state);
}

// The pair copied out of the capture side into images that stay allocated, and the remaps
// the camera makes, on the calling thread: the perspective first image, then the pair in the
// depth mode's geometry (in perspective the first image's is the one already made).
void RefRectifyPair(benchmark::State& state, int depthmode)
{
    const ComputeInput& in = input();
    const int savedThreads = cv::getNumThreads();
    cv::setNumThreads(1);
    cv::Mat first, second, rectFirst, left, right;
    ProcessCpu cpu;
    cpu.start();
    for (auto _ : state) {
        in.left.copyTo(first);
        in.right.copyTo(second);
        cv::remap(first, rectFirst, in.perspFixed[0][0], in.perspFixed[0][1], cv::INTER_LINEAR);
        if (depthmode == 2) {
            rectFirst.copyTo(left);
            cv::remap(second, right, in.perspFixed[1][0], in.perspFixed[1][1], cv::INTER_LINEAR);
        } else {
            cv::remap(first, left, in.longlatFixed[0][0], in.longlatFixed[0][1], cv::INTER_LINEAR);
            cv::remap(second, right, in.longlatFixed[1][0], in.longlatFixed[1][1], cv::INTER_LINEAR);
        }
        benchmark::DoNotOptimize(left.data);
    }
    cpu.stop(state);
    cv::setNumThreads(savedThreads);
}

void RefComputePass(benchmark::State& state)
{
    const ComputeInput& in = input();
    cv::Ptr<cv::StereoSGBM> sgbm = cv::StereoSGBM::create(0, 32, 9, 1944, 7776, 0, 0, 0, 0, 0, cv::StereoSGBM::MODE_SGBM);
    cv::Mat rectFirst, left, right, fixedPoint, disparity;
    for (auto _ : state) {
        cv::remap(in.left, rectFirst, in.perspFixed[0][0], in.perspFixed[0][1], cv::INTER_LINEAR);
        cv::remap(in.left, left, in.longlatFixed[0][0], in.longlatFixed[0][1], cv::INTER_LINEAR);
        cv::remap(in.right, right, in.longlatFixed[1][0], in.longlatFixed[1][1], cv::INTER_LINEAR);
        sgbm->compute(left, right, fixedPoint);
        fixedPoint.convertTo(disparity, CV_32F, 1.0 / 16);
        benchmark::DoNotOptimize(disparity.data);
    }
}

}  // namespace

BENCHMARK(RefComputePass)->Name("Ref/ComputePass464x400")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(KitComputePass)->Name("Kit/ComputePass464x400")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RefRectifyPair, longlat, 1)->Name("Ref/RectifyPairLonglat")->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(KitRectifyPair, longlat, 1)->Name("Kit/RectifyPairLonglat")->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RefRectifyPair, perspective, 2)->Name("Ref/RectifyPairPerspective")->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(KitRectifyPair, perspective, 2)->Name("Kit/RectifyPairPerspective")->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMicrosecond);
