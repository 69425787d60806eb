// Cutting and copying texts that may hold double-byte (Shift-JIS) characters:
// a cut never splits a two-byte character. A widget whose text may be wider
// than the widget cuts it to its width itself and marks the cut with "...".
#pragma once
#include <cstddef>
#include <string>

#include "platform/gui/base/gui_types.h"

namespace ostrel {

// The number of leading bytes of text, at most maxBytes, that end on a
// character boundary (a two-byte character that does not fit is left out).
size_t CutLength(const char* text, size_t maxBytes);
// Copies at most maxChars bytes of text, cut on a character boundary, into
// destination and terminates it; capacity is the destination's size (at
// least 1). A null text copies as "".
void CopyCut(char* destination, size_t capacity, const char* text, size_t maxChars);
// The text cut to at most maxBytes on a character boundary.
std::string CutText(const std::string& text, size_t maxBytes);
// The text as it fits `width` pixels in the font: whole when it fits, else
// its longest leading part of whole characters followed by "..." that fits
// (only "..." when nothing more does, nothing when not even that).
std::string FitToWidth(const std::string& text, const gui::GuiFont* font, int width);

}  // namespace ostrel
