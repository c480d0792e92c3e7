#pragma once
// What every benchmark here shares: it remembers the last plain run of each
// benchmark and prints the ratio of one against its baseline from the same run.
// A benchmark whose run failed (SkipWithError, e.g. through RequireWhole when
// not all it sent arrived) has no value, so no ratio uses it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace benchutil {

// The measure of a run's wall time (per iteration, in the benchmark's unit);
// every other measure is a counter name such as "items_per_second".
constexpr const char* kRealTime = "real_time";

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& reports) override {
        ConsoleReporter::ReportRuns(reports);
        for (const Run& r : reports) {
            if (r.run_type != Run::RT_Iteration) continue;
            const std::string name = r.benchmark_name();
            if (r.error_occurred) {
                // One failed run spoils the benchmark for this whole run.
                m_failed.insert(name);
                for (auto& measure : m_values) measure.second.erase(name);
                continue;
            }
            if (m_failed.count(name)) continue;
            m_values[kRealTime][name] = r.GetAdjustedRealTime();
            for (const auto& counter : r.counters) m_values[counter.first][name] = counter.second.value;
        }
    }

    // Prints "ratio <what>: <ours / base> (<ours> vs <base><unit>)", both values
    // divided by scale inside the brackets; "not measured" when either run is
    // missing (filtered out or failed), a value is not finite or the baseline
    // is zero.
    void PrintRatio(const char* what, const char* measure, const char* ours, const char* base, double scale = 1,
                    const char* unit = "") const {
        const double* a = Value(measure, ours);
        const double* b = Value(measure, base);
        if (!a || !b || *b == 0 || !std::isfinite(*a / *b)) {
            std::printf("ratio %s: not measured\n", what);
            return;
        }
        std::printf("ratio %s: %.3f (%.4g vs %.4g%s)\n", what, *a / *b, *a / scale, *b / scale, unit);
    }

    // The measure of the benchmark's last plain run; null when it did not run,
    // failed, or the value is not finite.
    const double* Value(const char* measure, const std::string& name) const {
        auto m = m_values.find(measure);
        if (m == m_values.end()) return nullptr;
        auto v = m->second.find(name);
        if (v == m->second.end() || !std::isfinite(v->second)) return nullptr;
        return &v->second;
    }

private:
    // measure -> benchmark name -> value of its last plain run
    std::map<std::string, std::map<std::string, double>> m_values;
    std::set<std::string> m_failed;
};

// Fails the run (so that no ratio uses it) unless all that was sent arrived.
inline bool RequireWhole(benchmark::State& state, uint64_t arrived, uint64_t sent) {
    if (arrived >= sent) return true;
    state.SkipWithError("not everything sent arrived");
    return false;
}

// Runs the benchmarks named on the command line, then hands the reporter to
// printRatios. Returns main's exit code.
template <typename PrintRatios>
int RunAndPrintRatios(int argc, char** argv, PrintRatios printRatios) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRatios(reporter);
    std::fflush(stdout);
    benchmark::Shutdown();
    return 0;
}

}  // namespace benchutil
