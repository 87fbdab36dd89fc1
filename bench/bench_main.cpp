// Runs every benchmark and closes with one line per measured step: how many times faster
// the kit's run is than the reference run of the same step, in wall-clock time and in CPU
// time, from the median of the repetitions when --benchmark_repetitions asks for several.
// The CPU time is the "cpu_us" counter where a benchmark sets it (the process's CPU time
// without the benchmark's own helper threads), else the CPU time the library measured.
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
            const auto counted = run.counters.find("cpu_us");
            const double cpu = counted != run.counters.end() ? counted->second.value
                                                             : run.GetAdjustedCPUTime() * cpuPerReported(run);
            if (isMedian) {
                medians[name] = run.GetAdjustedRealTime();
                cpuMedians[name] = cpu;
            } else {
                times[name].push_back(run.GetAdjustedRealTime());
                cpuTimes[name].push_back(cpu);
            }
        }
        ConsoleReporter::ReportRuns(reports);
    }

    void printRatios() const
    {
        std::printf("\nSpeed against the reference run of the same step (reference time / kit time):\n");
        std::printf("  %-56s %8s %8s\n", "", "wall", "CPU");
        for (const std::string& name : order) {
            const size_t slash = name.find('/');
            if (name.compare(0, slash, "Ref") == 0) continue;
            const std::string reference = "Ref" + name.substr(slash);
            const double referenceWall = medianOf(medians, times, reference), kitWall = medianOf(medians, times, name);
            if (referenceWall <= 0 || kitWall <= 0) continue;
            const double referenceCpu = medianOf(cpuMedians, cpuTimes, reference);
            const double kitCpu = medianOf(cpuMedians, cpuTimes, name);
            std::printf("  %-56s %7.2fx %7.2fx\n", name.c_str(), referenceWall / kitWall,
                        kitCpu > 0 ? referenceCpu / kitCpu : 0.0);
        }
    }

private:
    // The CPU time in microseconds for one unit of the time the run reports in.
    static double cpuPerReported(const Run& run)
    {
        switch (run.time_unit) {
            case benchmark::kNanosecond: return 1e-3;
            case benchmark::kMillisecond: return 1e3;
            case benchmark::kSecond: return 1e6;
            default: return 1.0;
        }
    }

    // The median of a benchmark's figures, or 0 when it did not run.
    static double medianOf(const std::map<std::string, double>& reported,
                           const std::map<std::string, std::vector<double>>& measured, const std::string& name)
    {
        const auto aggregate = reported.find(name);
        if (aggregate != reported.end()) return aggregate->second;
        const auto runs = measured.find(name);
        return runs == measured.end() ? 0.0 : median(runs->second);
    }

    std::vector<std::string> order;
    std::map<std::string, std::vector<double>> times, cpuTimes;
    std::map<std::string, double> medians, cpuMedians;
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
