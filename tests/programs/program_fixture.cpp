#include "program_fixture.h"

void writeConfig(const std::string& path, const std::map<std::string, std::vector<double>>& values)
{
    cv::FileStorage file(path, cv::FileStorage::WRITE);
    for (const auto& [key, numbers] : values) file << key << cv::Mat(numbers, true).reshape(1, 1);
}

std::map<std::string, std::vector<double>> demoConfig()
{
    return {{"LogLevel", {1}},         {"DeviceNode", {0}},         {"FrameSize", {1856, 800}},
            {"RectifyFrameSize", {464, 400}}, {"FrameRate", {30}}, {"Depthmode", {1}}};
}
