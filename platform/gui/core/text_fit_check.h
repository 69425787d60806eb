// The text-fit check: a checking mode, switched on by tests, in which the
// display judges every text it draws against the box it is drawn in (the
// clip rectangle of the drawing widget, which lies inside the screen, or
// inside the bitmap drawn into). A text with a glyph pixel past that box is
// cut, whichever edge it is (the widget's, its parent's or the screen's):
// the sink hears of it once per screen, text, box and place. Pixels left out
// only because the desktop repaints a part of the screen are not a cut.
//
// A list's rows count as its texts: a row that lies wholly or partly out of
// the list's box while the list shows no scroll bar is a text past its box
// (the user cannot tell that it is there), whether or not it is drawn.
//
// The screen is the class of the window (the desktop's child) whose widget
// draws the text; a text drawn outside any widget's drawing is named after
// the window on top ("(no widget)" without one). The sink also hears of
// every text drawn, once per screen and text. Off (no sink), the check
// costs the display one test per text and per pixel.
//
// A text on the screen must also stay readable where it is: the check keeps
// which text's ink each screen pixel shows, and tells of a text whose glyph
// pixels another text of the same window draws on or right above or below
// (lines that overlap or touch), and of a text whose ink the window paints
// over (a box, a row or a fill) while it still draws the text, or that
// another widget of the window paints over: a satellite's box over another
// satellite's number, a list row over its neighbour's accents. Painting by
// the widget that drew the text, or by one of its parents, afterwards is a
// repaint that erases it; painting by another window, or by a window of
// the screen opened in front of it (a list dropped down, a popup), is no
// fault of the text, nor is a text hidden whole behind another widget. A
// text drawn again at the same place in the same font replaces itself. What
// a drawing leaves overlapped or painted over is told when it ends.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/gui/base/gui_types.h"

namespace ostrel::gui {

class GuiWidget;

struct CutText {
  std::string screen;  // the class of the drawing window, without namespaces
  std::string text;    // the text's bytes as drawn (the language's code page)
  GuiRect box;         // where it may draw (screen or bitmap pixels)
  GuiRect ink;         // the extent of its glyph pixels
  bool toBitmap = false;
};

// A text whose ink another text overlaps or touches, or a painting covers.
struct OverlapText {
  std::string screen;  // the window's class, as for a cut
  std::string text;    // the text drawn first
  std::string other;   // the text drawn on or against it, or the class of the widget that painted over it
  GuiRect ink;         // the extent of the first text's glyph pixels
  GuiRect place;       // the other text's glyph pixels, or the first pixel painted over
  bool covered = false;  // painted over rather than overlapped or touched
};

class TextFitSink {
 public:
  virtual ~TextFitSink() = default;
  // The first text drawn by a window of this class since the sink was set.
  virtual void ScreenDrawn(const std::string& screen) = 0;
  virtual void TextCut(const CutText& cut) = 0;
  // A text with glyph pixels drawn by a window of this class, once per
  // screen and text (what the screens show, for checks of their texts).
  virtual void TextDrawn(const std::string& screen, const std::string& text) {
    (void)screen;
    (void)text;
  }
  // A text that another text overlaps or touches, or that is painted over,
  // once per screen, texts and places.
  virtual void TextOverlapped(const OverlapText& overlap) { (void)overlap; }
};

// Sets the sink and so switches the check on; null switches it off. What was
// heard before is forgotten. The host session sets one for --check-texts and
// removes it when it ends (platform/host/host_session.cpp), and tests set
// their own; the program runs without one.
void SetTextFitSink(TextFitSink* sink);
bool TextFitCheckOn();

// Switches the check off for as long as it lives, keeping the sink and what
// it has heard: drawing that is no part of the program's screens (a script
// drawing the words it looks for on a scratch display) is not judged, and
// the check goes on where it was. Pauses nest.
class TextFitPause {
 public:
  TextFitPause();
  ~TextFitPause();
  TextFitPause(const TextFitPause&) = delete;
  TextFitPause& operator=(const TextFitPause&) = delete;

 private:
  TextFitSink* sink_;
};

// A sink that keeps what it hears.
class TextFitRecorder : public TextFitSink {
 public:
  void ScreenDrawn(const std::string& screen) override { screens.push_back(screen); }
  void TextCut(const CutText& cut) override { cuts.push_back(cut); }
  void TextDrawn(const std::string& screen, const std::string& text) override { texts.push_back({screen, text}); }
  void TextOverlapped(const OverlapText& overlap) override { overlaps.push_back(overlap); }

  struct DrawnText {
    std::string screen;
    std::string text;
  };
  std::vector<std::string> screens;
  std::vector<CutText> cuts;
  std::vector<DrawnText> texts;
  std::vector<OverlapText> overlaps;
};

// The class name of a window as the check names screens.
std::string ScreenNameOf(const GuiWidget* widget);

// Painting that marks a place in a text (a string edit's caret) rather than
// covering it: the check lets it pass, for as long as it lives.
class TextMarkPaint {
 public:
  TextMarkPaint();
  ~TextMarkPaint();
  TextMarkPaint(const TextMarkPaint&) = delete;
  TextMarkPaint& operator=(const TextMarkPaint&) = delete;
};

// For the kit: GuiDrawScope names the widget that draws and the area the
// desktop repaints for as long as it is open (nested scopes stack).
class TextFitScope {
 public:
  TextFitScope(const GuiWidget* widget, const GuiRect& paintArea);
  ~TextFitScope();
  TextFitScope(const TextFitScope&) = delete;
  TextFitScope& operator=(const TextFitScope&) = delete;

 private:
  bool entered_ = false;
};

// For the display: the area the desktop repaints now (the whole screen when
// it repaints nothing in particular).
GuiRect TextFitPaintArea();
// A text was drawn: its bytes, the box and the extent of its glyph pixels
// (empty when it has none); cut tells whether any of them lay past the box.
void NoteDrawnText(const char* text, int length, const GuiRect& box, const GuiRect& ink, bool cut, bool toBitmap);
// For the lists: a row's text lies at `place`, out of the list's box.
void NoteRowOutOfView(const GuiWidget* list, const char* text, const GuiRect& box, const GuiRect& place);

// For the display, while the check is on: a text drawn on the screen, its
// glyph pixels that reach the screen (screen coordinates, inside the clip)
// and the colour of its ink, with the screen's pixels as they are before it
// is drawn.
struct ScreenTextInk {
  const char* text;
  int length;
  int x, y;
  const void* font;
  uint32_t colour;  // 0x00RRGGBB
  const std::vector<std::pair<int, int>>* pixels;
};
void NoteScreenTextInk(const ScreenTextInk& ink, const uint32_t* surface);
// A screen pixel about to be painted by anything but a text's glyph (a fill,
// a line, a text's cell background).
void NoteScreenPaint(int x, int y, const uint32_t* surface);
namespace detail {
extern bool g_trackScreenInk;
}
inline bool ScreenInkTracked() { return detail::g_trackScreenInk; }

}  // namespace ostrel::gui
