// Both point-cloud getters on the rig's disparity, against OpenCV reprojecting the whole
// perspective disparity to 3D (and gathering colours for the coloured form).
#include <benchmark/benchmark.h>

#include <opencv2/calib3d.hpp>

#include "bench_camera.h"

namespace {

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
    for (auto _ : state) {
        points.clear();
        camera.getPointCloud(points, timestamp);
        benchmark::DoNotOptimize(points.data());
    }
    state.counters["points"] = static_cast<double>(points.size());
}

void KitPointCloudBare(benchmark::State& state, int depthmode) { KitPointCloud<cv::Vec3f>(state, depthmode); }
void KitPointCloudColoured(benchmark::State& state, int depthmode) { KitPointCloud<PCL>(state, depthmode); }

void RefPointCloud(benchmark::State& state, bool coloured)
{
    const RigDisparity& rig = rigFor(2);
    const cv::Mat& P = rig.rectCameraMatrix;
    const double f = P.at<double>(0, 0), cx = P.at<double>(0, 2), cy = P.at<double>(1, 2);
    const double baseline = StereoRig::instance().baselineMetres();
    const cv::Mat Q = (cv::Mat_<double>(4, 4) << 1, 0, 0, -cx, 0, 1, 0, -cy, 0, 0, 0, f, 0, 0, 1 / baseline, 0);
    cv::Mat xyz;
    std::vector<PCL> points;
    for (auto _ : state) {
        cv::reprojectImageTo3D(rig.disparity, xyz, Q, true);
        if (coloured) {
            points.clear();
            for (int i = 1; i < xyz.rows; i += 2) {
                for (int j = 1; j < xyz.cols; j += 2) {
                    const cv::Vec3f p = xyz.at<cv::Vec3f>(i, j);
                    if (p[2] <= 0 || p[2] > 1.0f) continue;
                    PCL point;
                    point.point = p;
                    point.color = rig.first.at<cv::Vec3b>(i, j);
                    points.push_back(point);
                }
            }
        }
        benchmark::DoNotOptimize(xyz.data);
    }
}

}  // namespace

BENCHMARK_CAPTURE(RefPointCloud, bare, false)->Name("Ref/PointCloudBarePerspective")->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(KitPointCloudBare, perspective, 2)->Name("Kit/PointCloudBarePerspective")->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(KitPointCloudBare, longlat, 1)->Name("Kit/PointCloudBareLonglat")->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RefPointCloud, coloured, true)->Name("Ref/PointCloudColouredPerspective")->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(KitPointCloudColoured, perspective, 2)->Name("Kit/PointCloudColouredPerspective")->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(KitPointCloudColoured, longlat, 1)->Name("Kit/PointCloudColouredLonglat")->UseRealTime()->Unit(benchmark::kMicrosecond);
