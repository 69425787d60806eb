/*
 * Paints a compass tape that slides under a fixed line, with six value boxes above it. Each draw
 * reformats the boxes' texts, reads the fix and the course, and turns the course into one rotation
 * r that both the markers and the tape use. TapeXOf maps an angle to a pixel column, so markers
 * and ticks share one scale. TapeX takes the magnetic variation at fix_, so the fix has to be read
 * before a marker is placed.
 */
#include "screens/nav/pages/heading_rose_page.h"

#include <cmath>

#include "frame/language/nav_symbol_font.h"
#include "frame/language/ui_messages.h"
#include "frame/settings/settings_store.h"
#include "geodesy/datums/geodesy_constants.h"
#include "geodesy/earth/magnetic_variation.h"
#include "frame/base/status_flags.h"
#include "navigation/track/fix_pipeline.h"
#include "navigation/format/nav_field_format.h"
#include "frame/base/unit_format_number.h"
#include "navigation/guidance/goto_target.h"
#include "navigation/stores/nav_math.h"
#include "navigation/guidance/nav_solution.h"
#include "navigation/stores/waypoint_store.h"
#include "platform/gui/core/display.h"
#include "platform/gui/core/gui_draw_scope.h"
#include "screens/nav/menu/menu_commands.h"
#include "navigation/guidance/destination_caption.h"
#include "screens/nav/pages/compass_letters.h"
#include "screens/nav/pages/data_field_box.h"
#include "screens/nav/pages/field_page.h"
#include "ui/base/standard_fonts.h"
#include "screens/nav/pages/page_common.h"

namespace ostrel {
namespace {

using gui::GuiBrush;
using gui::GuiRect;

// Half a turn is 432 pixels, and 432 - 313 = 119, so an angle of 0 falls on kLubberX.
constexpr int kTapeNorthOffset = 313;
constexpr int kTapeSpan = 864;  // 360 degrees
constexpr int kTapeLastX = 550;
constexpr int kTickStep = 24;   // 10 degrees
constexpr int kTickMargin = 23;
constexpr int kTapeMiddle = 252;

// The boxes by field: the left column top to bottom, then the right one.
constexpr GuiRect kRoseBoxRects[HeadingRosePage::kFieldCount] = {
    GuiRect(2, 34, 117, 86),   GuiRect(2, 88, 117, 140),   GuiRect(2, 142, 117, 194),
    GuiRect(121, 34, 237, 86), GuiRect(121, 88, 237, 140), GuiRect(121, 142, 237, 194)};

bool Magnetic() { return ReadSetting(setting::NorthReference) == 1; }

}  // namespace

HeadingRosePage::HeadingRosePage() : walk_(setting::RosePageFields) {
  BuildFieldPage(*this, walk_, {0, 3, 1, 4, 2, 5}, caption_, sizeof caption_, kRoseBoxRects, values_, kFieldCount);
  // BuildFieldPage loaded the kinds before any box was in the walk; this second load reaches the
  // boxes' labels.
  walk_.LoadKinds();
}

void HeadingRosePage::FormatValues() { FormatFieldValues(walk_, values_, kFieldCount); }

int HeadingRosePage::TapeXOf(double angle, double variation) {
  double a = angle + kPi - variation;
  // An angle that is not finite is treated as 0 and lands under the lubber line; converting a NaN
  // to int would be undefined.
  if (!std::isfinite(a)) a = kPi;
  a = std::fmod(a, kTwoPi);
  // fmod keeps the sign of its dividend, so a negative angle is lifted by a full turn. A tiny
  // negative one can round to exactly 2 pi, which the next line turns into 0.
  if (a < 0) a += kTwoPi;
  if (a >= kTwoPi) a = 0;
  return int(a * 432.0 / kPi - kTapeNorthOffset);
}

int HeadingRosePage::TapeX(float angle, bool magnetic) const {
  const double variation =
      magnetic && Magnetic() ? double(MagneticVariation(float(fix_.latitude), float(fix_.longitude))) : 0.0;
  return TapeXOf(angle, std::isfinite(variation) ? variation : 0.0);
}

void HeadingRosePage::DrawSymbol(gui::GuiDisplay& d, int cx, int cy, char glyph) {
  const char text[2] = {glyph, '\0'};
  const gui::GuiFont* font = NavSymbolFont();
  const int left = cx - d.TextWidth(text, font, 1) / 2;
  // A marker whose bearing lies off the page (the tape is wider than the
  // screen) is left out until it has come in whole, as the tape's labels
  // are.
  const GuiRect page = VisibleRect();
  if (left < page.left || left + d.TextWidth(text, font, 1) - 1 > page.right) return;
  d.DrawText(left, cy - d.TextHeight(font) / 2, text, Brush(gui::kColorWhite, gui::kColorDarkGray, false), font, 1);
}

void HeadingRosePage::Draw() {
  if (!IsVisible()) return;
  FormatValues();
  gui::GuiDrawScope scope(this);
  if (!scope) return;
  NavPageScreen::Draw();
  FixHeader header{};
  fixValid_ = GetCurrentFix(fix_, header);
  VelocityRecord velocity{};
  double c = GetVelocity(velocity) && std::isfinite(velocity.course) ? double(velocity.course) : 0.0;
  // With magnetic north, r contains the variation, and TapeX takes it off again for the markers.
  // Course 90 and variation 10 degrees give r = -80: the tape shows 80 under the line, and a true
  // bearing of 90 lands at 90 - 80 - 10 = 0, under the line too.
  if (Magnetic()) c -= MagneticVariation(float(fix_.latitude), float(fix_.longitude));
  const float r = float(-c);
  // The markers go first because DrawTape may overwrite the position in fix_.
  DrawMarkers(scope.Display(), r);
  DrawTape(scope.Display(), r);
}

void HeadingRosePage::DrawMarkers(gui::GuiDisplay& d, float r) {
  if (!fixValid_) return;
  const int destination = GetDestinationWaypoint();
  if (destination >= 0) {
    WaypointRecord waypoint{};
    const bool read = WaypointStore::Get(waypoint, destination) == 1;
    NavSolution nav{};
    bool placed = false;
    float bearing = 0;
    // The solution's bearing is preferred. Without one, the bearing is computed from the fix to
    // the stored waypoint, provided its record was read; failing both, no marker is drawn.
    if (GetNavSolution(nav)) {
      bearing = nav.bearing;
      placed = true;
    } else if (read) {
      float back = 0, distance = 0;
      GreatCircle(fix_.latitude, fix_.longitude, waypoint.latitude, waypoint.longitude, back, distance, bearing);
      placed = true;
    }
    if (placed) DrawSymbol(d, TapeX(bearing + r, true), kMarkerRow, NavSymbolOfIcon(read ? waypoint.icon : 0));
  }
  sunMoon_.Update(fix_.latitude, fix_.longitude);
  const SunMoonSky& sky = sunMoon_.Sky();
  // A negative altitude is below the horizon. The azimuths are in degrees, the tape's angles in
  // radians.
  if (sky.moonAltitude >= 0)
    DrawSymbol(d, TapeX(float(sky.moonAzimuth * kDegToRad) + r, true), kMarkerRow, kNavSymbolMoon);
  if (sky.sunAltitude >= 0)
    DrawSymbol(d, TapeX(float(sky.sunAzimuth * kDegToRad) + r, true), kMarkerRow, kNavSymbolSun);
}

void HeadingRosePage::DrawTape(gui::GuiDisplay& d, float r) {
  if (!fixValid_ || !PositionAvailable()) {
    fix_.latitude = 1e-8;
    fix_.longitude = -1e-8;
    fix_.height = 0;
  }
  d.Rectangle(GuiRect(-kTapeNorthOffset, kTapeTop, kTapeLastX + 1, kTapeBottom),
              Brush(gui::kColorBlack, gui::kColorWhite, true));
  d.Line(kLubberX, kTapeBottom, kLubberX, kTapeTop, gui::kColorRed, 1, kDottedLinePattern);
  const char blank[2] = {kNavSymbolBlank4, '\0'};
  d.DrawText(110, kTapeBottom, blank, Brush(gui::kColorWhite, gui::kColorDarkGray, false), NavSymbolFont(), 1);

  // The clip is widened by 23 pixels so that a tick just outside it is still handled, since its
  // centred label can reach inside.
  const GuiRect reach = d.GetClip().Inflated(kTickMargin);
  const GuiRect box = VisibleRect();
  const int x0 = TapeX(r, false);
  const int top = kTapeTop + 1, bottom = kTapeBottom - 1;
  for (int i = 0; i < 36; ++i) {
    int x = x0 + kTickStep * i;
    // One wrap is enough: x0 is at most 550 and the last tick adds 840, and 1390 - 864 = 526.
    if (x > kTapeLastX) x -= kTapeSpan;
    if (!reach.Contains(x, top)) continue;
    // Every third tick marks 30 degrees, with a full-height line and a label; every ninth gets a
    // letter, as i = 27 is 270 degrees and letter 3.
    if (i % 3 != 0) {
      d.Line(x, top, x, top + 4, gui::kColorBlack, 1);
      d.Line(x, bottom - 4, x, bottom, gui::kColorBlack, 1);
      continue;
    }
    d.Line(x, top, x, bottom, gui::kColorBlack, 2);
    char number[kMaxFixedWidth + 1] = {};
    const char* text = nullptr;
    const gui::GuiFont* font = nullptr;
    GuiBrush brush;
    int count = 1;
    if (i % 9 == 0) {
      text = GetUiMessage(kCompassLetters[i / 9]);
      font = DataFieldValueFont();
      brush = Brush(gui::kColorGreen, gui::kColorWhite, true);
    } else {
      FormatFixedShort(int16_t(10 * i), "3", number);
      text = number;
      font = DefaultTextFont();
      brush = Brush(gui::kColorBlack, gui::kColorWhite, true);
      count = 3;
    }
    if (!text) continue;
    // A label that would cross an end of the tape is left out until it has
    // slid in whole; its tick shows all the same.
    const int left = x - d.TextWidth(text, font, count) / 2;
    if (left < box.left || left + d.TextWidth(text, font, count) - 1 > box.right) continue;
    d.DrawText(left, kTapeMiddle - d.TextHeight(font) / 2, text, brush, font, count);
  }
}

int HeadingRosePage::Message(const gui::GuiMessage& message) {
  if (message.type == gui::kMsgPeriodic || message.type == gui::kMsgRepaintRequest) {
    Invalidate();
    Redraw();
    return 0;
  }
  if (walk_.HandleDrawnPageMessage(message, this, kMenuHeadingRose)) return 0;
  return NavPageScreen::Message(message);
}

}  // namespace ostrel
