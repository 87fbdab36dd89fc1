// Calls into both installed libraries: the extension-unit library's camera count and the
// camera classes' rotation helper (a quarter turn about z maps x onto y).
#include <cstdio>

#include <opencv2/core.hpp>

#include "camera_api.h"
#include "korvell_camera.h"

int main()
{
    int cameras = -1;
    Camera_Count(&cameras);
    Camera_UnInit();
    const cv::Mat turn = getRotationMatrix('z', static_cast<float>(CV_PI / 2));
    const cv::Mat x = (cv::Mat_<float>(3, 1) << 1, 0, 0);
    const cv::Mat y = (cv::Mat_<float>(3, 1) << 0, 1, 0);
    const bool turned = !turn.empty() && cv::norm(turn * x, y) < 1e-6;
    std::printf("cameras %d, quarter turn %s\n", cameras, turned ? "maps x onto y" : "is wrong");
    return turned ? 0 : 1;
}
