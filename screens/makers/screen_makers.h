// The screens a lower group of screens opens of a higher one: the makers
// behind the screen openers (screens/common/screen_openers.h) and the
// context menu's commands that open a waypoint or setup screen.
#pragma once

namespace ostrel {

// Fills the screen openers and the context menu's screen makers.
void InstallScreenMakers();

}  // namespace ostrel
