// A multi-line text box with headings, columns and one underlined character.
//
// A line starting with byte 8 is a heading drawn in the heading font, 8
// pixels lower and underlined; byte 9 a heading 4 pixels lower without the
// underline. With a column separator and more than one column, a line is cut
// at the separators into at most that many pieces, placed 207 / count pixels
// apart. The mark underlines the character at a 1-based position of the text
// (the first line). While the panel holds the focus it is white on blue.
#pragma once
#include <cstdint>
#include <string>

#include "platform/gui/windows/gui_text_box.h"

namespace ostrel {

class TextPanel : public gui::GuiTextBox {
 public:
  static constexpr char kHeadingUnderlined = 8;
  static constexpr char kHeadingPlain = 9;
  static constexpr int kColumnSpan = 207;
  static constexpr int kMaxPieceBytes = 49;

  TextPanel(const gui::GuiRect& rect, uint16_t id, uint16_t style, const char* text, uint16_t maxLength);

  void SetMarkPosition(int position) { markPosition_ = int16_t(position); }
  int MarkPosition() const { return markPosition_; }
  void SetColumns(char separator, int count);
  void SetHeadingFont(const gui::GuiFont* font) { headingFont_ = font; }
  // Where the mark was last drawn (x, y) and the marked character's width.
  int MarkX() const { return markX_; }
  int MarkY() const { return markY_; }
  int MarkWidth() const { return markWidth_; }

  int Message(const gui::GuiMessage& message) override;
  void Draw() override;

 protected:
  int DrawLine(int line, int x, int y, bool highlighted) override;

 private:
  void SetFocusColours(bool focused);
  void DrawColumns(const std::string& text, int x, int y, const gui::GuiBrush& brush);
  void DrawMark();

  int16_t markPosition_ = 0;
  int16_t markX_ = 0;
  int16_t markY_ = 0;
  int8_t markWidth_ = 0;
  char columnSeparator_ = 0;
  uint8_t columnCount_ = 0;
  const gui::GuiFont* headingFont_;
  int lastLineHeight_ = 1;
};

}  // namespace ostrel
