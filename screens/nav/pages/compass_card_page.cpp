/*
 * Shows four data fields above a turning compass card, two parts that can be repainted separately.
 * Update gathers the navigation state into members, and the drawing steps then read the heading
 * and bearings from there. Bearings become screen angles in ScreenAngle, and PointAt and
 * NeedlePoint turn those into pixels. A full Draw paints both parts, while the periodic tick calls
 * Update once and then repaints the fields and the card in turn.
 */
#include "screens/nav/pages/compass_card_page.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "frame/language/nav_symbol_font.h"
#include "frame/language/ui_messages.h"
#include "frame/settings/settings_store.h"
#include "frame/texts/text_ids.h"
#include "geodesy/datums/geodesy_constants.h"
#include "geodesy/earth/degree_tables.h"
#include "geodesy/earth/magnetic_variation.h"
#include "frame/base/status_flags.h"
#include "navigation/track/fix_pipeline.h"
#include "navigation/format/nav_field_format.h"
#include "navigation/guidance/goto_target.h"
#include "navigation/stores/nav_math.h"
#include "navigation/stores/waypoint_store.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/core/gui_draw_scope.h"
#include "screens/nav/menu/menu_commands.h"
#include "navigation/guidance/destination_caption.h"
#include "screens/nav/pages/data_field_box.h"
#include "screens/nav/pages/field_page.h"
#include "ui/base/standard_fonts.h"
#include "screens/nav/pages/page_common.h"

namespace ostrel {
namespace {

using gui::GuiBrush;
using gui::GuiPoint;
using gui::GuiRect;

// The boxes by field: top left, top right, bottom left, bottom right.
constexpr GuiRect kBoxRects[CompassCardPage::kFieldCount] = {
    GuiRect(2, 38, 117, 90), GuiRect(121, 38, 237, 90), GuiRect(2, 92, 117, 144), GuiRect(121, 92, 237, 144)};

// The card's labels counter-clockwise from North every 30 degrees: a UI
// message, or the text itself (tens of degrees).
struct CardLabelText {
  // A row sets exactly one of the two. MakeCardLabels takes text when it is not null and otherwise
  // reads message without a test.
  std::optional<TextId> message;
  const char* text;
};
// DrawCard picks the row by tick / 3, so the order must follow its counter-clockwise steps: row 1
// lies 30 degrees left of north, which is 330 degrees, written 33.
constexpr CardLabelText kCardLabels[CompassCardPage::kLabelCount] = {
    {text::kNorthShort, nullptr}, {std::nullopt, "33"}, {std::nullopt, "30"}, {text::kWestShort, nullptr}, {std::nullopt, "24"}, {std::nullopt, "21"},
    {text::kSouthShort, nullptr}, {std::nullopt, "15"}, {std::nullopt, "12"}, {text::kEastShort, nullptr}, {std::nullopt, "6"},  {std::nullopt, "3"}};

struct NeedlePointEntry {
  // For a needle pointing up (angle 90), along runs up the screen and a positive across lies to
  // the left.
  int along, across;
};
// Both lists end by repeating their first point. That closing segment, between (10, -6) and (10,
// 6), is the seam where shaft and tail meet, and DrawNeedle leaves it out of the outlines.
constexpr NeedlePointEntry kNeedleShaft[] = {{10, 6}, {50, 6}, {62, 0}, {50, -6}, {10, -6}, {10, 6}};
constexpr NeedlePointEntry kNeedleTail[] = {{10, -6}, {6, -10}, {0, -12}, {0, 12}, {6, 10}, {10, 6}, {10, -6}};

// Radians as whole degrees, rounded as the page rounds them (+0.5 and
// truncated); a non-number or an absurd angle counts as 0.
int WholeDegrees(double radians) {
  const double d = radians * kRadToDeg + 0.5;
  // The range is tested before the cast, because converting a double that int cannot hold is
  // undefined.
  return std::isfinite(d) && std::fabs(d) < 1e6 ? int(d) : 0;
}

// The % operator keeps the sign of a negative operand, so 360 is added and the remainder taken
// again: -90 stays -90 at first and then becomes 270.
int Wrap360(int degrees) { return ((degrees % 360) + 360) % 360; }

}  // namespace

// A bearing equal to the heading gives 90, straight up. Heading 350 and bearing 10 give 430,
// wrapped to 70, which is 20 degrees right of up.
int CompassCardPage::ScreenAngle(int heading, int bearing) { return Wrap360(heading - bearing + 90); }

int CompassCardPage::RoundFixed(int64_t value) {
  // A negative value is negated before the shift so that both sides of the centre mirror each
  // other: 1.5 gives 2 and -1.5 gives -2, where adding the half and shifting directly would give
  // -1.
  return value >= 0 ? int((value + 0x8000) >> 16) : -int((-value + 0x8000) >> 16);
}

GuiPoint CompassCardPage::PointAt(int cx, int cy, int radius, int angle) {
  int32_t s = 0, c = 0;
  SinCosQ16(angle, s, c);
  // Screen rows grow downwards, so the sine part is subtracted: radius 62 at angle 90 around (119,
  // 234) gives (119, 172).
  return GuiPoint{int16_t(cx + RoundFixed(int64_t(c) * radius)), int16_t(cy - RoundFixed(int64_t(s) * radius))};
}

GuiPoint CompassCardPage::NeedlePoint(int along, int across, int angle, bool opposite) {
  int32_t s = 0, c = 0;
  SinCosQ16(angle, s, c);
  // Changing the sign of both sine and cosine is a half turn. At angle 90 the tip (62, 0) lands on
  // (119, 172), and with opposite set on (119, 296).
  if (opposite) {
    s = -s;
    c = -c;
  }
  return GuiPoint{int16_t(kCentreX + RoundFixed(int64_t(c) * along - int64_t(s) * across)),
                  int16_t(kCentreY - RoundFixed(int64_t(c) * across + int64_t(s) * along))};
}

CompassCardPage::CompassCardPage(int openedBy) : openedBy_(openedBy), walk_(setting::CompassCardPageFields) {
  BuildFieldPage(*this, walk_, {0, 2, 1, 3}, caption_, sizeof caption_, kBoxRects, values_, kFieldCount);
  // LoadKinds labels only the boxes the walk already holds, so it has to follow BuildFieldPage.
  walk_.LoadKinds();
  MakeCardLabels();
}

CompassCardPage::~CompassCardPage() { FreeCardLabels(); }

void CompassCardPage::FormatValues() { FormatFieldValues(walk_, values_, kFieldCount); }

void CompassCardPage::MakeCardLabels() {
  gui::GuiDisplay* d = gui::GuiDisplay::Instance();
  if (!d) return;
  // The labels are drawn by pointing the shared display at each bitmap in turn. The former target
  // is put back after the loop, or later drawing would land in a label.
  gui::GuiBitmap* const target = d->DrawTarget();
  for (int i = 0; i < kLabelCount; ++i) {
    const CardLabelText& label = kCardLabels[i];
    const char* text = label.text ? label.text : GetUiMessage(*label.message);
    if (!text) text = "";
    // The first character decides the look: numbers are black in the list font, letters green in
    // the text font.
    const bool number = text[0] >= '0' && text[0] <= '9';
    const gui::GuiFont* font = number ? ListRowFont() : GlobalTextFont();
    const GuiBrush brush = Brush(number ? gui::kColorBlack : gui::kColorGreen, gui::kColorWhite, true);
    gui::GuiBitmap& bitmap = labels_[size_t(i)];
    bitmap = gui::GuiBitmap(d->TextWidth(text, font), d->TextHeight(font));
    // A text without width or height leaves an empty label, and the display is not pointed at it.
    if (bitmap.width <= 0 || bitmap.height <= 0) {
      bitmap = gui::GuiBitmap();
      continue;
    }
    d->SetDrawTarget(&bitmap);
    d->DrawText(0, 0, text, brush, font);
    bitmap.transparent = gui::kColorWhite;
  }
  d->SetDrawTarget(target);
}

void CompassCardPage::FreeCardLabels() {
  for (gui::GuiBitmap& bitmap : labels_) bitmap = gui::GuiBitmap();
}

void CompassCardPage::Update() {
  VelocityRecord velocity{};
  velocityValid_ = GetVelocity(velocity);
  navValid_ = GetNavSolution(nav_);
  destination_ = GetDestinationWaypoint();
  FixHeader header{};
  fixValid_ = GetCurrentFix(fix_, header);
  const int h = velocityValid_ ? WholeDegrees(velocity.course) : 0;
  // With neither a fix nor a position the solution is set aside, and the bearing to a destination
  // is worked out from fix_ instead.
  if (!fixValid_ && !PositionAvailable()) navValid_ = 0;
  int d = 0;
  if (navValid_) {
    d = WholeDegrees(nav_.bearing);
  } else if (destination_ >= 0) {
    WaypointRecord waypoint{};
    if (WaypointStore::Get(waypoint, destination_) == 1) {
      float back = 0, distance = 0, bearing = 0;
      GreatCircle(fix_.latitude, fix_.longitude, waypoint.latitude, waypoint.longitude, back, distance, bearing);
      d = WholeDegrees(bearing);
    } else {
      // A waypoint that cannot be read counts as no destination for this update, so the needle
      // turns to north and no target marker is drawn.
      destination_ = -1;
    }
  }
  if (fixValid_) sunMoon_.Update(fix_.latitude, fix_.longitude);
  // This sets variation_, which the needle takes as its bearing when there is no destination, so
  // it must come before the choice below.
  UpdateHeading(h);
  if (destination_ >= 0) {
    needleBearing_ = destinationBearing_ = int16_t(Wrap360(d));
  } else {
    needleBearing_ = variation_;
  }
}

void CompassCardPage::UpdateHeading(int h) {
  variation_ = 0;
  if (ReadSetting(setting::NorthReference) == 1) {
    double v = MagneticVariation(float(fix_.latitude), float(fix_.longitude));
    if (!std::isfinite(v)) v = 0;
    // The angle is brought into one positive turn before rounding: -0.1 radians becomes about
    // 6.183, or 354 degrees. A value just under a full turn can round to 360, which Wrap360 makes
    // 0.
    v = std::fmod(v, kTwoPi);
    if (v < 0) v += kTwoPi;
    variation_ = int16_t(Wrap360(int(std::lround(v * kRadToDeg))));
  }
  heading_ = int16_t(Wrap360(h));
}

void CompassCardPage::DrawCard(gui::GuiDisplay& d) {
  if (!fixValid_ || !PositionAvailable()) {
    fix_.latitude = 1e-8;
    fix_.longitude = -1e-8;
    fix_.height = 0;
  }
  // The card is painted from back to front: disc, rim, needle, then ticks and labels, so the
  // needle never hides a label.
  d.Circle(kCentreX, kCentreY, kRadius, Brush(gui::kColorWhite, gui::kColorWhite, true), 0);
  d.Circle(kCentreX, kCentreY, kRadius, Brush(gui::kColorBlack, gui::kColorWhite, false), 1);
  DrawNeedle(d, ScreenAngle(heading_, needleBearing_));
  // The first tick is the card's north, turned by the variation. The angle then grows by 10 a
  // tick, so west is tick 9, south 18 and east 27.
  int a = ScreenAngle(heading_, variation_);
  for (int i = 0; i < 36; ++i) {
    // The start is at most 359 and a step adds 10, so one subtraction is enough.
    if (a > 359) a -= 360;
    const bool cardinal = i % 9 == 0;
    const GuiPoint outer = PointAt(kCentreX, kCentreY, 62, a);
    const GuiPoint inner = PointAt(kCentreX, kCentreY, cardinal ? 51 : 53, a);
    d.Line(inner.x, inner.y, outer.x, outer.y, gui::kColorBlack, cardinal ? 3 : 1);
    if (i % 3 == 0) {
      const gui::GuiBitmap& bitmap = labels_[size_t(i / 3)];
      const GuiPoint at = PointAt(kCentreX, kCentreY, cardinal ? 40 : 42, a);
      // This centres the label on its point: a width of 13 starts 6 pixels to the left and ends 6
      // to the right.
      d.Bitmap(at.x - (bitmap.width + 1) / 2 + 1, at.y - (bitmap.height + 1) / 2 + 1, bitmap);
    }
    a += 10;
  }
}

void CompassCardPage::DrawNeedle(gui::GuiDisplay& d, int angle) {
  // The second pass draws the same shapes half a turn round in the other colour.
  for (bool opposite : {false, true}) {
    const GuiBrush fill = opposite ? Brush(gui::kColorBlack, gui::kColorYellow, true)
                                   : Brush(gui::kColorRed, gui::kColorRed, true);
    GuiPoint shaft[std::size(kNeedleShaft)];
    GuiPoint tail[std::size(kNeedleTail)];
    for (size_t k = 0; k < std::size(kNeedleShaft); ++k)
      shaft[k] = NeedlePoint(kNeedleShaft[k].along, kNeedleShaft[k].across, angle, opposite);
    for (size_t k = 0; k < std::size(kNeedleTail); ++k)
      tail[k] = NeedlePoint(kNeedleTail[k].along, kNeedleTail[k].across, angle, opposite);
    // Both fills come before the outlines, which they would otherwise partly cover.
    d.Polygon(shaft, int(std::size(shaft)), fill, 0);
    d.Polygon(tail, int(std::size(tail)), fill, 0);
    // The shaft's four outline segments and the tail's five.
    for (size_t k = 0; k + 2 < std::size(shaft); ++k)
      d.Line(shaft[k].x, shaft[k].y, shaft[k + 1].x, shaft[k + 1].y, gui::kColorBlack, 1);
    for (size_t k = 0; k + 2 < std::size(tail); ++k)
      d.Line(tail[k].x, tail[k].y, tail[k + 1].x, tail[k + 1].y, gui::kColorBlack, 1);
  }
}

void CompassCardPage::DrawMarker(gui::GuiDisplay& d, GuiPoint at, char glyph) {
  const char text[2] = {glyph, '\0'};
  // The marker circle reaches slightly past the card's area. At angle 90 its row is 222 - 79 =
  // 143, held at 144 to stay clear of the fields; at 270 it is 301, held at 297.
  const int y = std::clamp<int>(at.y, kMarkerTop, kMarkerBottom);
  d.DrawText(at.x, y, text, Brush(gui::kColorWhite, gui::kColorDarkGray, false), NavSymbolFont(), 1);
}

void CompassCardPage::DrawMarkers(gui::GuiDisplay& d) {
  if (!fixValid_) return;
  const SunMoonSky& sky = sunMoon_.Sky();
  // A body with a negative altitude gets no marker. Where markers overlap, the later one lies on
  // top, so the destination is drawn last.
  if (sky.moonAltitude >= 0)
    DrawMarker(d, PointAt(kMarkerX, kMarkerY, kMarkerRadius, ScreenAngle(heading_, sky.moonAzimuth)), kNavSymbolMoon);
  if (sky.sunAltitude >= 0)
    DrawMarker(d, PointAt(kMarkerX, kMarkerY, kMarkerRadius, ScreenAngle(heading_, sky.sunAzimuth)), kNavSymbolSun);
  if (destination_ >= 0)
    DrawMarker(d, PointAt(kMarkerX, kMarkerY, kMarkerRadius, ScreenAngle(heading_, destinationBearing_)),
               kNavSymbolTarget);
}

void CompassCardPage::DrawLubber(gui::GuiDisplay& d) {
  d.Line(kCentreX, 171, kCentreX, kCentreY, gui::kColorBlack, 1, kDottedLinePattern);
  d.Circle(kCentreX, kCentreY, 6, Brush(gui::kColorBlack, gui::kColorBlack, true), 1);
}

void CompassCardPage::Draw() {
  if (!IsVisible()) return;
  // The texts are refreshed before the base class draws the page's contents.
  FormatValues();
  gui::GuiDrawScope scope(this);
  if (!scope) return;
  NavPageScreen::Draw();
  // Set while RedrawFields runs, so a tick's field repaint does not also update and paint the
  // card.
  if (fieldsOnly_) return;
  Update();
  gui::GuiDisplay& d = scope.Display();
  DrawCard(d);
  DrawMarkers(d);
  DrawLubber(d);
}

bool CompassCardPage::IsCurrent() const {
  gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
  return desktop && desktop->TopWindow() == this && IsVisible() && IsAttached();
}

void CompassCardPage::RedrawFields() {
  if (!IsCurrent()) return;
  gui::GuiRect area = VisibleRect();
  area.bottom = kFieldsBottom;
  // The flag has to be up for the whole of DrawArea, since Draw reads it to stop after the fields.
  fieldsOnly_ = true;
  gui::GuiDesktop::Instance()->DrawArea(area);
  fieldsOnly_ = false;
}

void CompassCardPage::RedrawCard() {
  if (!IsCurrent()) return;
  gui::GuiDrawScope scope(this);
  if (!scope) return;
  gui::GuiDisplay& d = scope.Display();
  const GuiRect saved = d.GetClip();
  GuiRect clip = saved;
  // Cutting the clip at the first row below the fields keeps the card's repaint from touching
  // them.
  clip.top = int16_t(std::max<int>(clip.top, kFieldsBottom + 1));
  d.SetClip(clip);
  if (!d.GetClip().IsEmpty()) {
    // The background is cleared first, because the markers move outside the disc and would leave
    // their old images behind.
    d.FillRect(d.GetClip(), gui::kColorDarkGray);
    DrawCard(d);
    DrawMarkers(d);
    DrawLubber(d);
  }
  d.SetClip(saved);
}

int CompassCardPage::Message(const gui::GuiMessage& message) {
  if (message.type == gui::kMsgPeriodic) {
    // Neither partial redraw calls Update, so the state must be refreshed before them.
    Update();
    RedrawFields();
    RedrawCard();
    return 0;
  }
  if (message.type == gui::kMsgFocusGained) {
    // The labels are remade before the walk sees the message, because its focus handling redraws
    // the page and ends the processing here.
    FreeCardLabels();
    MakeCardLabels();
  }
  if (walk_.HandleDrawnPageMessage(message, this, kMenuCompassCard)) return 0;
  return NavPageScreen::Message(message);
}

}  // namespace ostrel
