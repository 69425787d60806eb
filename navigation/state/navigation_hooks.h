// The hooks the navigation engine fills in the layers below it, and the
// binding of its stores' records to MEMORY.DAT's blocks. InstallProgramHooks
// (app/startup/program_hooks.cpp) calls it first of the layers' installers,
// once before anything runs; the test suites of navigation and above call
// it before every test (tests/hooks/).
#pragma once
#include <cstdint>

namespace ostrel {

// A waypoint or route changed under the navigation target makes the
// solution stale, and activating a route ends the Goto and the backtrack;
// the stores' records are bound to their blocks. Returns 0, or the first
// block whose record does not fit it (that store would be neither loaded
// nor saved).
[[nodiscard]] uint32_t InstallNavigationHooks();

}  // namespace ostrel
