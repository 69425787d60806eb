// The small wait popup that the data-collection screens show while a
// blocking job operation runs (reopening the job file, building a grid), and
// the copy to the SD card while it copies:
// "Please wait..." in a framed window, drawn at once. The caller destroys
// the window when its work is done.
#pragma once
#include "platform/gui/core/gui_widget.h"

namespace ostrel {

// Adds the popup to the desktop and returns it; null without a desktop. The
// owner is recorded only.
gui::GuiWidget* ShowPleaseWait(gui::GuiWidget* owner);

}  // namespace ostrel
