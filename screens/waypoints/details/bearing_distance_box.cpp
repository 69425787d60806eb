/*
 * Shows how far away a point is and in which direction, as two short texts in a small window. Init
 * builds the prompts and must come first for anything to appear. Update picks an origin, computes
 * the great circle and formats both texts; UpdateForRecord feeds it from a search row, and
 * ShowDistance replaces the pair with a length. The results go into the two member buffers, and
 * Show copies them to the prompts and redraws on request.
 */
#include "screens/waypoints/details/bearing_distance_box.h"

#include <cstring>

#include "frame/language/ui_messages.h"
#include "frame/settings/settings_fields.h"
#include "frame/settings/settings_store.h"
#include "frame/texts/text_ids.h"
#include "geodesy/datums/geodesy_constants.h"
#include "geodesy/earth/magnetic_variation.h"
#include "mapview/screen/map_cursor.h"
#include "navigation/fix/position_fix.h"
#include "navigation/format/unit_format_bearing.h"
#include "navigation/format/unit_format_distance.h"
#include "navigation/stores/nav_math.h"
#include "platform/gui/core/display.h"
#include "platform/gui/controls/gui_prompt.h"
#include "platform/gui/core/gui_window.h"
#include "screens/waypoints/search/search_nearest.h"
#include "ui/base/standard_fonts.h"

namespace ostrel {
namespace {

constexpr char kLengthLabel[] = "Dist";
constexpr uint16_t kValueStyle = 0x6081, kLabelStyle = 0x4081, kWideTitleStyle = 0x6041;
constexpr char kNoBearing[] = " - - - ";
constexpr char kNoDistance[] = "-.- -";
constexpr char kZeroDistance[] = "0.00";

void SetText(char (&out)[kFieldTextSize], const char* text) {
  // strncpy writes no terminator when the text fills the count, so the last byte is set by hand.
  std::strncpy(out, text, kFieldTextSize - 1);
  out[kFieldTextSize - 1] = 0;
}

}  // namespace

void BearingDistanceBox::Init(const gui::GuiRect& rect, uint16_t style, gui::GuiWidget* parent, const char* title) {
  window_ = new gui::GuiWindow(rect, 0, style);
  const gui::GuiRect c = window_->ClientRect();
  // The left half ends at midX and the right begins one pixel later, so they never overlap: a
  // client area from 0 to 99 splits into 0..49 and 50..99.
  const int midX = (c.left + c.right) / 2, midY = (c.top + c.bottom) / 2;
  if (title != nullptr) {
    gui::GuiDisplay* display = gui::GuiDisplay::Instance();
    // The edges are inclusive, hence the + 1 in the width test below. Without a display the width
    // counts as 0 and the title keeps the normal style.
    const int width = display != nullptr ? display->TextWidth(title, DefaultTextFont()) : 0;
    window_->Add(new gui::GuiPrompt(gui::GuiRect(c.left, c.top, c.right, midY), title, 0,
                                    width > c.right - c.left + 1 ? kWideTitleStyle : kValueStyle, DefaultTextFont()),
                 false);
  } else {
    window_->Add(new gui::GuiPrompt(gui::GuiRect(c.left, c.top, midX, midY), GetUiMessage(text::kBearing), 0,
                                    kLabelStyle, DefaultTextFont()),
                 false);
    window_->Add(new gui::GuiPrompt(gui::GuiRect(midX + 1, c.top, c.right, midY), GetUiMessage(text::kDistance), 0,
                                    kLabelStyle, DefaultTextFont()),
                 false);
  }
  bearingPrompt_ = new gui::GuiPrompt(gui::GuiRect(c.left, midY + 1, midX, c.bottom), bearing_, 0, kValueStyle,
                                      DefaultTextFont());
  distancePrompt_ = new gui::GuiPrompt(gui::GuiRect(midX + 1, midY + 1, c.right, c.bottom), distance_, 0,
                                       kValueStyle, DefaultTextFont());
  window_->Add(bearingPrompt_, false);
  window_->Add(distancePrompt_, false);
  // Puts the dashes in before the window joins its parent, so it never appears with empty values.
  Clear();
  if (parent != nullptr) parent->Add(window_, false);
}

void BearingDistanceBox::Show(bool redraw) {
  if (bearingPrompt_ != nullptr) bearingPrompt_->SetText(bearing_);
  if (distancePrompt_ != nullptr) distancePrompt_->SetText(distance_);
  // The prompts take the new texts in any case; drawing waits until the window is attached.
  if (redraw && window_ != nullptr && window_->IsAttached()) {
    window_->Invalidate();
    window_->Redraw();
  }
}

void BearingDistanceBox::Clear() {
  SetText(bearing_, kNoBearing);
  SetText(distance_, kNoDistance);
  Show(false);
}

void BearingDistanceBox::Update(bool fromCursor, double latitude, double longitude, bool redraw) {
  double originLat = 0, originLon = 0;
  double cursorLon = 0, cursorLat = 0;
  PositionFix fix{};
  FixHeader header{};
  // The cursor gives longitude first and in degrees, so it is converted; the fix is used as it
  // comes. When the cursor is not active or has no location, the current fix serves as origin.
  if (fromCursor && IsMapCursorMode() && GetMapCursorLocation(cursorLon, cursorLat) != 0) {
    originLat = DegreesToRadians(cursorLat);
    originLon = DegreesToRadians(cursorLon);
  } else if (GetCurrentFix(fix, header) != 0) {
    originLat = fix.latitude;
    originLon = fix.longitude;
  } else {
    // Clear itself does not draw, so Show follows with the caller's choice.
    Clear();
    Show(redraw);
    return;
  }
  float back = 0, distance = 0, initial = 0;
  GreatCircle(originLat, originLon, latitude, longitude, back, distance, initial);
  // Under one metre a direction means nothing, so the bearing stays dashed: 0.4 m shows "0.00".
  // From one metre on, the bearing is the initial course at the origin, and the variation is taken
  // there too.
  if (distance >= 1.0f) {
    const float variation = MagneticVariation(float(originLat), float(originLon));
    FormatBearing(bearing_, variation, initial, ReadSetting(setting::NorthReference));
    FormatDistanceValue(distance, ReadSetting(setting::DistanceUnits), distance_);
  } else {
    SetText(bearing_, kNoBearing);
    SetText(distance_, kZeroDistance);
  }
  Show(redraw);
}

void BearingDistanceBox::UpdateForRecord(bool fromCursor, const SearchResultEntry* row, bool redraw) {
  if (row == nullptr || row->IsEmpty()) {
    Clear();
    Show(redraw);
    return;
  }
  // Rows hold degrees, while Update expects radians; widening to double first keeps the conversion
  // from adding float rounding.
  Update(fromCursor, DegreesToRadians(double(row->latitude)), DegreesToRadians(double(row->longitude)), redraw);
}

// Borrows the bearing buffer for the label, so BearingText returns "Dist" until the next Update or
// Clear. It redraws without being asked.
void BearingDistanceBox::ShowDistance(float metres) {
  FormatDistanceValue(metres, ReadSetting(setting::DistanceUnits), distance_);
  SetText(bearing_, kLengthLabel);
  Show(true);
}

}  // namespace ostrel
