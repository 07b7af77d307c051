#pragma once
// A console reporter that also keeps each benchmark's rate (one counter, such as
// "bytes_per_second") by run name, "<function>" or "<function>/<args>": the median with
// --benchmark_repetitions, else the run itself. Benchmarks that run two implementations side by
// side print their ratio from it in Finalize.
#include <benchmark/benchmark.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

class RateReporter : public benchmark::ConsoleReporter {
public:
    explicit RateReporter(std::string counter) : counter_(std::move(counter)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const auto it = run.counters.find(counter_);
            if (it == run.counters.end()) continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !median) continue;
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
            if (median || !medians_.count(name)) rates_[name] = it->second.value;
            if (median) medians_.insert(name);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    /// The rate of the run `name`; 0 when it did not run.
    double Rate(const std::string& name) const {
        const auto it = rates_.find(name);
        return it == rates_.end() ? 0 : it->second;
    }

private:
    std::string counter_;
    std::map<std::string, double> rates_;
    std::set<std::string> medians_;
};
