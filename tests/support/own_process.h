// A test that needs a process of its own (nothing an earlier test of the
// program did is there yet: a library loaded, a handler set), however the
// program's tests are run (a suite at a time, all suites shuffled into
// shards, one test alone). Its body starts with
//
//   if (!testing::InOwnProcess()) return;
//
// In the program that runs the test among others, InOwnProcess starts the
// test program again for this test alone, waits for it and returns false,
// having failed the test with that run's output unless the run passed its
// one test (a skip there is no pass). In that second run it returns true
// and the body runs.
#pragma once
#include <gtest/gtest.h>

#include <string>

namespace ostrel::testing {

// Whether this process is the test program run again for the test alone.
bool IsOwnProcessOf(const std::string& test);
// Runs this test program again with the test alone (the gtest filter and
// none of GoogleTest's environment settings: no shards, no output file of
// the first run); its exit code (-1 when it did not exit), its standard
// output and error in `output`.
int RunTestAlone(const std::string& test, std::string& output);

inline bool InOwnProcess() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string test = std::string(info->test_suite_name()) + "." + info->name();
  if (IsOwnProcessOf(test)) return true;
  std::string output;
  const int code = RunTestAlone(test, output);
  EXPECT_TRUE(code == 0 && output.find("[  PASSED  ] 1 test.") != std::string::npos)
      << test << " in a process of its own (exit " << code << "):\n"
      << output;
  return false;
}

}  // namespace ostrel::testing
