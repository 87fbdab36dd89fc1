// Both depth getters at 464 x 400 on the rig's disparity, against plain implementations of
// the same step: OpenCV's array operations and colour map for the perspective depth, a
// per-pixel loop over per-column tables made once for the long-lat distance.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "bench_camera.h"
#include "process_cpu.h"

namespace {

constexpr double kPi = 3.141592653589793;

// Each depth mode's disparity is computed once, on first use, by running the rig camera's
// pipeline, and every later benchmark shares that result. A depthmode of 1 gets the long-lat
// result; any other value gets the perspective one.
const RigDisparity& rigFor(int depthmode)
{
    static const RigDisparity longlat = rigDisparity(1);
    static const RigDisparity perspective = rigDisparity(2);
    return depthmode == 1 ? longlat : perspective;
}

void KitDepthColour(benchmark::State& state, int depthmode)
{
    const RigDisparity& rig = rigFor(depthmode);
    // The camera announces the same first image and disparity again for each getter call made
    // through its feed, so getDepthFrame always finds a new compute frame waiting.
    PublishingCamera camera(rig.first, rig.disparity);
    prepareRigGeometry(camera, rig, depthmode);
    cv::Mat image;
    std::chrono::microseconds timestamp(0);
    // The feeding thread is passed in so that its CPU time is left out of the CPU time reported
    // for the kit.
    ProcessCpu cpu(&camera.feed.thread());
    cpu.start();
    for (auto _ : state) {
        camera.feed.call([&] { return camera.getDepthFrame(image, true, timestamp); });
        benchmark::DoNotOptimize(image.data);
    }
    cpu.stop(state);
}

void KitDepthFloat(benchmark::State& state, int depthmode)
{
    const RigDisparity& rig = rigFor(depthmode);
    ExposedCamera camera(0);
    prepareRigGeometry(camera, rig, depthmode);
    cv::Mat disparity = rig.disparity.clone(), depth;
    ProcessCpu cpu;
    cpu.start();
    for (auto _ : state) {
        // This overload converts a disparity the caller supplies, so no feeding thread is needed
        // and the calling thread does all the work.
        camera.getDepthFrame(disparity, depth);
        benchmark::DoNotOptimize(depth.data);
    }
    cpu.stop(state);
}

// Distance, range clamp, colour and half turn with OpenCV's array operations.
void RefDepthColourPerspective(benchmark::State& state)
{
    const RigDisparity& rig = rigFor(2);
    // Perspective depth is fB / disparity, where fB is the rectified matrix's (0,0) element times
    // the baseline in metres.
    const double fB = rig.rectCameraMatrix.at<double>(0, 0) * StereoRig::instance().baselineMetres();
    cv::Mat depth, valid, scaled, image;
    ProcessCpu cpu;
    cpu.start();
    for (auto _ : state) {
        cv::divide(fB, rig.disparity, depth);
        // A pixel is valid when its disparity is above 0.05 and its depth lies in [0.05, 1]. Only
        // valid pixels set the range that is stretched.
        valid = (rig.disparity > 0.05f) & (depth >= 0.05f) & (depth <= 1.0f);
        double low, high;
        cv::minMaxLoc(depth, &low, &high, nullptr, nullptr, valid);
        // Maps [low, high] linearly onto 0..255. For example, with low 0.2 and high 0.7 the scale
        // is 510 and the offset is -102, so a depth of 0.45 becomes 127.5. The 1e-6 floor keeps
        // the division finite when low equals high.
        depth.convertTo(scaled, CV_8U, 255.0 / std::max(high - low, 1e-6), -low * 255.0 / std::max(high - low, 1e-6));
        cv::applyColorMap(scaled, image, cv::COLORMAP_JET);
        // Invalid pixels go black after colouring. Flipping around both axes is the half turn.
        image.setTo(cv::Scalar::all(0), ~valid);
        cv::flip(image, image, -1);
        benchmark::DoNotOptimize(image.data);
    }
    cpu.stop(state);
}

// The long-lat distance with the sine and cosine of each column's angle in tables made once:
// sin(A - delta) / sin(delta) = sin A / tan delta - cos A, one tangent per pixel.
void RefDepthFloatLonglat(benchmark::State& state)
{
    const RigDisparity& rig = rigFor(1);
    const int width = rig.disparity.cols;
    // Column j sits at angle start + j * span / width, and the columns are centred on pi / 2. A
    // disparity in pixels becomes an angle through the same span / width factor.
    const double span = 180.0 / 222.0 * kPi, start = (kPi - span) / 2;
    const double baseline = StereoRig::instance().baselineMetres();
    std::vector<double> sinColumn(width), cosColumn(width);
    for (int j = 0; j < width; ++j) {
        sinColumn[j] = std::sin(start + j * span / width);
        cosColumn[j] = std::cos(start + j * span / width);
    }
    cv::Mat depth(rig.disparity.size(), CV_32FC1);
    ProcessCpu cpu;
    cpu.start();
    for (auto _ : state) {
        for (int i = 0; i < rig.disparity.rows; ++i) {
            const float* d = rig.disparity.ptr<float>(i);
            float* z = depth.ptr<float>(i);
            for (int j = 0; j < width; ++j) {
                if (d[j] <= 0.05f) {
                    // -1 marks a missing disparity, while 0 marks a distance outside [0.05, 1].
                    z[j] = -1;
                    continue;
                }
                const float distance =
                    static_cast<float>(baseline * (sinColumn[j] / std::tan(d[j] * span / width) - cosColumn[j]));
                z[j] = distance > 1.0f || distance < 0.05f ? 0 : distance;
            }
        }
        benchmark::DoNotOptimize(depth.data);
    }
    cpu.stop(state);
}

void RefDepthFloatPerspective(benchmark::State& state)
{
    const RigDisparity& rig = rigFor(2);
    const double fB = rig.rectCameraMatrix.at<double>(0, 0) * StereoRig::instance().baselineMetres();
    cv::Mat depth;
    ProcessCpu cpu;
    cpu.start();
    for (auto _ : state) {
        cv::divide(fB, rig.disparity, depth);
        // The order matters: the second mask overwrites the first. Pixels with no disparity then
        // end up at -1 and not 0.
        depth.setTo(0, (depth < 0.05f) | (depth > 1.0f));
        depth.setTo(-1, rig.disparity <= 0.05f);
        benchmark::DoNotOptimize(depth.data);
    }
    cpu.stop(state);
}

}  // namespace

BENCHMARK(RefDepthColourPerspective)->Name("Ref/DepthColour464x400Perspective")->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(KitDepthColour, perspective, 2)->Name("Kit/DepthColour464x400Perspective")->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMicrosecond);
// This step has no "Ref/" counterpart, so the ratio table skips it.
BENCHMARK_CAPTURE(KitDepthColour, longlat, 1)->Name("Kit/DepthColour464x400Longlat")->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(RefDepthFloatPerspective)->Name("Ref/DepthFloat464x400Perspective")->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(KitDepthFloat, perspective, 2)->Name("Kit/DepthFloat464x400Perspective")->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(RefDepthFloatLonglat)->Name("Ref/DepthFloat464x400Longlat")->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(KitDepthFloat, longlat, 1)->Name("Kit/DepthFloat464x400Longlat")->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMicrosecond);
