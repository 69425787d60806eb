// The test suites run the program's parts without WinMain: every test starts
// with the program's hooks as WinMain installs them, whatever an earlier test
// in the same process set in their place.
#include <gtest/gtest.h>

#include "app/startup/program_hooks.h"

namespace {

class ProgramHooks : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { ostrel::InstallProgramHooks(); }
};

const bool installed = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new ProgramHooks);
  return true;
}();

}  // namespace
