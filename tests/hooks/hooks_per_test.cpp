// The test suites run the program's parts without WinMain. Before every test
// this fills every program hook again as WinMain fills it (and binds the
// stores' records to their MEMORY.DAT blocks again), so that each test starts
// with the hooks the program runs with, whatever an earlier test in the same
// process put in their place or left empty.
#include <gtest/gtest.h>

#include "app/startup/program_hooks.h"

namespace {

class ProgramHooks : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override {
    if (!ostrel::InstallProgramHooks()) ADD_FAILURE() << "a store's record does not fit its MEMORY.DAT block";
  }
};

const bool installed = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new ProgramHooks);
  return true;
}();

}  // namespace
