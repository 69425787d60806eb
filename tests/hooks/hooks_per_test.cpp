// The test suites run the program's parts without WinMain. Before every test
// this fills the hooks of the suite's layer again (tests/hooks/suite_hooks.h;
// the stores' records bound to their MEMORY.DAT blocks again), so that each
// test starts with the hooks its layer runs with, whatever an earlier test
// in the same process put in their place or left empty.
#include <gtest/gtest.h>

#include "tests/hooks/suite_hooks.h"

namespace {

class SuiteHooks : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override {
    if (!ostrel::testing::InstallSuiteHooks()) ADD_FAILURE() << "a store's record does not fit its MEMORY.DAT block";
  }
};

const bool installed = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new SuiteHooks);
  return true;
}();

}  // namespace
