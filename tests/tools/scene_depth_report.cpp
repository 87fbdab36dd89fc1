// Runs the camera class on the emulated camera as the depth demo does (configuration
// "stereo_camera_config.yaml" in the working directory, calibration from the camera's flash)
// and sets the distances it measures against the synthetic scene's true distances.
//   scene_depth_report REPORT.txt
// The report goes to the file (the camera class's log lines stay on standard output).
// Exit status 0 when the camera delivered a point cloud, 1 otherwise.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "korvell_camera.h"
#include "rig_truth.h"
#include "stereo_rig.h"

namespace {

struct Measured {
    double shown;
    double truth;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: scene_depth_report REPORT.txt\n");
        return 1;
    }
    std::vector<PCL> cloud;
    cv::Mat depthImage;
    {
        KorvellCamera camera(std::string("stereo_camera_config.yaml"));
        if (!camera.isOpened()) return 1;
        camera.startCapture(false, false);
        camera.startStereoCompute();
        std::chrono::microseconds timestamp(0);
        camera.getDepthFrame(depthImage, true, timestamp);
        camera.getPointCloud(cloud, timestamp);
        camera.stopStereoCompute();
        camera.stopCapture();
    }
    if (cloud.empty()) return 1;

    std::vector<Measured> measured;
    for (const PCL& point : cloud) {
        const cv::Vec3d p = point.point;
        const double range = cv::norm(p);
        measured.push_back({range, StereoRig::instance().distance(cv::Vec3d(0, 0, 0), p / range)});
    }
    std::sort(measured.begin(), measured.end(), [](const Measured& a, const Measured& b) { return a.truth < b.truth; });

    FILE* report = std::fopen(argv[1], "w");
    if (!report) return 1;
    int shown = 0;
    for (int i = 0; i < depthImage.rows; ++i)
        for (int j = 0; j < depthImage.cols; ++j) shown += depthImage.at<cv::Vec3b>(i, j) != cv::Vec3b(0, 0, 0);
    std::fprintf(report, "  depth image %dx%d: %.1f %% of its pixels show a distance (0.05 to 1.0 m)\n",
                 depthImage.cols, depthImage.rows, depthImage.empty() ? 0.0 : 100.0 * shown / depthImage.total());
    std::fprintf(report, "  point cloud: %zu points, median error against the scene's true distances %.2f %%\n",
                 cloud.size(), cloudMedianError(cloud) * 100);
    std::fprintf(report, "  points from near to far (measured / true distance along the point's ray):\n");
    for (int k = 0; k < 5; ++k) {
        const Measured& m = measured[(measured.size() - 1) * k / 4];
        std::fprintf(report, "    %.3f m / %.3f m (%+.1f %%)\n", m.shown, m.truth, (m.shown - m.truth) / m.truth * 100);
    }
    std::fclose(report);
    return 0;
}
