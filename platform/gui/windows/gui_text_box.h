// A multi-line, read-only text window (kit type 154), double-byte aware.
//
// Lines end at CR, LF or CR LF; with style bit 0x400 (word wrap) a line also
// breaks behind the last blank, ',' or '-' that fits, or, in a line without
// them, before the character that does not fit (never inside a two-byte
// character). The text is kept as an own copy with style 0x2000 or 0x100,
// else the caller's text is shown. Lines are centred when bits 0xE0 are 0x80.
//
// The box keeps the starts of at most 100 consecutive lines; asking for a
// line outside them walks the text again from its start.
//
// Messages: 23 scrolls to the new top line, 24 to the new horizontal offset;
// keys 304 / 305 page up / down (and then go on to the window handling).
// Scroll mode 2 brings the view back to the start; other scroll modes show
// bars as for any window. Colours: 0 background, 1 highlighted line
// background, 2 text, 3 highlighted line text.
#pragma once
#include <string>

#include "platform/gui/controls/gui_text_part.h"
#include "platform/gui/core/gui_window.h"

namespace ostrel::gui {

class GuiTextBox : public GuiWindow {
 public:
  static constexpr int kLineTableSize = 100;
  static constexpr int kMaxLineBytes = 255;
  static constexpr int kMargin = 2;

  GuiTextBox(const GuiRect& rect, uint16_t id = 0, uint16_t style = kFrameThin, const char* text = nullptr,
             uint16_t maxLength = 0);

  void SetText(const char* text);
  const char* Text() const { return text_.Get(); }
  void SetFont(const GuiFont* font);
  const GuiFont* Font() const { return text_.Font(); }
  // At least this many blank pixel rows between the ink of one line and the
  // next: a font whose glyphs keep fewer clear rows (FontClearRows) has its
  // lines that much further apart. 0: a font height apart. A box starts with
  // the default gap (SetDefaultLineGap).
  void SetLineGap(int rows);
  // The gap of the boxes made from now on; 0 until set. The program sets 1,
  // so that no two lines of a box touch (the double-byte glyphs fill their
  // cell; a Latin font's clear rows keep it a font height).
  static void SetDefaultLineGap(int rows);
  void SetTextColor(GuiColor color) { SetColor(kColorNormalText, color); }
  // Appends text, keeping at most maxLength bytes (0: no limit) by dropping
  // whole characters from the front; then shows the end.
  void AppendText(const char* text, bool redraw);
  void ScrollTo(int line);
  void LineUp();
  void LineDown();
  void FitHeightToText();
  void SetHighlightLine(int line) { highlightLine_ = line; }
  int HighlightLine() const { return highlightLine_; }

  int TopLine() const { return topLine_; }
  int TotalLines() const { return totalLines_; }
  int VisibleLines() const { return visibleLines_; }
  int LineHeight() const { return lineHeight_; }
  int WidestLine() const { return widestLine_; }
  int HorizontalOffset() const { return horizontalOffset_; }
  uint16_t MaxLength() const { return maxLength_; }

  int LineStart(int line);          // byte offset of a line, -1 when there is none
  std::string LineText(int line);   // without the line end, at most 255 bytes
  // The start of the line after the one starting at `position`, -1 at the end.
  int NextLineStart(int position, int maxWidth);

  void SetScrollMode(uint8_t mode) override;
  bool VScrollInfo(GuiScrollInfo& info) override;
  bool HScrollInfo(GuiScrollInfo& info) override;
  void Resize(const GuiRect& rect) override;
  int Message(const GuiMessage& message) override;
  void Draw() override;

 protected:
  // Draws one line with its top-left corner at (x, y); returns the height
  // the line takes.
  virtual int DrawLine(int line, int x, int y, bool highlighted);
  // Recounts the lines after a change of text, font or size and keeps the
  // view inside the text.
  void Recount();
  int MaxLineWidth() const { return client_.Width() - 2 * kMargin; }

  GuiTextPart text_;
  int widestLine_ = 0;
  int horizontalOffset_ = 0;
  int totalLines_ = 1;
  int visibleLines_ = 0;
  int cacheFirst_ = -1;
  int cacheLast_ = -1;
  int lineHeight_ = 1;
  int lineGap_ = 0;
  uint16_t maxLength_;
  int lineTable_[kLineTableSize] = {};
  int topLine_ = 0;
  int highlightLine_ = -1;

 private:
  void RebuildCache(int firstLine);
  void ScrollToEnd();
  int MaxHorizontalOffset() const;
  void AfterLayoutChange();
};

}  // namespace ostrel::gui
