// Reading the largest YAML file the readers take, against plain OpenCV reading the same file.
// The kit's read checks the text and parses it once more in a child process with a time
// limit; the child's CPU time is not in the CPU column (it is another process), only in the
// wall time.
#include <benchmark/benchmark.h>

#include <string>

#include "largest_yaml_text.h"
#include "temp_dir.h"
#include "yaml_file.h"

namespace {

// The largest honest file the readers take, in a temporary folder for the run.
struct LargestYamlFile {
    LargestYamlFile() : text(largestYamlText()), path(dir.write("largest.yaml", text)) {}

    const TempDir dir;
    const std::string text;
    const std::string path;
};

void KitReadYaml(benchmark::State& state)
{
    const LargestYamlFile file;
    for (auto _ : state) {
        cv::FileStorage fs;
        std::string why;
        if (openYamlFile(file.path, fs, why) != YamlFileRead::Opened) state.SkipWithError(why.c_str());
        benchmark::DoNotOptimize(fs["Matrix0"].isNone());
    }
    state.counters["bytes"] = static_cast<double>(file.text.size());
}

void RefReadYaml(benchmark::State& state)
{
    const LargestYamlFile file;
    for (auto _ : state) {
        cv::FileStorage fs(file.path, cv::FileStorage::READ);
        if (!fs.isOpened()) state.SkipWithError("not opened");
        benchmark::DoNotOptimize(fs["Matrix0"].isNone());
    }
    state.counters["bytes"] = static_cast<double>(file.text.size());
}

}  // namespace

BENCHMARK(RefReadYaml)->Name("Ref/ReadYaml64KB")->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(KitReadYaml)->Name("Kit/ReadYaml64KB")->UseRealTime()->Unit(benchmark::kMicrosecond);
