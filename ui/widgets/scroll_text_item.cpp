#include "ui/widgets/scroll_text_item.h"

#include <algorithm>

#include "platform/gui/text/text_codec.h"
#include "frame/language/text_cut.h"

namespace ostrel {

namespace {

// Length of the longest prefix of at most `limit` bytes that ends on a
// character boundary.
size_t WholeCharactersWithin(const std::string& text, size_t limit) {
  size_t at = 0;
  while (at < text.size()) {
    const size_t n = at + 1 < text.size() && gui::IsDoubleByteAt(text.c_str() + at) ? 2 : 1;
    if (at + n > limit) break;
    at += n;
  }
  return at;
}

// True when the byte at `offset` starts a two-byte character.
bool StartsDoubleByte(const std::string& text, size_t offset) {
  size_t at = 0;
  while (at < offset && at < text.size()) at += at + 1 < text.size() && gui::IsDoubleByteAt(text.c_str() + at) ? 2 : 1;
  return at == offset && offset + 1 < text.size() && gui::IsDoubleByteAt(text.c_str() + offset);
}

}  // namespace

ScrollTextItem::ScrollTextItem(int x, int y, const char* text, uint16_t id, uint16_t style, const gui::GuiFont* font)
    : gui::GuiPrompt(x, y, text, id, uint16_t(style | gui::kStyleOwnText), font) {
  copyText_ = true;
  SetFullText(text);
  FitRowHeight();
}

void ScrollTextItem::SetFullText(const char* text) {
  const gui::SingleByteTextScope singleByte(SingleByteText());
  const std::string full = text ? text : "";
  fullText_ = full.substr(0, WholeCharactersWithin(full, kMaxTextLength));
  scrollOffset_ = 0;
}

void ScrollTextItem::Refresh() {
  // The shown text is what GetFullText gives (a row may add to its own).
  const std::string full = GetFullText();
  const size_t offset = std::min(size_t(scrollOffset_), full.size());
  if (offset == 0) {
    SetText(full.c_str());
  } else {
    // '<' takes the place of the byte at the offset (of both bytes of a
    // two-byte character starting there).
    const gui::SingleByteTextScope singleByte(SingleByteText());
    const size_t rest = offset + (StartsDoubleByte(full, offset) ? 2 : 1);
    const std::string shown = "<" + (rest < full.size() ? full.substr(rest) : std::string());
    SetText(shown.c_str());
  }
  Redraw();
}

void ScrollTextItem::Draw() {
  const std::string shown = Text();
  std::string fitted;
  {
    const gui::SingleByteTextScope singleByte(SingleByteText());
    fitted = FitToWidth(shown, Font(), client_.Width() - 2 * kTextMargin);
  }
  if (fitted == shown) {
    GuiPrompt::Draw();
    return;
  }
  SetText(fitted.c_str());
  GuiPrompt::Draw();
  SetText(shown.c_str());
}

void ScrollTextItem::ScrollBy(int count) {
  const int limit = std::min(int(kMaxScrollOffset), int(GetFullText().size()));
  scrollOffset_ = int8_t(std::clamp(int(scrollOffset_) + count, 0, limit));
  Refresh();
}

}  // namespace ostrel
