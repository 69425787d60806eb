// The hooks a suite's layer runs with. Each function fills the hooks that
// its layer's code fills in the program (as app/startup/program_hooks.cpp
// does) together with those of the layers below it, and empties the hooks
// its layer's code offers to the layers above, so that every test of a
// suite starts with the hooks of its layer and below, whatever an earlier
// test put in their place. The composition root's suite runs with the
// program's hooks. False when a store's record does not fit its MEMORY.DAT
// block.
#pragma once

namespace ostrel::testing {

// The suite's own layer's function (a source that the build generates for
// each suite, tests/hooks/suite_hooks_<suite>.cpp, names it).
[[nodiscard]] bool InstallSuiteHooks();

[[nodiscard]] bool InstallNavigationSuiteHooks();
[[nodiscard]] bool InstallCommSuiteHooks();
[[nodiscard]] bool InstallMapdbSuiteHooks();
[[nodiscard]] bool InstallMapviewSuiteHooks();
[[nodiscard]] bool InstallGisSuiteHooks();
[[nodiscard]] bool InstallUiSuiteHooks();
[[nodiscard]] bool InstallScreensSuiteHooks();
[[nodiscard]] bool InstallAppSuiteHooks();

}  // namespace ostrel::testing
