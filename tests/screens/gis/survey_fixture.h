// Set-up of the survey screens' tests: the screen kit with the program's
// fonts for language 0 over the survey files of a fresh device root, and
// helpers for the file-error boxes that a save may show.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/language/font_roles.h"
#include "platform/gui/controls/gui_prompt.h"
#include "platform/gui/controls/gui_title_bar.h"
#include "tests/gis/survey/survey_files.h"
#include "tests/support/shown_text.h"
#include "tests/ui/ui_test_kit.h"
#include "ui/dialogs/message_box.h"

namespace ostrel::testing {

class SurveyTest : public ScreenTest, protected SurveyFiles {
 protected:
  SurveyTest() {
    ResetFontAssignment();
    SelectLanguageFonts(0);
  }
  ~SurveyTest() override { ResetFontAssignment(); }

  // From now on every message box that opens is noted as "title|line$line..."
  // and closed with ESC.
  void AnswerBoxes() {
    SetIdle([this]() {
      auto* box = dynamic_cast<MessageBoxWindow*>(desktop_->TopWindow());
      if (!box) return false;
      boxes_.push_back(Describe(box));
      PushKey(gui::kKeyEsc);
      return true;
    });
  }
  static std::string Describe(MessageBoxWindow* box) {
    std::string title;
    std::string lines;
    for (gui::GuiWidget* child : box->Children()) {
      if (auto* bar = dynamic_cast<gui::GuiTitleBar*>(child)) {
        title = Trimmed(bar->Text());
      } else if (auto* line = dynamic_cast<gui::GuiPrompt*>(child); line && line->Id() == 0) {
        lines += (lines.empty() ? "" : "$") + std::string(line->Text());
      }
    }
    return title + "|" + lines;
  }
  static std::string Trimmed(const char* text) {
    std::string s(text ? text : "");
    s.erase(0, s.find_first_not_of(' '));
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  }

  // The display as the desktop paints it now.
  bool Shows(const gui::GuiRect& area, const char* text, const gui::GuiFont* font) {
    desktop_->DrawInvalid();
    return ShowsTextIn(display_.Surface(), area, text, font);
  }

  // The pixels of the colour in the area are exactly the ink of the text in
  // the font (for a label drawn across two backgrounds, such as over a bar).
  bool InkIn(const gui::GuiRect& area, gui::GuiColor colour, const char* text, const gui::GuiFont* font) {
    desktop_->DrawInvalid();
    gui::GuiDisplay scratch;
    scratch.FillRect(scratch.ScreenRect(), gui::kColorWhite);
    scratch.DrawText(0, 0, text, gui::GuiBrush{gui::kColorBlack, gui::kColorWhite, 0}, font);
    const std::vector<gui::GuiPoint> ink = PixelsOf(scratch, scratch.ScreenRect(), gui::kColorBlack);
    const std::vector<gui::GuiPoint> shown = PixelsOf(display_, area, colour);
    if (ink.empty() || ink.size() != shown.size()) return false;
    const int dx = shown.front().x - ink.front().x;
    const int dy = shown.front().y - ink.front().y;
    for (size_t i = 0; i < ink.size(); ++i) {
      if (shown[i].x - ink[i].x != dx || shown[i].y - ink[i].y != dy) return false;
    }
    return true;
  }
  static std::vector<gui::GuiPoint> PixelsOf(const gui::GuiDisplay& display, const gui::GuiRect& area,
                                             gui::GuiColor colour) {
    std::vector<gui::GuiPoint> points;
    for (int y = area.top; y <= area.bottom; ++y) {
      for (int x = area.left; x <= area.right; ++x) {
        if (display.GetPixel(x, y) == colour) points.push_back(gui::GuiPoint{int16_t(x), int16_t(y)});
      }
    }
    return points;
  }

  std::vector<std::string> boxes_;
};

}  // namespace ostrel::testing
