// The path of a desktop tool a benchmark runs as a child process: by
// default this build's, else the one in OSTREL_BENCH_TOOLS=DIR (a
// RelWithDebInfo build's, as users run them; the benchmarks' own build has
// the tests' sanitizers).
#pragma once

#include <cstdlib>
#include <string>

#include "tests/build_paths.h"

namespace ostrel::bench {

// The path of a tool measured: OSTREL_BENCH_TOOLS's, else this build's.
inline std::string Tool(const char* name) {
  const char* folder = std::getenv("OSTREL_BENCH_TOOLS");
  return (folder != nullptr && *folder != '\0' ? std::string(folder) : std::string(OSTREL_BINARY_DIR)) + "/" + name;
}

}  // namespace ostrel::bench
