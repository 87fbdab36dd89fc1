// Building the rectification tables that every startCapture needs, against OpenCV contrib's
// cv::omnidir building the same tables from the same calibration.
#include <benchmark/benchmark.h>

#include <opencv2/calib3d.hpp>
#include <opencv2/ccalib/omnidir.hpp>
#include <opencv2/core/utility.hpp>

#include "omnidir_rectify.h"

namespace {

// A calibration typical of the module's lenses on the 928 x 800 half image, and the default
// rectified size of 1856 x 800 frames.
struct BenchCamera {
    // A fixed calibration of one half image, shared by both builders so they map the same camera:
    // K with a small skew term, four distortion coefficients, xi of 1.2 and a 464 x 400 size.
    BenchCamera()
        : K((cv::Mat_<double>(3, 3) << 418.2, 0.6, 466.1, 0, 417.4, 398.3, 0, 0, 1)),
          D((cv::Mat_<double>(1, 4) << -0.05, 0.01, 0.0004, -0.0003)),
          xi(1.2),
          size(464, 400)
    {
        // R comes from a rotation vector of a few hundredths of a radian, so both table builds
        // include a small rotation.
        cv::Rodrigues(cv::Mat(cv::Vec3d(0.01, -0.02, 0.005)), R);
    }
    cv::Mat K, D, R;
    double xi;
    cv::Size size;
};

// One instance for the whole process, built on first use before any timed loop starts.
const BenchCamera& camera()
{
    static const BenchCamera instance;
    return instance;
}

// Mode 2 asks for a perspective target and any other mode for the longlat one; both use the same
// 464 x 400 size.
cv::Mat targetMatrix(int mode)
{
    return mode == 2 ? perspectiveCameraMatrix(camera().size, 90.0) : longlatCameraMatrix(camera().size, 180.0, 222.0);
}

// A threads value above zero fixes OpenCV's thread count for this run, and 0 keeps the current
// one; the previous count is restored afterwards, so one-thread runs do not slow the benchmarks
// after them.
void kitTable(benchmark::State& state, int mode, int threads)
{
    const int savedThreads = cv::getNumThreads();
    if (threads > 0) cv::setNumThreads(threads);
    const cv::Mat target = targetMatrix(mode);
    cv::Mat mapX, mapY;
    for (auto _ : state) {
        initRectifyMap(camera().K, camera().D, camera().R, target, camera().xi, 0.0, camera().size, mode, mapX, mapY);
        benchmark::DoNotOptimize(mapX.data);
    }
    cv::setNumThreads(savedThreads);
}

void omnidirTable(benchmark::State& state, int mode)
{
    const cv::Mat target = targetMatrix(mode);
    // The omnidir call takes xi as an array, so the scalar is wrapped in a 1 x 1 matrix.
    const cv::Mat xi = (cv::Mat_<double>(1, 1) << camera().xi);
    // The flag selects the same projection as the kit's mode, and CV_32FC1 asks for float maps as
    // the kit builds them.
    const int flags = mode == 2 ? cv::omnidir::RECTIFY_PERSPECTIVE : cv::omnidir::RECTIFY_LONGLATI;
    cv::Mat mapX, mapY;
    for (auto _ : state) {
        cv::omnidir::initUndistortRectifyMap(camera().K, camera().D, xi, camera().R, target, camera().size, CV_32FC1,
                                             mapX, mapY, flags);
        benchmark::DoNotOptimize(mapX.data);
    }
}

// The OneThread variants separate the kit's single-thread cost from its multi-threaded wall-clock
// time.
void KitPerspective(benchmark::State& state) { kitTable(state, 2, 0); }
void KitPerspectiveOneThread(benchmark::State& state) { kitTable(state, 2, 1); }
void RefPerspective(benchmark::State& state) { omnidirTable(state, 2); }
void KitLonglat(benchmark::State& state) { kitTable(state, 1, 0); }
void KitLonglatOneThread(benchmark::State& state) { kitTable(state, 1, 1); }
void RefLonglat(benchmark::State& state) { omnidirTable(state, 1); }

}  // namespace

// Wall-clock time: the kit's build runs on several threads.
BENCHMARK(RefPerspective)->Name("Ref/PerspectiveTable464x400")->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(KitPerspective)->Name("Kit/PerspectiveTable464x400")->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(KitPerspectiveOneThread)
    ->Name("KitOneThread/PerspectiveTable464x400")
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(RefLonglat)->Name("Ref/LonglatTable464x400")->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(KitLonglat)->Name("Kit/LonglatTable464x400")->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(KitLonglatOneThread)
    ->Name("KitOneThread/LonglatTable464x400")
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
