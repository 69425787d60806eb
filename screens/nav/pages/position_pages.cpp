/*
 * Shows the current position as text lines in sunken frames, on one page with a second coordinate
 * format and on another with two chosen values and the trip odometer. The shared base measures the
 * fonts, builds frames and lines, and swaps the two pages on left or right. Lines and boxes are
 * built once on the pages' text buffers; at each periodic message UpdateTexts rewrites the buffers
 * and the page redraws. The trip page also runs the customize walk and may open a tip on a tick.
 */
#include "screens/nav/pages/position_pages.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "frame/base/atomic_section.h"
#include "frame/language/ui_messages.h"
#include "frame/settings/settings_store.h"
#include "frame/texts/text_ids.h"
#include "navigation/fix/position_fix.h"
#include "navigation/format/nav_field_format.h"
#include "navigation/format/unit_format_distance.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/controls/gui_text_part.h"
#include "screens/nav/menu/choice_window.h"
#include "screens/nav/menu/context_menu.h"
#include "screens/nav/pages/nav_page_switching.h"
#include "screens/nav/pages/data_field_box.h"
#include "ui/base/program_messages.h"
#include "ui/base/standard_fonts.h"
#include "screens/nav/pages/page_common.h"
#include "screens/nav/menu/menu_commands.h"

namespace ostrel {
namespace {

constexpr int32_t kPositionTripIndex = 4;
constexpr int32_t kPositionIndex = 5;
// The enable bits of page 4 (0x08) and page 5 (0x10) together.
constexpr uint16_t kPositionPagesBits = 0x18;
constexpr int kPageInset = 4;
constexpr float kLargestOdometer = 9999.9f;
constexpr const char* kEpeNoValue = "EPE ---";

// Held for the whole program run, not per page, so a page built anew does not bring the tip back
// once a tick has cleared the flag.
bool positionTipsPending = true;

bool IsLeftOrRight(const gui::GuiMessage& message) {
  return gui::IsKeyPressed(message, gui::kKeyLeft) || gui::IsKeyPressed(message, gui::kKeyRight);
}

}  // namespace

// ---- both pages -----------------------------------------------------------

PositionPageBase::PositionPageBase(int menuType, bool leftRightOpensTrip)
    : menuType_(menuType), opensTrip_(leftRightOpensTrip) {
  SetColor(kColorNormalBack, gui::kColorDarkGray);
  c_ = ClientRect().Inflated(-kPageInset);
  SetClientRect(c_);
  largeHeight_ = gui::FontHeight(DataFieldValueFont());
  smallHeight_ = gui::FontHeight(DefaultTextFont());
  // Lines stacked a little less than a font height apart keep a clear row
  // between their glyphs (the double-byte glyphs fill their cell).
  largePitch_ = gui::LinePitch(DataFieldValueFont(), largeHeight_ - 2);
  smallPitch_ = gui::LinePitch(DefaultTextFont(), smallHeight_ - 2);
}

gui::GuiWindow* PositionPageBase::AddFrame(const gui::GuiRect& rect) {
  auto* frame = new gui::GuiWindow(rect, 0, gui::kFrameSunk);
  // Frames must not take the focus: NavPageScreen steps pages on the page key and ESC only while
  // the page itself holds it.
  frame->ClearStatus(gui::kStatusAcceptsFocus);
  Add(frame, false);
  return frame;
}

gui::GuiPrompt* PositionPageBase::AddLine(gui::GuiWindow* frame, int y, const char* text, const gui::GuiFont* font) {
  const gui::GuiRect client = frame->ClientRect();
  // Transparent: a line's box reaches over the bottom rows of the line above
  // it, which its background would wipe out (the descender of "Averaging").
  auto* line = new gui::GuiPrompt(gui::GuiRect(client.left, y, client.right, y + gui::FontHeight(font) - 1), text, 0,
                                  gui::kFrameNone | gui::kJustifyLeft | gui::kStyleTransparent, font);
  line->SetColor(kColorNormalText, gui::kColorBlue);
  frame->Add(line, false);
  return line;
}

// Leaves exactly one of the two pages enabled, so that the page key later visits the one chosen
// last. From the position page, a mask of 0x17 becomes 0x07 with both bits cleared, then 0x0F with
// the trip page's bit.
void PositionPageBase::SwitchPage() {
  const uint16_t mask = ReadSetting(setting::NavPageMask);
  const uint16_t shown = opensTrip_ ? kNavPageEnableBits[kPositionTripIndex] : kNavPageEnableBits[kPositionIndex];
  WriteSetting(setting::NavPageMask, uint16_t((mask & ~kPositionPagesBits) | shown));
  WriteSetting(setting::NavPageIndex, opensTrip_ ? kPositionTripIndex : kPositionIndex);
  if (gui::GuiDesktop* desktop = gui::GuiDesktop::Instance(); desktop && Parent() == desktop)
    desktop->Remove(this, false);
  Destroy();
  OpenCurrentNavigationPage();
}

int PositionPageBase::Message(const gui::GuiMessage& message) {
  if (IsLeftOrRight(message)) {
    SwitchPage();
    return 0;
  }
  if (gui::IsKeyPressed(message, gui::kKeyMenu)) {
    OpenContextMenu(menuType_);
    return 0;
  }
  return NavPageScreen::Message(message);
}

// ---- position page --------------------------------------------------------

PositionPage::PositionPage() : PositionPageBase(kMenuPosition, true) {
  const gui::GuiFont* large = DataFieldValueFont();
  const gui::GuiFont* small = DefaultTextFont();
  gui::GuiWindow* upper = AddFrame(gui::GuiRect(c_.left, c_.top, c_.right, c_.top + 196));
  int y = c_.top + 6;
  lines_[kPrimary1] = AddLine(upper, y, primary_.line1, large);
  // y moves down before each line is placed, so each step is the pitch from the line above plus
  // any extra gap.
  lines_[kPrimary2] = AddLine(upper, y += largePitch_, primary_.line2, large);
  lines_[kElevation] = AddLine(upper, y += largePitch_ + 2, elevation_, small);
  lines_[kTime] = AddLine(upper, y += smallPitch_, time_, small);
  lines_[kDate] = AddLine(upper, y += smallPitch_, date_, small);
  lines_[kStatus] = AddLine(upper, y += smallPitch_, status_, small);
  lines_[kPrimaryDatum] = AddLine(upper, y += smallPitch_, primary_.datum, small);
  gui::GuiWindow* lower = AddFrame(gui::GuiRect(c_.left, c_.top + 204, c_.right, c_.bottom - 4));
  y = lower->Rect().top + 6;
  lines_[kSecondary1] = AddLine(lower, y, secondary_.line1, large);
  lines_[kSecondary2] = AddLine(lower, y += largePitch_, secondary_.line2, large);
  lines_[kSecondaryDatum] = AddLine(lower, y += largePitch_ + 4, secondary_.datum, small);
}

void PositionPage::UpdateTexts() {
  FillPositionFormat(false, primary_);
  FillPositionFormat(true, secondary_);
  // Needs primary_.height, which the first FillPositionFormat call has just filled in.
  FormatElevation(primary_.height, elevation_);
  FillTimeAndStatus(time_, date_, status_);
}

int PositionPage::Message(const gui::GuiMessage& message) {
  if (message.type == gui::kMsgPeriodic) {
    UpdateTexts();
    Invalidate();
    Redraw();
    return 0;
  }
  return PositionPageBase::Message(message);
}

// ---- position-and-trip page -----------------------------------------------

PositionTripPage::PositionTripPage() : PositionPageBase(kMenuPositionTrip, false), walk_(setting::PositionPageFields) {
  const gui::GuiFont* large = DataFieldValueFont();
  const gui::GuiFont* small = DefaultTextFont();
  gui::GuiWindow* upper = AddFrame(gui::GuiRect(c_.left, c_.top, c_.right, c_.top + 80));
  const gui::GuiRect f = upper->Rect().Inflated(-2);
  // A third of the frame's inner height: 81 rows less 2 at each edge leave 77, so t = 25. Each
  // line is centred in its third and then nudged by 2 rows, the first down and the others up.
  const int t = (f.bottom - f.top + 1) / 3;
  lines_[kPrimary1] = AddLine(upper, f.top + (t - largeHeight_) / 2 + 2, primary_.line1, large);
  lines_[kPrimary2] = AddLine(upper, f.top + (t - largeHeight_) / 2 + t - 2, primary_.line2, large);
  lines_[kElevation] = AddLine(upper, f.top + (t - smallHeight_) / 2 + 2 * t - 2, elevation_, small);
  gui::GuiWindow* middle = AddFrame(gui::GuiRect(c_.left, c_.top + 84, c_.right, c_.top + 196));
  int y = middle->Rect().top + 6;
  lines_[kTime] = AddLine(middle, y, time_, small);
  lines_[kDate] = AddLine(middle, y += smallPitch_, date_, small);
  lines_[kStatus] = AddLine(middle, y += smallPitch_, status_, small);
  // Stands in the status line until the first UpdateTexts.
  std::snprintf(status_, sizeof status_, "%s", kEpeNoValue);

  // With c_ from column 4 to 235 this gives 4 + 114 - 2 = 116; the right box then starts at 122,
  // so the two are 113 and 114 columns wide.
  const int leftRight = c_.left + (c_.right - c_.left + 1 - 4) / 2 - 2;
  auto* left = new DataFieldBox(gui::GuiRect(c_.left, c_.top + 198, leftRight, c_.top + 250), values_[0], this);
  auto* right = new DataFieldBox(gui::GuiRect(leftRight + 6, c_.top + 198, c_.right, c_.top + 250), values_[1], this);
  Add(left, false);
  Add(right, false);
  walk_.SetBox(0, left);
  walk_.SetBox(1, right);
  // The boxes are already in the walk, so one load serves both the kinds and the labels; the
  // constructor formats no field values that would need an earlier one.
  walk_.LoadKinds();
  odometer_ = new DataFieldBox(gui::GuiRect(c_.left, c_.bottom - 54, c_.right, c_.bottom), odometerText_, this);
  odometer_->HeaderPrompt()->SetText(GetUiMessage(text::kTripOdometer));
  // The odometer box is not part of the walk: its label is set directly, and it is kept from
  // taking the focus.
  odometer_->ClearStatus(gui::kStatusAcceptsFocus);
  Add(odometer_, false);
}

void PositionTripPage::FormatOdometer() {
  FormatTripOdometer(TripOdometerMetres(), ReadSetting(setting::DistanceUnits), odometerText_);
}

void PositionTripPage::UpdateTexts() {
  FillPositionFormat(false, primary_);
  FormatElevation(primary_.height, elevation_);
  FillTimeAndStatus(time_, date_, status_);
  for (int i = 0; i < 2; ++i) FormatNavField(walk_.Kind(i), values_[i]);
  FormatOdometer();
}

int PositionTripPage::Message(const gui::GuiMessage& message) {
  // The kinds and the odometer label are read again, as they may have changed while another window
  // was in front; the walk resumes after the base class has handled the focus.
  if (message.type == gui::kMsgFocusGained) {
    walk_.LoadKinds();
    odometer_->HeaderPrompt()->SetText(GetUiMessage(text::kTripOdometer));
    NavPageScreen::Message(message);
    walk_.Resume();
    Invalidate();
    Redraw();
    return 0;
  }
  if (message.type == gui::kMsgPeriodic) {
    if (IsPositionTipsPending()) {
      // Cleared before the tip opens, because the tip runs modally: a tick arriving meanwhile must
      // not open a second one.
      SetPositionTipsPending(false);
      ShowPositionTipsOnce();
    }
    UpdateTexts();
    Invalidate();
    Redraw();
    return 0;
  }
  if (walk_.HandlePageMessage(message, this)) return 0;
  // During the walk left and right skip PositionPageBase, which would replace the page in the
  // middle of customizing.
  if (walk_.IsOn() && IsLeftOrRight(message)) return NavPageScreen::Message(message);
  return PositionPageBase::Message(message);
}

// ---- odometer and tip -----------------------------------------------------

void FormatTripOdometer(double metres, int32_t distanceUnits, char* text) {
  const DistanceUnitRow& row = DistanceUnitRowAt(distanceUnits);
  float value = float(metres * double(row.bigFactor));
  if (!(value > 0.0f)) value = 0.0f;  // negative, or not a number
  if (value >= kLargestOdometer) value = kLargestOdometer;
  // Seven zero-padded characters and the unit's glyph: 12.5 becomes 0012.50 and the glyph. The cap
  // of 9999.9 keeps that width, as 10000.00 would need eight characters.
  std::snprintf(text, kFieldTextSize, "%07.2f%c", double(value), row.bigGlyph[0]);
}

bool IsPositionTipsPending() { return positionTipsPending; }
void SetPositionTipsPending(bool pending) { positionTipsPending = pending; }

void ShowPositionTipsOnce() {
  if (ReadSetting(setting::ShowPositionTips) == 0) return;
  gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
  if (!desktop) return;
  auto* tip = new (std::nothrow) ChoiceWindow(GetUiMessage(text::kTips), GetUiMessage(text::kArrowForSecondaryCoordSystem), 2,
                                              GetUiMessage(text::kOk), GetUiMessage(text::kDontShowAgain),
                                              GetUiMessage(text::kCancel), "");
  if (!tip) return;
  desktop->Add(tip, true);
  const int result = tip->RunModal();
  // kIdYes stores 0, which makes the check at the top return early from then on; other results
  // store 1.
  WriteSetting(setting::ShowPositionTips, uint8_t(result == gui::kIdYes ? 0 : 1));
}

}  // namespace ostrel
