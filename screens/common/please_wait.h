// The wait popups. The small one that the data-collection screens show
// while a blocking job operation runs (reopening the job file, building a
// grid), and the copy to the SD card while it copies: "Please wait..." in a
// framed window, drawn at once. The titled one that says what the program
// is busy with ("Calculating", "Loading", "Searching", "Sorting") over
// "Please wait". The caller destroys the window when its work is done.
#pragma once
#include "frame/texts/text_id.h"
#include "platform/gui/base/gui_types.h"
#include "platform/gui/core/gui_widget.h"

namespace ostrel {

class TitledListScreen;

// Adds the popup to the desktop and returns it; null without a desktop. The
// owner is recorded only.
gui::GuiWidget* ShowPleaseWait(gui::GuiWidget* owner);

// A popup titled with the text titleText over "Please wait" at (34,
// promptY), not yet on the desktop (a caller may add lines below it); null
// when memory is short.
TitledListScreen* NewTitledWaitPopup(const gui::GuiRect& rect, TextId titleText, int promptY = 90);

}  // namespace ostrel
