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
            if (run.error_occurred) continue;
            std::string name = run.benchmark_name();
            const bool isMedian = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !isMedian) continue;
            // With --benchmark_report_aggregates_only only the aggregates arrive here.
            if (isMedian) name.resize(name.size() - std::string("_median").size());
            if (name.find('/') == std::string::npos) continue;
            if (times.find(name) == times.end() && medians.find(name) == medians.end()) order.push_back(name);
            if (isMedian) {
                medians[name] = run.GetAdjustedRealTime();
            } else {
                times[name].push_back(run.GetAdjustedRealTime());
            }
        }
        ConsoleReporter::ReportRuns(reports);
    }

    void printRatios() const
    {
        std::printf("\nSpeed against the reference run of the same step (reference time / kit time):\n");
        for (const std::string& name : order) {
            const size_t slash = name.find('/');
            if (name.compare(0, slash, "Ref") == 0) continue;
            const double reference = medianTime("Ref" + name.substr(slash));
            const double kit = medianTime(name);
            if (reference <= 0 || kit <= 0) continue;
            std::printf("  %-56s %7.2fx\n", name.c_str(), reference / kit);
        }
    }

private:
    // The median time of a benchmark, or 0 when it did not run.
    double medianTime(const std::string& name) const
    {
        const auto reported = medians.find(name);
        if (reported != medians.end()) return reported->second;
        const auto measured = times.find(name);
        return measured == times.end() ? 0.0 : median(measured->second);
    }

    std::vector<std::string> order;
    std::map<std::string, std::vector<double>> times;
    std::map<std::string, double> medians;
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
