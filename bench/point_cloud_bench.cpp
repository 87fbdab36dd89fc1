// Both point-cloud getters on the rig's disparity, against a plain loop over the same samples
// of the perspective disparity: the odd pixels of every 4 x 4 block (within 120 pixels of the
// principal point for the coloured form), each lifted to 3D at its distance, the nearest and
// the farthest of every block of more than two dropped.
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench_camera.h"
#include "process_cpu.h"

namespace {

// Returns the longlat disparity for depthmode 1 and the perspective one for any other value; both
// function-local statics are built on the first call, so the timed loops only read them.
const RigDisparity& rigFor(int depthmode)
{
    static const RigDisparity longlat = rigDisparity(1);
    static const RigDisparity perspective = rigDisparity(2);
    return depthmode == 1 ? longlat : perspective;
}

template <typename Point>
void KitPointCloud(benchmark::State& state, int depthmode)
{
    const RigDisparity& rig = rigFor(depthmode);
    PublishingCamera camera(rig.first, rig.disparity);
    prepareRigGeometry(camera, rig, depthmode);
    std::vector<Point> points;
    std::chrono::microseconds timestamp(0);
    ProcessCpu cpu(&camera.feed.thread());
    cpu.start();
    for (auto _ : state) {
        // Cleared each iteration so the points counter reports one call's output; clear keeps the
        // vector's capacity, so later iterations start with the storage of the first.
        points.clear();
        // Point picks the getter's overload through the vector's type: cv::Vec3f for the bare
        // cloud, PCL for the coloured one.
        camera.feed.call([&] { return camera.getPointCloud(points, timestamp); });
        benchmark::DoNotOptimize(points.data());
    }
    cpu.stop(state);
    state.counters["points"] = static_cast<double>(points.size());
}

void KitPointCloudBare(benchmark::State& state, int depthmode) { KitPointCloud<cv::Vec3f>(state, depthmode); }
void KitPointCloudColoured(benchmark::State& state, int depthmode) { KitPointCloud<PCL>(state, depthmode); }

// A straight-line reference over the perspective disparity only; coloured adds the 120-pixel
// radius, the 0.05 disparity floor, the 0.05 to 1.0 depth window and the colour taken from the
// first image.
void RefPointCloud(benchmark::State& state, bool coloured)
{
    const RigDisparity& rig = rigFor(2);
    const cv::Mat& P = rig.rectCameraMatrix;
    const double fx = P.at<double>(0, 0), fy = P.at<double>(1, 1), cx = P.at<double>(0, 2), cy = P.at<double>(1, 2);
    // Depth is fB / d: fx = 400 and a 0.06 m baseline give fB = 24, so a disparity of 48 puts the
    // point at z = 0.5.
    const double fB = fx * StereoRig::instance().baselineMetres();
    const cv::Mat& disparity = rig.disparity;
    std::vector<PCL> points;
    ProcessCpu cpu;
    cpu.start();
    for (auto _ : state) {
        points.clear();
        for (int bi = 0; bi < disparity.rows; bi += 4) {
            for (int bj = 0; bj < disparity.cols; bj += 4) {
                PCL block[4];
                double keys[4];
                int count = 0, nearest = 0, farthest = 0;
                // Only rows and columns bi + 1 and bi + 3 are sampled, so a block gives at most
                // four samples; a block with only two rows left at the bottom edge samples row bi
                // + 1 alone.
                for (int i = bi + 1; i < bi + 4 && i < disparity.rows; i += 2) {
                    for (int j = bj + 1; j < bj + 4 && j < disparity.cols; j += 2) {
                        if (coloured && std::hypot(j - cx, i - cy) > 120) continue;
                        const float d = disparity.at<float>(i, j);
                        // Written as a negation so a NaN disparity is skipped along with zero and
                        // negative ones.
                        if (!(d > (coloured ? 0.05f : 0.0f))) continue;
                        const double z = fB / d;
                        if (coloured && (z < 0.05 || z > 1.0)) continue;
                        const double x = (j - cx) / fx, y = (i - cy) / fy;
                        block[count].point = cv::Vec3f(static_cast<float>(x * z), static_cast<float>(y * z),
                                                       static_cast<float>(z));
                        if (coloured) block[count].color = rig.first.at<cv::Vec3b>(i, j);
                        keys[count] = std::sqrt(z * (x * x + y * y + 1));
                        // nearest and farthest start at index 0, so the first sample only compares
                        // with itself, and ties keep the earlier sample.
                        if (keys[count] < keys[nearest]) nearest = count;
                        if (keys[count] > keys[farthest]) farthest = count;
                        ++count;
                    }
                }
                // Blocks of two or fewer samples add nothing; when the keys differ, a block of
                // three keeps only its middle sample and a block of four keeps two.
                if (count <= 2) continue;
                for (int k = 0; k < count; ++k) {
                    if (k != nearest && k != farthest) points.push_back(block[k]);
                }
            }
        }
        benchmark::DoNotOptimize(points.data());
    }
    cpu.stop(state);
    // The size after the last iteration, each iteration having started from an empty vector.
    state.counters["points"] = static_cast<double>(points.size());
}

}  // namespace

BENCHMARK_CAPTURE(RefPointCloud, bare, false)->Name("Ref/PointCloudBarePerspective")->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(KitPointCloudBare, perspective, 2)->Name("Kit/PointCloudBarePerspective")->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(KitPointCloudBare, longlat, 1)->Name("Kit/PointCloudBareLonglat")->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RefPointCloud, coloured, true)->Name("Ref/PointCloudColouredPerspective")->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(KitPointCloudColoured, perspective, 2)->Name("Kit/PointCloudColouredPerspective")->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(KitPointCloudColoured, longlat, 1)->Name("Kit/PointCloudColouredLonglat")->UseRealTime()->Unit(benchmark::kMicrosecond);
