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
// costs the display one test per text.
#pragma once
#include <string>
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

  struct DrawnText {
    std::string screen;
    std::string text;
  };
  std::vector<std::string> screens;
  std::vector<CutText> cuts;
  std::vector<DrawnText> texts;
};

// The class name of a window as the check names screens.
std::string ScreenNameOf(const GuiWidget* widget);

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

}  // namespace ostrel::gui
