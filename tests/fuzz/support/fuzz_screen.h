// The kit objects a fuzz target needs to draw a screen: one display, message
// queue and desktop for the process, with the program's English fonts.
#pragma once
#include "platform/gui/core/gui_desktop.h"

namespace ostrel::fuzz {

// The desktop, made on first use.
gui::GuiDesktop& Desktop();
// Runs the desktop's loop until no message is left (repaints included).
void Settle();
// Destroys every window on the desktop and lets the loop delete them.
void RemoveAll();

}  // namespace ostrel::fuzz
