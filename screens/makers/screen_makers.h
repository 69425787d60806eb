// The screens a lower group of screens (or a lower subfolder of a group, or
// the kit's foundation below the screens) opens of a higher one: the
// region screens' position entry, the makers behind the screen openers
// (screens/common/screen_openers.h), the context menu's commands that open a
// waypoint or setup screen, the map page of the page switching and the
// screens the waypoint editing opens.
#pragma once

namespace ostrel {

// Fills every one of them. InstallProgramHooks (app/startup/program_hooks.cpp)
// calls it once before anything runs; the screens' test suites call it
// before every test (tests/hooks/).
void InstallScreenMakers();

}  // namespace ostrel
