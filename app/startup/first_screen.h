// The start-up entry: resets the trip computer, then opens the first of the
// start-up screens: the restart screen after a restart for a map change
// (StartupMode 2, which is then cleared), else the splash. It also notes a
// missing SD card while data goes to it, for the warning to tell.
#pragma once

#include "platform/gui/core/gui_desktop.h"

namespace ostrel {

// Start-up calls it with mode 0; mode 5 skips the SD card check.
void ShowFirstScreen(gui::GuiDesktop* desktop, int mode);

}  // namespace ostrel
