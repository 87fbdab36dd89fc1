// Reading the camera's YAML files against plain OpenCV parsing the same file: the largest file
// the readers take, and a calibration as the camera saves it. The kit's read is libyaml's
// parse with every value of the file built as a matrix.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "exposed_camera.h"
#include "largest_yaml_text.h"
#include "stereo_rig.h"
#include "temp_dir.h"
#include "yaml_reader.h"

namespace {

// The file of one benchmark, in a temporary folder for the run, with every key it holds.
struct YamlFile {
    explicit YamlFile(std::string content)
        : text(std::move(content)), path(dir.write("file.yaml", text)),
          keys(cv::FileStorage(text, cv::FileStorage::READ | cv::FileStorage::MEMORY).root().keys())
    {
    }

    const TempDir dir;
    const std::string text;
    const std::string path;
    const std::vector<std::string> keys;
};

std::string largestFile() { return largestYamlText(); }

std::string calibrationFile()
{
    ExposedCamera camera(0);
    const StereoRig& rig = StereoRig::instance();
    camera.installCalibration(rig.calibration(false), rig.calibration(true));
    TempDir dir;
    const std::string path = dir.file("calibration.yaml");
    camera.saveCalibParams(path);
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

template <std::string (*Text)()>
void KitReadYaml(benchmark::State& state)
{
    const YamlFile file(Text());
    std::vector<YamlValue> values;
    for (auto _ : state) {
        YamlRefusal refusal;
        if (readYamlFile(file.path, file.keys, values, refusal) != YamlRead::Read) {
            state.SkipWithError(refusal.reason.c_str());
        }
        benchmark::DoNotOptimize(values.back().matrix.data);
    }
    state.counters["bytes"] = static_cast<double>(file.text.size());
    state.counters["keys"] = static_cast<double>(file.keys.size());
}

template <std::string (*Text)()>
void RefReadYaml(benchmark::State& state)
{
    const YamlFile file(Text());
    for (auto _ : state) {
        cv::FileStorage fs(file.path, cv::FileStorage::READ);
        if (!fs.isOpened()) state.SkipWithError("not opened");
        benchmark::DoNotOptimize(fs.root().size());
    }
    state.counters["bytes"] = static_cast<double>(file.text.size());
}

}  // namespace

BENCHMARK(RefReadYaml<largestFile>)->Name("Ref/ReadYaml64KB")->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(KitReadYaml<largestFile>)->Name("Kit/ReadYaml64KB")->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(RefReadYaml<calibrationFile>)->Name("Ref/ReadCalibration")->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(KitReadYaml<calibrationFile>)->Name("Kit/ReadCalibration")->UseRealTime()->Unit(benchmark::kMicrosecond);
