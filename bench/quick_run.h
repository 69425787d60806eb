// The short run of a benchmark program: CTest runs every benchmark once in
// the test configuration (OSTREL_BENCH_QUICK set, --benchmark_min_time=0),
// to show that each one still sets up, runs and reports without an error.
// Its figures mean nothing. A benchmark with a fixed count of iterations or
// a long fixed piece of work takes the short form from here.
#pragma once
#include <cstdint>
#include <cstdlib>

namespace ostrel::bench {

inline bool QuickRun() {
  static const bool quick = std::getenv("OSTREL_BENCH_QUICK") != nullptr;
  return quick;
}

// n iterations; one in the short run.
inline int64_t Iterations(int64_t n) { return QuickRun() ? 1 : n; }

}  // namespace ostrel::bench
