// Performance goals: each compares a measured benchmark with a baseline measured in
// the same run. After all benchmarks ran, tkbench prints one line per goal:
//   goal NAME MEASURED LIMIT ok|MISSED
// where MEASURED is the measured benchmark's time divided by the baseline's.
// A goal without a baseline reads its measured ratio from the counter "ratio" of
// the measured benchmark instead.
#pragma once

#include <string>

struct Goal {
  std::string name;
  std::string measured;  // benchmark name as Google Benchmark reports it
  std::string baseline;  // empty: use the measured benchmark's "ratio" counter
  double limit;
};

// Registers a goal; returns true so it can initialise a static.
bool AddGoal(Goal goal);

#define TAVISKO_GOAL_CAT2(a, b) a##b
#define TAVISKO_GOAL_CAT(a, b) TAVISKO_GOAL_CAT2(a, b)
#define TAVISKO_GOAL(...) \
  static const bool TAVISKO_GOAL_CAT(goal_registered_, __LINE__) = AddGoal(Goal{__VA_ARGS__})
