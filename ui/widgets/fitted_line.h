// A one-line prompt whose text, a name of unknown length (what lies under
// the map cursor, a street), must show within its width: in the prompt's
// own font when it fits, else in the narrower list-row font, else cut on a
// character boundary and ended with "..." (frame/language/text_cut.h), never
// drawn past the prompt's edge.
#pragma once

#include "platform/gui/controls/gui_prompt.h"

namespace ostrel {

// Sets the prompt's text and font; `font` is the prompt's usual font.
void SetFittedLine(gui::GuiPrompt* line, const char* text, const gui::GuiFont* font);

}  // namespace ostrel
