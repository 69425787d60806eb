// The fuzz targets that the plain driver (fuzz_driver.cpp) holds: each
// target's entry point under its own name, in a table that the build
// generates from the targets' files (tests/fuzz/CMakeLists.txt).
#pragma once

#include <cstddef>
#include <cstdint>

namespace ostrel::fuzz {

struct ReplayTarget {
  const char* name;  // the target's file name without .cpp
  int (*test_one_input)(const uint8_t* data, size_t size);
};

extern const ReplayTarget kReplayTargets[];
extern const size_t kReplayTargetCount;

}  // namespace ostrel::fuzz
