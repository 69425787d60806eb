// A list row whose text can be shifted sideways: the row shows its full text
// from a scroll offset on, the first shown byte replaced by '<' so that a
// shifted text always begins with it. The offset never passes the text's end.
// What does not fit the row is cut off at the row's end and marked with
// "...", so that the rest is there to be shifted into view. The row is as
// high as a row of its font (gui::FontRowHeight).
#pragma once
#include <cstdint>
#include <string>

#include "platform/gui/controls/gui_prompt.h"

namespace ostrel {

class ScrollTextItem : public gui::GuiPrompt {
 public:
  static constexpr int kMaxTextLength = 41;
  static constexpr int kMaxScrollOffset = 68;

  ScrollTextItem(int x, int y, const char* text, uint16_t id, uint16_t style, const gui::GuiFont* font);

  // Keeps at most 41 bytes (never half a double-byte character); offset 0.
  void SetFullText(const char* text);
  void Refresh();
  // Changes the offset, clamped to 0..min(68, text length), and refreshes.
  void ScrollBy(int count);
  int ScrollOffset() const { return scrollOffset_; }
  void Draw() override;
  // The text the row shows from its offset on; rows that show more than
  // their own text replace it.
  virtual std::string GetFullText() const { return fullText_; }

 private:
  std::string fullText_;
  int8_t scrollOffset_ = 0;
};

}  // namespace ostrel
