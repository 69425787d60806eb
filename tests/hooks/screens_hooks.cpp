// The screens' hooks as the program fills them (InstallScreenMakers: the
// region screens open the position entry, and the groups of screens open
// the screens above them). What follows the language screen of the first
// start, which the composition root fills, stays empty.
#include "screens/makers/screen_makers.h"
#include "screens/setup/language_screen.h"
#include "tests/hooks/suite_hooks.h"

namespace ostrel::testing {

bool InstallScreensSuiteHooks() {
  const bool bound = InstallUiSuiteHooks();
  SetFirstStartSuccessor(nullptr);
  InstallScreenMakers();
  return bound;
}

}  // namespace ostrel::testing
