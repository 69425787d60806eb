// The composition root: every hook, as WinMain fills them.
#include "app/startup/program_hooks.h"
#include "tests/hooks/suite_hooks.h"

namespace ostrel::testing {

bool InstallAppSuiteHooks() { return InstallProgramHooks(); }

}  // namespace ostrel::testing
