// The first screen of the program after start-up. So far a plain full-screen
// window stands in for the chain of start-up screens and navigation pages:
// it names the program and the base map, and shows the last key it received
// and how many periodic messages reached it, so that a look at the screen
// tells the program runs, ticks and takes input.
#pragma once

#include "platform/gui/gui_desktop.h"

namespace ostrel {

// Start-up calls it with mode 0. A start after a restart for a map change
// (StartupMode 2) resets StartupMode to 0.
void ShowFirstScreen(gui::GuiDesktop* desktop, int mode);

}  // namespace ostrel
