/*
 * Draws a heading tape, a sky line with markers and the route ahead as a road in perspective. Draw
 * copies velocity, navigation solution and fix into members, lets BuildRoadGeometry renew the road
 * when the cached one no longer serves, and then paints tape, road and markers from those members.
 * The road is a list of quads in metres, x east and y south, relative to anchorWaypoint_; DrawRoad
 * moves, turns and scales them anew at each draw, so the cached list survives movement. The tape
 * step may overwrite fix_, so the order of the steps matters.
 */
#include "screens/nav/pages/road_view_window.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "frame/base/critical_section.h"
#include "frame/settings/settings_store.h"
#include "geodesy/datums/geodesy_constants.h"
#include "geodesy/earth/degree_tables.h"
#include "geodesy/earth/magnetic_variation.h"
#include "frame/base/status_flags.h"
#include "geodesy/earth/sun_moon.h"
#include "frame/language/nav_symbol_font.h"
#include "frame/language/ui_messages.h"
#include "navigation/track/fix_pipeline.h"
#include "frame/base/unit_format_number.h"
#include "navigation/guidance/backtrack.h"
#include "navigation/guidance/goto_target.h"
#include "navigation/stores/nav_math.h"
#include "navigation/stores/route_store.h"
#include "frame/time/gps_clock.h"
#include "platform/gui/core/display.h"
#include "platform/gui/core/gui_draw_scope.h"
#include "screens/nav/pages/compass_letters.h"
#include "ui/base/standard_fonts.h"
#include "screens/nav/pages/page_common.h"

namespace ostrel {
namespace {

using gui::GuiBrush;
using gui::GuiRect;
using gui::kBrushFill;

constexpr double kTapePixelsPerRadian = -1080.0 / kPi;  // 6 pixels a degree, negated
constexpr int kTapeNorth = -960;
constexpr int kSkyNorth = -961;
constexpr int kRoadTapeSpan = 2160;  // 360 degrees
// Ticks end up in -961..1198, one full turn of 2160 pixels. The first tick lies at most at 1199
// and the last 71 x 30 = 2130 further, so subtracting one turn is always enough.
constexpr int kRoadTapeLastX = 1198;
constexpr int kTapeTicks = 72;
constexpr int kTapeTickStep = 30;
constexpr int kTapeMargin = 23;
constexpr int kLongTick = 24;
constexpr int kShortTick = 4;
constexpr double kTurnMarkLeast = 2 * kDegToRad;
constexpr float kLongestOffset = 2.5e7f;  // metres: past any distance on the earth
constexpr int kAnchorBehind = 1000;  // metres: the road starts this far behind without navigation
constexpr int kHorizonScale = 81920;  // 80 pixels x 1024
constexpr int kPlanDepth = 264;       // kRoadHalfWidth - 80
constexpr int64_t kLeastJointQ = 3;
constexpr int64_t kMostJointQ = 29585;
constexpr int64_t kLongestJointEdge = 400;
constexpr uint32_t kCentreLinePattern = 0xf0f0f0f0;
constexpr int kCutMargin = 4;  // pixels outside the clip where drawn shapes are cut

// An angle brought into [0, 2 pi); 0 for a non-number.
double WrapAngle(double a) {
  if (!std::isfinite(a)) return 0.0;
  a = std::fmod(a, kTwoPi);
  if (a < 0) a += kTwoPi;
  return a >= kTwoPi ? 0.0 : a;
}

int ScreenXOf(double angle, int north) { return north - int(WrapAngle(angle) * kTapePixelsPerRadian); }

// The waypoint a route point names, whatever its kind: a point made for the
// route from a map object is a stored waypoint too.
bool ReadWaypoint(const RoutePointRef& point, WaypointRecord& record) {
  return WaypointStore::Get(record, point.waypoint) == 1;
}

// The offset from one position to another, as a distance and bearing.
RoadOffset OffsetBetween(double lat1, double lon1, double lat2, double lon2) {
  float back = 0, distance = 0, bearing = 0;
  GreatCircle(lat1, lon1, lat2, lon2, back, distance, bearing);
  return RoadViewWindow::PolarOffset(distance, bearing);
}

// Sutherland-Hodgman against one edge of the box.
template <typename Inside, typename Cross>
std::vector<RoadCorner> ClipAgainst(const std::vector<RoadCorner>& in, Inside inside, Cross cross) {
  std::vector<RoadCorner> out;
  for (size_t i = 0; i < in.size(); ++i) {
    const RoadCorner& a = in[i];
    const RoadCorner& b = in[(i + 1) % in.size()];
    if (inside(a)) out.push_back(a);
    if (inside(a) != inside(b)) out.push_back(cross(a, b));
  }
  return out;
}

// The two corners must differ in x, or the division fails. ClipAgainst asks for a crossing only
// where one corner lies inside and the other outside, which ensures it; AtY relies on the same for
// y.
RoadCorner AtX(const RoadCorner& a, const RoadCorner& b, int64_t x) {
  const double t = double(x - a.x) / double(b.x - a.x);
  return {x, a.y + int64_t(std::llround(t * double(b.y - a.y)))};
}

RoadCorner AtY(const RoadCorner& a, const RoadCorner& b, int64_t y) {
  const double t = double(y - a.y) / double(b.y - a.y);
  return {a.x + int64_t(std::llround(t * double(b.x - a.x))), y};
}

// The polygon cut to the box, so that its corners fit the kit's points.
std::vector<RoadCorner> CutToBox(std::vector<RoadCorner> p, const GuiRect& box) {
  const int64_t l = box.left, r = box.right, t = box.top, b = box.bottom;
  p = ClipAgainst(p, [&](const RoadCorner& c) { return c.x >= l; }, [&](auto& a, auto& c) { return AtX(a, c, l); });
  if (p.empty()) return p;
  p = ClipAgainst(p, [&](const RoadCorner& c) { return c.x <= r; }, [&](auto& a, auto& c) { return AtX(a, c, r); });
  if (p.empty()) return p;
  p = ClipAgainst(p, [&](const RoadCorner& c) { return c.y >= t; }, [&](auto& a, auto& c) { return AtY(a, c, t); });
  if (p.empty()) return p;
  return ClipAgainst(p, [&](const RoadCorner& c) { return c.y <= b; }, [&](auto& a, auto& c) { return AtY(a, c, b); });
}

// The segment cut to the box (Liang-Barsky); false when none of it lies there.
bool CutSegment(RoadCorner& a, RoadCorner& b, const GuiRect& box) {
  // The segment is a + t (dx, dy) with t in 0..1. A negative p means that it enters across that
  // edge and raises t0, a positive one that it leaves and lowers t1. With edges at 0 and 100, x
  // from -50 to 150 gives t0 = 50 / 200 = 0.25 and t1 = 150 / 200 = 0.75, thus x = 0 and 100.
  const double dx = double(b.x - a.x), dy = double(b.y - a.y);
  double t0 = 0.0, t1 = 1.0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {double(a.x - box.left), double(box.right - a.x), double(a.y - box.top),
                       double(box.bottom - a.y)};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
  }
  // Both new ends are measured from the old a, which the next line overwrites.
  const RoadCorner from = a;
  a = {from.x + int64_t(std::llround(t0 * dx)), from.y + int64_t(std::llround(t0 * dy))};
  b = {from.x + int64_t(std::llround(t1 * dx)), from.y + int64_t(std::llround(t1 * dy))};
  return true;
}

// The closed polygon c0, c1, c3, c2, with coinciding neighbours moved a
// pixel apart so that no edge has no length; cut to the box and filled.
void FillQuad(gui::GuiDisplay& d, const std::array<RoadCorner, 4>& c, const GuiRect& box, GuiBrush brush) {
  std::vector<RoadCorner> p = {c[0], c[1], c[3], c[2]};
  for (size_t i = 1; i < p.size(); ++i) {
    if (p[i].x == p[i - 1].x && p[i].y == p[i - 1].y) p[i].x += 1;
  }
  p = CutToBox(std::move(p), box);
  if (p.size() < 3) return;
  std::vector<gui::GuiPoint> points;
  // The narrowing to 16 bits relies on the cut above; projected corners can lie far outside that
  // range.
  for (const RoadCorner& corner : p) points.push_back({int16_t(corner.x), int16_t(corner.y)});
  d.Polygon(points.data(), int(points.size()), brush);
}

}  // namespace

int RoadViewScaleIndex(int32_t stored) {
  return stored >= 0 && stored < int32_t(kRoadViewRanges.size()) ? stored : kRoadViewDefaultScale;
}

RoadViewWindow::RoadViewWindow(const GuiRect& rect)
    : gui::GuiWindow(rect, 0, gui::kFrameSunk) {
  ClearStatus(gui::kStatusAcceptsFocus);
  const GuiRect c = ClientRect();
  // The eye sits at the middle of the bottom edge. ProjectQuad works relative to it, with negative
  // y ahead.
  eyeX_ = (c.left + c.right) / 2;
  eyeY_ = c.bottom;
}

// Bearing 0 gives (0, -radius) and a quarter turn gives (radius, 0), so y grows southward. The
// clamp keeps the products within int32_t, and a non-finite radius counts as 0.
RoadOffset RoadViewWindow::PolarOffset(float radius, double angle) {
  const float r = std::isfinite(radius) ? std::clamp(radius, -kLongestOffset, kLongestOffset) : 0.0f;
  double s = 0, c = 0;
  SinCosByDegreeTable(angle, s, c);
  return {int32_t(r * s), int32_t(-r * c)};
}

// Projects the corners of one leg in place, in pixels from the eye; 0 and 2 are its start, 1 and 3
// its end. Parts more than kRoadHalfWidth behind the eye are cut, the stretch from there up to the
// eye stays a flat plan, and an end ahead shrinks with distance. On false both ends lie behind the
// cut, and the corners are left shifted and must not be drawn.
bool RoadViewWindow::ProjectQuad(std::array<RoadCorner, 4>& c) {
  for (RoadCorner& corner : c) corner.y -= kRoadHalfWidth;
  // The edges cut at y = 0, the far end of the plan band behind the eye.
  constexpr int kEdges[4][2] = {{0, 1}, {2, 3}, {0, 2}, {1, 3}};
  for (const auto& edge : kEdges) {
    RoadCorner& a = c[size_t(edge[0])];
    RoadCorner& b = c[size_t(edge[1])];
    if (a.y < 0 && b.y > 0) {
      // Where the edge meets y = 0: a = (0, -100) and b = (40, 100) give -4000 / -200 = 20. The
      // corner itself is moved, so the edges still to come see the cut one.
      b = {(a.y * b.x - b.y * a.x) / (a.y - b.y), 0};
    } else if (b.y < 0 && a.y > 0) {
      a = {(b.y * a.x - a.y * b.x) / (b.y - a.y), 0};
    }
  }
  // An end's depth is the mean of its two corners, so both get the same factor and the end keeps
  // its direction. With the shift still in place, an end d pixels ahead has depth kRoadHalfWidth +
  // d.
  const int64_t nearDepth = -(c[0].y + c[2].y) / 2;
  const int64_t farDepth = -(c[1].y + c[3].y) / 2;
  if (nearDepth < 0 && farDepth < 0) return false;
  for (RoadCorner& corner : c) corner.y += kRoadHalfWidth;
  // The scale 80 / (80 + d) of an end d pixels ahead, in 1/1024: divided
  // after the multiplication, so that an end far beyond 80 x 1024 pixels
  // still lies just under the horizon instead of falling onto the eye.
  auto scale = [](RoadCorner& corner, int64_t depth) {
    // depth - kPlanDepth is 80 + d. For d = 80 a corner at (40, -80) becomes (20, -40); as d
    // grows, y approaches -80, the horizon.
    corner = {(corner.x * kHorizonScale / (depth - kPlanDepth)) >> 10,
              (corner.y * kHorizonScale / (depth - kPlanDepth)) >> 10};
  };
  if (nearDepth - kRoadHalfWidth > 0) {
    scale(c[0], nearDepth);
    scale(c[2], nearDepth);
  }
  if (farDepth - kRoadHalfWidth > 0) {
    scale(c[1], farDepth);
    scale(c[3], farDepth);
  }
  return true;
}

void RoadViewWindow::CopyData() {
  velocityValid_ = GetVelocity(velocity_);
  navValid_ = GetNavSolution(nav_) && GetDestinationWaypoint() >= 0 ? 1 : 0;
  FixHeader header{};
  fixValid_ = GetCurrentFix(fix_, header);
}

void RoadViewWindow::Draw() {
  gui::GuiDrawScope scope(this);
  if (!scope) return;
  gui::GuiWindow::Draw();
  gui::GuiDisplay& d = scope.Display();
  const GuiRect saved = d.GetClip();
  const GuiRect c = ClientRect();
  d.SetClip(saved.Intersect(c));

  d.Rectangle(GuiRect(c.left, c.bottom - kGroundHeight, c.right, c.bottom),
              Brush(gui::kColorGreen, gui::kColorGreen, true));
  CopyData();
  const double course = velocityValid_ ? double(velocity_.course) : 0.0;
  const double skyAngle = WrapAngle(-course - kPi);
  double tapeCourse = course;
  if (ReadSetting(setting::NorthReference) == 1)
    tapeCourse -= MagneticVariation(float(fix_.latitude), float(fix_.longitude));
  const double tapeAngle = WrapAngle(-tapeCourse - kPi);
  // Keeps the plain size of the turn for the turn mark, since a left turn is replaced below by its
  // clockwise equivalent: 30 degrees left becomes 330. PolarOffset and ScreenXOf then need no
  // separate case for left.
  turnSize_ = nav_.turn;
  if (!fixValid_ && !PositionAvailable()) {
    navValid_ = 0;
  } else if (navValid_ && nav_.turnLeft) {
    nav_.turn = float(kTwoPi - nav_.turn);
  }

  BuildRoadGeometry();
  DrawHeadingTape(d, tapeAngle);
  DrawRoad(d);
  DrawSkyMarkers(d, skyAngle);

  const char* label = kRoadViewScaleLabels[size_t(RoadViewScaleIndex(ReadSetting(setting::RoadViewScale)))];
  const gui::GuiFont* font = MarkerLabelFont();
  d.DrawText(c.right - d.TextWidth(label, font) - 4, c.bottom - d.TextHeight(font), label,
             Brush(gui::kColorBlack, gui::kColorWhite, true), font);
  d.SetClip(saved);
}

void RoadViewWindow::DrawHeadingTape(gui::GuiDisplay& d, double tapeAngle) {
  if (!fixValid_ || !PositionAvailable()) {
    // Any later step of the same draw that reads fix_ gets these values too.
    fix_.latitude = 1e-8;
    fix_.longitude = -1e-8;
    fix_.height = 0;
  }
  const GuiRect c = ClientRect();
  const GuiRect reach = d.GetClip().Inflated(kTapeMargin);
  const GuiRect box = VisibleRect().Intersect(c);
  const int y0 = c.top;
  const int x0 = ScreenXOf(tapeAngle, kTapeNorth);
  // 72 ticks at 30 pixels are 5 degrees each. With course 0 the tick for north falls at about x =
  // 120; at 90 degrees x0 is about -420 and tick 18 takes that place.
  for (int i = 0; i < kTapeTicks; ++i) {
    int x = x0 + kTapeTickStep * i;
    if (x > kRoadTapeLastX) x -= kRoadTapeSpan;
    if (!reach.Contains(x, y0)) continue;
    if (i % 2 == 1) {
      d.Line(x, y0, x, y0 + kShortTick, gui::kColorBlack, 1);
      continue;
    }
    d.Line(x, y0, x, y0 + kLongTick, gui::kColorBlack, 2);
    const char* text = nullptr;
    char number[kMaxFixedWidth + 1] = {};
    const gui::GuiFont* font = nullptr;
    GuiBrush brush;
    // Every 18th tick is a quarter turn and shows a compass letter; the other even ticks show 5 *
    // i degrees, such as 70 for i = 14.
    if (i % 18 == 0) {
      text = GetUiMessage(kCompassLetters[i / 18]);
      font = DefaultTextFont();
      brush = Brush(gui::kColorGreen, gui::kColorWhite, true);
    } else {
      FormatFixedShort(int16_t(5 * i), "3", number);
      text = number;
      font = LargeLabelFont();
      brush = Brush(gui::kColorBlack, gui::kColorWhite, true);
    }
    const int count = i % 18 == 0 ? 1 : 3;
    // A label that would cross an end of the tape is left out until it has
    // slid in whole; its tick shows all the same.
    const int left = x - d.TextWidth(text, font, count) / 2;
    if (left < box.left || left + d.TextWidth(text, font, count) - 1 > box.right) continue;
    d.DrawText(left, y0 + kLongTick - d.TextHeight(font) / 2, text, brush, font, count);
  }
}

void RoadViewWindow::DrawGlyph(gui::GuiDisplay& d, int cx, int cy, char glyph) {
  const char text[2] = {glyph, '\0'};
  const gui::GuiFont* font = NavSymbolFont();
  const int left = cx - d.TextWidth(text, font, 1) / 2, top = cy - d.TextHeight(font) / 2;
  // A marker whose bearing lies off the window (the sky line is wider than
  // it) is left out until it has come in whole, as the tape's labels are.
  const GuiRect c = ClientRect();
  if (left < c.left || left + d.TextWidth(text, font, 1) - 1 > c.right) return;
  d.DrawText(left, top, text, Brush(gui::kColorBlack, gui::kColorWhite, false), font, 1);
}

void RoadViewWindow::DrawTargetSymbol(gui::GuiDisplay& d, int x, int y) {
  const char text[2] = {kNavSymbolTarget, '\0'};
  const gui::GuiFont* font = NavSymbolFont();
  const int w = d.TextWidth(text, font, 1);
  const int h = d.TextHeight(font);
  // Off the road's area the target is left out, not cut: past its sides,
  // and near the horizon, where the far target would cross its top.
  const GuiRect area = d.GetClip();
  if (x - w / 2 < area.left || x - w / 2 + w - 1 > area.right) return;
  if (y - h / 2 < area.top || y - h / 2 + h - 1 > area.bottom) return;
  d.Rectangle(GuiRect(x - w / 2, y - h / 2 + 1, x + w / 2 - 2, y + h / 2 - 1),
              Brush(gui::kColorWhite, gui::kColorWhite, true));
  d.DrawText(x - w / 2, y - h / 2, text, Brush(gui::kColorBlack, gui::kColorWhite, false), font, 1);
}

void RoadViewWindow::UpdateSunAndMoon() {
  if (!sunMoon_.Update(fix_.latitude, fix_.longitude)) return;
  const SunMoonSky& sky = sunMoon_.Sky();
  sunAzimuth_ = float(sky.sunAzimuth * kDegToRad);
  moonAzimuth_ = float(sky.moonAzimuth * kDegToRad);
  sunAltitude_ = sky.sunAltitude;
  moonAltitude_ = sky.moonAltitude;
}

void RoadViewWindow::DrawSkyMarkers(gui::GuiDisplay& d, double skyAngle) {
  if (!fixValid_ && !PositionAvailable()) return;
  const GuiRect c = ClientRect();
  const int y = c.top + kSkyRow;
  // The turn counts from the course, so taking off pi puts a target straight ahead at the middle:
  // 0 gives about -961 + 1080 = 119, and 10 degrees right gives 60 pixels more.
  if (navValid_) DrawGlyph(d, ScreenXOf(double(nav_.turn) - kPi, kSkyNorth), y, kNavSymbolTarget);
  UpdateSunAndMoon();
  if (moonAltitude_ >= 0) DrawGlyph(d, ScreenXOf(moonAzimuth_ + skyAngle, kSkyNorth), y, kNavSymbolMoon);
  if (sunAltitude_ >= 0) DrawGlyph(d, ScreenXOf(sunAzimuth_ + skyAngle, kSkyNorth), y, kNavSymbolSun);
  if (navValid_ && turnSize_ > kTurnMarkLeast) {
    if (nav_.turnLeft) {
      DrawGlyph(d, c.right - kTurnMarkInset, y, kNavSymbolTurnLeft);
    } else {
      DrawGlyph(d, c.left + kTurnMarkInset, y, kNavSymbolTurnRight);
    }
  }
}

// w points to the right of the direction of travel, so corners 0 and 1 are the left side, 2 and 3
// the right. From p = (0, 0), 1000 metres due north give a left side from (-344, 0) to (-344,
// -1000). p moves to the end of the leg, so that successive calls join up; once the list is full,
// neither changes.
void RoadViewWindow::AddLeg(RoadOffset& p, float length, double bearing) {
  if (quadCount_ >= kMaxQuads) return;
  const RoadOffset v = PolarOffset(length, bearing);
  const RoadOffset w = PolarOffset(float(kRoadHalfWidth), bearing + kPi / 2);
  Quad& q = quads_[size_t(quadCount_++)];
  q.c[0] = {p.x - w.x, p.y - w.y};
  q.c[1] = {p.x + v.x - w.x, p.y + v.y - w.y};
  q.c[2] = {p.x + w.x, p.y + w.y};
  q.c[3] = {p.x + v.x + w.x, p.y + v.y + w.y};
  p = {p.x + v.x, p.y + v.y};
}

void RoadViewWindow::BuildFromRoute(int route) {
  int active = 0;
  LegRecord leg{};
  RoutePointRef from{}, to{};
  if (!RouteStore::GetActiveLeg(route, active) || !RouteStore::GetLeg(route, active, leg, from, to)) return;
  int16_t legs = 0;
  {
    CriticalSectionGuard lock(GlobalDataLock());
    legs = GetRouteRecords()[size_t(route)].legCount;
  }
  const uint32_t changes = RouteChangeCount();
  // For a route the cache key is its index, its leg count and the change counter. The active leg
  // is not part of it: quads and anchor are fixed to the ground, so the road stays valid when the
  // next leg begins.
  if (route == cachedSource_ && legs == cachedLegs_ && changes == cachedRouteChanges_) return;
  WaypointRecord anchor{}, first{};
  // These reads come before the first change to the cache, so a failure leaves the old road and
  // key, and the next draw tries again. The anchor has to be read before GetLeg replaces from by
  // the start of leg 0.
  if (!ReadWaypoint(from, anchor) || !RouteStore::GetLeg(route, 0, leg, from, to) || !ReadWaypoint(from, first))
    return;
  anchorWaypoint_ = anchor;
  // The anchor is the start of the active leg but the quads begin with leg 0, so p starts at the
  // offset between the two.
  RoadOffset p = OffsetBetween(anchor.latitude, anchor.longitude, first.latitude, first.longitude);
  quadCount_ = 0;
  for (int j = 0; j < kMaxQuads && RouteStore::GetLeg(route, j, leg, from, to); ++j) AddLeg(p, leg.length, leg.bearing);
  cachedSource_ = int16_t(route);
  cachedLegs_ = legs;
  cachedRouteChanges_ = changes;
}

bool RoadViewWindow::BuildFromBacktrack(int k) {
  // The cached list serves while leg k is followed by at least five more in it. Built from leg 10
  // with 20 quads, it lasts up to k = 24 and is renewed at 25.
  if (cachedSource_ == kSourceBacktrack && k < cachedStart_ + quadCount_ - 5) return true;
  LegRecord leg{};
  double lat = 0, lon = 0;
  int16_t count = 0;
  if (!PeekBacktrackLeg(k, leg, lat, lon, count)) return false;
  cachedSource_ = kSourceBacktrack;
  cachedStart_ = int16_t(k);
  cachedLegs_ = count;
  // The fix at build time becomes the anchor; DrawRoad later measures from the newer fix to this
  // point, so the road stays in place as the position moves on.
  anchorWaypoint_ = WaypointRecord{};
  anchorWaypoint_.latitude = fix_.latitude;
  anchorWaypoint_.longitude = fix_.longitude;
  RoadOffset p = OffsetBetween(fix_.latitude, fix_.longitude, lat, lon);
  quadCount_ = 0;
  for (int i = k; quadCount_ < kMaxQuads && PeekBacktrackLeg(i, leg, lat, lon, count); ++i)
    AddLeg(p, leg.length, leg.bearing);
  return true;
}

bool RoadViewWindow::BuildFromGoto() {
  LegRecord leg{};
  RoutePointRef from{}, to{};
  WaypointRecord start{};
  if (!GetGotoLeg(leg, from, to) || !ReadWaypoint(from, start)) return false;
  if (cachedSource_ == kSourceGoto && anchorWaypoint_.latitude == start.latitude &&
      anchorWaypoint_.longitude == start.longitude)
    return true;
  cachedSource_ = kSourceGoto;
  cachedLegs_ = 1;
  cachedStart_ = 1;
  anchorWaypoint_ = start;
  RoadOffset p;
  quadCount_ = 0;
  AddLeg(p, leg.length, leg.bearing);
  return true;
}

void RoadViewWindow::BuildDefault() {
  cachedSource_ = kSourceNothing;
  cachedLegs_ = -1;
  cachedStart_ = -1;
  RoadOffset p;
  quadCount_ = 0;
  AddLeg(p, float(kDefaultRoadLength), 0.0);
}

// The first source that applies wins: active route, backtrack, goto leg, and last the plain road.
void RoadViewWindow::BuildRoadGeometry() {
  int route = -1;
  if (GetActiveRoute(route)) {
    // A route that cannot be read keeps the road drawn last.
    BuildFromRoute(route);
    return;
  }
  int k = 0;
  if (GetBacktrackLegIndex(k) && BuildFromBacktrack(k)) return;
  if (BuildFromGoto()) return;
  BuildDefault();
}

void RoadViewWindow::DrawRoad(gui::GuiDisplay& d) {
  const GuiRect saved = d.GetClip();
  const GuiRect c = ClientRect();
  GuiRect ground = saved;
  // The clip is narrowed to the ground so that no part of the road or its joints spills into the
  // sky; each way out must restore it.
  ground.top = int16_t(std::max<int>(saved.top, c.bottom - kGroundHeight));
  d.SetClip(ground);
  centreLineCount_ = 0;
  if (quadCount_ == 0 || ground.IsEmpty()) {
    d.SetClip(saved);
    return;
  }
  const int64_t range = kRoadViewRanges[size_t(RoadViewScaleIndex(ReadSetting(setting::RoadViewScale)))];
  const bool guided = navValid_ && velocityValid_;
  // Used without guidance: the road starts 1000 metres behind and is not turned (256 stands for
  // 1).
  RoadOffset anchor{0, kAnchorBehind};
  int32_t sin256 = 0, cos256 = 256;
  if (guided) {
    anchor = OffsetBetween(fix_.latitude, fix_.longitude, anchorWaypoint_.latitude, anchorWaypoint_.longitude);
    double course = WrapAngle(velocity_.course);
    int32_t s = 0, co = 0;
    SinCosQ16(int32_t(course * kRadToDeg), s, co);
    sin256 = s >> 8;
    cos256 = co >> 8;
  }
  const GuiRect box = ground.Inflated(kCutMargin);
  const GuiRect jointReach = ground.Inflated(kRoadHalfWidth);
  const GuiBrush yellow = Brush(gui::kColorYellow, gui::kColorYellow, true);
  for (int i = 0; i < quadCount_; ++i) {
    std::array<RoadCorner, 4> q;
    for (size_t k = 0; k < 4; ++k) {
      const int64_t x = int64_t(quads_[size_t(i)].c[k].x) + anchor.x;
      const int64_t y = int64_t(quads_[size_t(i)].c[k].y) + anchor.y;
      // Turns the course to straight up and converts metres to pixels, range metres each. Heading
      // east (sin256 = 256, cos256 = 0), a point 1000 metres east gives y = -1000 / range, thus
      // ahead. The 64-bit type is needed: 2.5e7 x 256 exceeds 32 bits.
      q[k] = {(y * sin256 + x * cos256) / (256 * range), (y * cos256 - x * sin256) / (256 * range)};
    }
    if (!ProjectQuad(q)) continue;
    for (RoadCorner& corner : q) corner = {corner.x + eyeX_, corner.y + eyeY_};
    FillQuad(d, q, box, yellow);
    const RoadCorner from{(q[0].x + q[2].x) / 2, (q[0].y + q[2].y) / 2};
    const RoadCorner to{(q[1].x + q[3].x) / 2, (q[1].y + q[3].y) / 2};
    // CutSegment changes its arguments, so it gets copies; the joints below need the uncut ends.
    RoadCorner a = from, b = to;
    if (CutSegment(a, b, box)) {
      // Collected here and drawn after the loop, because the fill of a later quad would cover it.
      centreLines_[size_t(centreLineCount_++)] = {int32_t(a.x), int32_t(a.y), int32_t(b.x), int32_t(b.y)};
    }
    // A disc of half the end edge's width fills the joint with the next
    // leg; an edge of 400 pixels or more is past the largest disc anyway.
    const int64_t ex = q[1].x - q[3].x, ey = q[1].y - q[3].y;
    if (std::llabs(ex) < kLongestJointEdge && std::llabs(ey) < kLongestJointEdge) {
      // This is the square of half the edge's length: ex = 60, ey = 0 gives 900 and radius 30. The
      // limits admit radii from 2 to 172.
      const int64_t joint = (ex * ex + ey * ey) / 4;
      if (joint > kLeastJointQ && joint < kMostJointQ) {
        const int radius = int(std::sqrt(double(joint)));
        for (const RoadCorner& end : {from, to}) {
          if (end.x >= jointReach.left && end.x <= jointReach.right && end.y >= jointReach.top &&
              end.y <= jointReach.bottom)
            d.Circle(int(end.x), int(end.y), radius, yellow);
        }
      }
    }
  }
  for (int i = 0; i < centreLineCount_; ++i) {
    const auto& l = centreLines_[size_t(i)];
    d.Line(l[0], l[1], l[2], l[3], gui::kColorGreen, 1, kCentreLinePattern);
  }
  if (guided) {
    // nav_.turn is already relative to the course, so this offset needs no rotation, unlike the
    // quads.
    const RoadOffset offset = PolarOffset(nav_.distance, nav_.turn);
    const int64_t dx = offset.x / range, dy = offset.y / range;
    if (dy < 0) {
      // The same 80 / (80 + d) as in ProjectQuad, with d = -dy: dy = -240 gives -240 x 80 / 320 =
      // -60. The check on dy keeps the divisor above 80.
      const int64_t x = eyeX_ + (((dx * kHorizonScale) / (80 - dy)) >> 10);
      const int64_t y = eyeY_ + (((dy * kHorizonScale) / (80 - dy)) >> 10);
      DrawTargetSymbol(d, int(x), int(y));
    }
  }
  d.SetClip(saved);
}

}  // namespace ostrel
