// The font of typed text: entry fields, the text-entry dialog and the
// program's framed buttons (the list-row font role).
#pragma once
#include "platform/gui/base/gui_types.h"

namespace ostrel {

// The role's font, or the kit's default text font before fonts are assigned.
const gui::GuiFont* TextEntryFont();

}  // namespace ostrel
