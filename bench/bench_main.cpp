// Runs every benchmark and closes with one line per measured step: how many times faster
// the kit's run is than the reference run of the same step, from the median of the
// repetitions when --benchmark_repetitions asks for several.
//
// Naming: "Ref/<step>" is the reference (plain OpenCV or OpenCV contrib doing the same work);
// any other "<variant>/<step>" is a run of the kit and is compared with "Ref/<step>".
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& reports) override
    {
        for (const Run& run : reports) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
            const std::string name = run.benchmark_name();
            if (name.find('/') == std::string::npos) continue;
            if (times.find(name) == times.end()) order.push_back(name);
            times[name].push_back(run.GetAdjustedRealTime());
        }
        ConsoleReporter::ReportRuns(reports);
    }

    void printRatios() const
    {
        std::printf("\nSpeed against the reference run of the same step (reference time / kit time):\n");
        for (const std::string& name : order) {
            const size_t slash = name.find('/');
            if (name.compare(0, slash, "Ref") == 0) continue;
            const auto reference = times.find("Ref" + name.substr(slash));
            if (reference == times.end()) continue;
            const double kit = median(times.at(name));
            if (kit <= 0) continue;
            std::printf("  %-56s %7.2fx\n", name.c_str(), median(reference->second) / kit);
        }
    }

private:
    std::vector<std::string> order;
    std::map<std::string, std::vector<double>> times;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
