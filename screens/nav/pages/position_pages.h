// The two position pages, which share one place in the page cycle:
//  - PositionPage (page 5): the position in both position formats with
//    their datum lines, the elevation, time, date and fix status;
//  - PositionTripPage (page 4): the primary position, elevation, time, date
//    and fix status, two data fields over PositionPageFields and the trip
//    odometer.
// Left and Right switch between the two; only the page shown last stays
// enabled in NavPageMask (0x08 page 4, 0x10 page 5) and NavPageIndex names
// it, so the choice survives a restart. MENU opens the context menu (type 8
// on page 5, 7 on page 4); NAV and ESC step through the pages.
//
// The position-and-trip page has the customize mode of its two fields
// (program message 16384; ENTER customises the focused field, ESC ends the
// mode; Left and Right then do not switch pages). At its first periodic
// tick in a run it offers the tip about Left and Right while
// ShowPositionTips is set.
#pragma once
#include "navigation/format/unit_format_tables.h"
#include "platform/gui/controls/gui_prompt.h"
#include "platform/gui/core/gui_window.h"
#include "screens/nav/pages/customize_walk.h"
#include "screens/nav/pages/position_texts.h"
#include "screens/nav/pages/nav_page_screen.h"

namespace ostrel {

class DataFieldBox;

// Base of the two pages: the shrunk client area, the framed line prompts,
// the page switch of Left and Right, and MENU.
class PositionPageBase : public NavPageScreen {
 public:
  int Message(const gui::GuiMessage& message) override;

 protected:
  PositionPageBase(int menuType, bool leftRightOpensTrip);
  // A framed kit window (2-pixel frame, no tab stop) added to the page.
  gui::GuiWindow* AddFrame(const gui::GuiRect& rect);
  // A blue line prompt across the frame's client area at row y, showing the
  // buffer.
  gui::GuiPrompt* AddLine(gui::GuiWindow* frame, int y, const char* text, const gui::GuiFont* font);
  // Left or Right: rewrites NavPageMask and NavPageIndex and replaces this
  // page by the other one.
  void SwitchPage();

  gui::GuiRect c_;  // the client area shrunk by 4 on every side
  int largeHeight_ = 0;
  int smallHeight_ = 0;
  int largePitch_ = 0;  // from one line's top to the next (gui::LinePitch)
  int smallPitch_ = 0;

 private:
  int menuType_;
  bool opensTrip_;
};

class PositionPage : public PositionPageBase {
 public:
  enum LineIndex { kPrimary1, kPrimary2, kElevation, kTime, kDate, kStatus, kPrimaryDatum, kSecondary1,
                   kSecondary2, kSecondaryDatum, kLineCount };

  PositionPage();
  int Message(const gui::GuiMessage& message) override;
  void UpdateTexts();
  gui::GuiPrompt* Line(int index) const { return index >= 0 && index < kLineCount ? lines_[index] : nullptr; }

 private:
  PositionFormatTexts primary_{};
  PositionFormatTexts secondary_{};
  PositionText elevation_ = {};
  PositionText time_ = {};
  PositionText date_ = {};
  PositionText status_ = {};
  gui::GuiPrompt* lines_[kLineCount] = {};
};

class PositionTripPage : public PositionPageBase {
 public:
  enum LineIndex { kPrimary1, kPrimary2, kElevation, kTime, kDate, kStatus, kLineCount };

  PositionTripPage();
  int Message(const gui::GuiMessage& message) override;
  void UpdateTexts();
  gui::GuiPrompt* Line(int index) const { return index >= 0 && index < kLineCount ? lines_[index] : nullptr; }
  DataFieldBox* FieldBox(int field) const { return walk_.Box(field); }
  DataFieldBox* OdometerBox() const { return odometer_; }
  const CustomizeWalk& Walk() const { return walk_; }

 private:
  void FormatOdometer();

  PositionFormatTexts primary_{};
  PositionText elevation_ = {};
  PositionText time_ = {};
  PositionText date_ = {};
  PositionText status_ = {};
  char values_[2][kFieldTextSize] = {};
  char odometerText_[kFieldTextSize] = {};
  gui::GuiPrompt* lines_[kLineCount] = {};
  DataFieldBox* odometer_ = nullptr;
  CustomizeWalk walk_;
};

// The trip odometer text: metres in the big unit of the distance unit row,
// held to 0..9999.9, "%07.2f" and the unit's glyph.
void FormatTripOdometer(double metres, int32_t distanceUnits, char* text);

// The tip is offered at most once per run (true at program start).
bool IsPositionTipsPending();
void SetPositionTipsPending(bool pending);
// While ShowPositionTips is set: the tip window, run modally; "Don't show
// again" clears the setting, any other way out sets it.
void ShowPositionTipsOnce();

}  // namespace ostrel
