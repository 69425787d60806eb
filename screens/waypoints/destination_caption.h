// The heading of the navigation pages: "To:" followed by the name of the
// active navigation destination. No destination is kept by the navigation
// engine yet, so only the prefix is written.
#pragma once
#include <cstddef>

namespace ostrel {

// Writes the caption into buffer, cut (never inside a two-byte character)
// so that text and terminator fit capacity bytes; nothing when capacity is 0.
void FormatDestinationCaption(char* buffer, size_t capacity);

}  // namespace ostrel
