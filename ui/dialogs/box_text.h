// The lines of a box or question text: '$' breaks a line (a '$' at the end
// adds an empty last line; an empty text is one empty line), and each line
// is cut to a byte limit on a character boundary; with wrap the rest of a
// long line continues on the next one instead of being dropped.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace ostrel {

// The style of a line's prompt: its own copy of the text, centred, with no
// background and no frame.
constexpr uint16_t kBoxLineStyle = 0x6081;

std::vector<std::string> SplitBoxText(const char* text, size_t maxBytes, bool wrap);

}  // namespace ostrel
