/*
 * Runs the benchmarks and then judges each goal by the measurements kept on the way. AddGoal fills
 * the list during static initialisation, before main starts; GoalReporter stores results under the
 * reported benchmark name, and main looks the goals' names up there. A missed goal shows only in
 * its printed line, as the exit status stays 0.
 */
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <vector>

#include "bench/goals.h"

namespace {

// A function-local static, so the list exists for the first AddGoal whatever order the files
// initialise in.
std::vector<Goal>& Goals() {
  static std::vector<Goal> goals;
  return goals;
}

struct Measurement {
  double seconds_per_iteration = 0;
  double ratio_counter = -1;
};

// Passes everything to the console and keeps each run's time for the goals.
class GoalReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // Aggregates and failed runs are left out, so a goal that needs a failed benchmark prints
      // not-measured.
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      Measurement& m = results[run.benchmark_name()];
      // Brings all units to seconds: 250 ms divided by 1000 gives 0.25.
      m.seconds_per_iteration = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      auto counter = run.counters.find("ratio");
      if (counter != run.counters.end()) m.ratio_counter = counter->second.value;
    }
  }
  std::map<std::string, Measurement> results;
};

}  // namespace

bool AddGoal(Goal goal) {
  Goals().push_back(std::move(goal));
  return true;
}

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  GoalReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  for (const Goal& goal : Goals()) {
    auto measured = reporter.results.find(goal.measured);
    double ratio = -1;
    if (measured != reporter.results.end()) {
      if (goal.baseline.empty()) {
        ratio = measured->second.ratio_counter;
      } else {
        auto baseline = reporter.results.find(goal.baseline);
        if (baseline != reporter.results.end() && baseline->second.seconds_per_iteration > 0)
          ratio = measured->second.seconds_per_iteration / baseline->second.seconds_per_iteration;
      }
    }
    if (ratio < 0) {
      std::printf("goal %s not-measured %.2f MISSED\n", goal.name.c_str(), goal.limit);
    } else {
      // Compared before rounding: 1.504 against 1.5 prints 1.50 1.50 MISSED.
      std::printf("goal %s %.2f %.2f %s\n", goal.name.c_str(), ratio, goal.limit,
                  ratio <= goal.limit ? "ok" : "MISSED");
    }
  }
  return 0;
}
