// Runs every benchmark and closes with one line per measured step: how many times faster
// the kit's run is than the reference run of the same step.
//
// Naming: "Ref/<step>" is the reference (plain OpenCV or OpenCV contrib doing the same work);
// any other "<variant>/<step>" is a run of the kit and is compared with "Ref/<step>".
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& reports) override
    {
        for (const Run& run : reports) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
            const std::string name = run.benchmark_name();
            const size_t slash = name.find('/');
            if (slash == std::string::npos) continue;
            const std::string variant = name.substr(0, slash);
            const std::string step = name.substr(slash + 1);
            const double seconds = run.GetAdjustedRealTime();
            if (variant == "Ref") {
                references[step] = seconds;
            } else {
                kitRuns.emplace_back(variant + "/" + step, std::make_pair(step, seconds));
            }
        }
        ConsoleReporter::ReportRuns(reports);
    }

    void printRatios() const
    {
        std::printf("\nSpeed against the reference run of the same step (reference time / kit time):\n");
        for (const auto& run : kitRuns) {
            const auto reference = references.find(run.second.first);
            if (reference == references.end() || run.second.second <= 0) continue;
            std::printf("  %-48s %6.2fx\n", run.first.c_str(), reference->second / run.second.second);
        }
    }

private:
    std::map<std::string, double> references;
    std::vector<std::pair<std::string, std::pair<std::string, double>>> kitRuns;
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
