/*
 * Shortens texts by bytes or by pixels, stepping over whole characters so that a two-byte
 * character stays in one piece. CutLength finds the byte limit for CopyCut and CutText; FitToWidth
 * does its own walk, because it has to measure the text in a font.
 */
#include "frame/language/text_cut.h"

#include <algorithm>

#include "platform/gui/controls/gui_text_part.h"
#include "platform/gui/text/text_codec.h"

namespace ostrel {

size_t CutLength(const char* text, size_t maxBytes) {
  if (!text) return 0;
  size_t n = 0;
  while (text[n] != '\0') {
    const size_t width = gui::IsDoubleByteAt(text + n) ? 2 : 1;
    if (n + width > maxBytes) break;
    n += width;
  }
  return n;
}

void CopyCut(char* destination, size_t capacity, const char* text, size_t maxChars) {
  if (!destination || capacity == 0) return;
  const size_t n = CutLength(text, std::min(maxChars, capacity - 1));
  std::copy_n(text ? text : "", n, destination);
  destination[n] = '\0';
}

std::string CutText(const std::string& text, size_t maxBytes) {
  return text.substr(0, CutLength(text.c_str(), maxBytes));
}

std::string FitToWidth(const std::string& text, const gui::GuiFont* font, int width) {
  if (gui::MeasureText(text.c_str(), font) <= width) return text;
  static constexpr char kEllipsis[] = "...";
  const int room = width - gui::MeasureText(kEllipsis, font);
  if (room < 0) return std::string();
  size_t fits = 0;
  for (size_t at = 0; at < text.size();) {
    const size_t next = at + (gui::IsDoubleByteAt(text.c_str() + at) ? 2 : 1);
    // Measures the whole leading part again at each step, against the width left beside the dots.
    // For a width of 50 and dots of 9, the part may take 41.
    if (gui::MeasureText(text.c_str(), font, int(next)) > room) break;
    fits = at = next;
  }
  return text.substr(0, fits) + kEllipsis;
}

}  // namespace ostrel
