#include "frame/language/text_cut.h"

#include <algorithm>

#include "platform/gui/text_codec.h"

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

}  // namespace ostrel
