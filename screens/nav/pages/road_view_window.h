// RoadViewWindow: the lower half of the road view page. A heading-up view:
//  - a heading tape across the top (6 pixels per degree; a tick every 5
//    degrees, N/E/S/W in green and the tens in black on the long ticks);
//  - on the sky band below it, the destination (glyph 1 of the symbol
//    font), the sun ("x") and the moon ("y") at their bearing relative to
//    the direction of travel, and a turn mark ("a" at the left edge for a
//    turn to the right, "`" at the right edge for one to the left) when the
//    turn exceeds 2 degrees;
//  - the route ahead as a yellow road of 688 m width on a green ground
//    strip, in a simple perspective with the horizon 80 pixels above the
//    observer, its centre line dashed, and the destination's target when it
//    lies ahead;
//  - the range label ("0.25" ... "4.0") at the bottom right.
//
// The road is built from the route being navigated (every leg from the
// first), the backtrack legs ahead, the Goto leg or, without navigation, a
// straight 4-mile road north, as up to 30 quadrilaterals in metres around an
// anchor point, and kept until the source changes. Drawing works in 64-bit
// integers and cuts what it draws to the screen, so legs of thousands of
// kilometres draw as well as short ones.
#pragma once
#include <array>
#include <cstdint>

#include "navigation/fix/position_fix.h"
#include "navigation/guidance/nav_solution.h"
#include "navigation/stores/waypoint_store.h"
#include "platform/gui/core/gui_window.h"
#include "screens/nav/pages/sun_moon_marks.h"

namespace ostrel {

namespace gui {
class GuiDisplay;
}

// Metres per screen pixel of the five ranges, and their labels, by the
// setting RoadViewScale (0..4; a value outside counts as 2, "1.0").
inline constexpr std::array<int, 5> kRoadViewRanges = {1, 3, 6, 12, 25};
inline constexpr std::array<const char*, 5> kRoadViewScaleLabels = {"0.25", "0.50", "1.0", "2.0", "4.0"};
inline constexpr int kRoadViewDefaultScale = 2;
int RoadViewScaleIndex(int32_t stored);

struct RoadOffset {
  int32_t x = 0;  // east
  int32_t y = 0;  // south
  constexpr bool operator==(const RoadOffset&) const = default;
};

// A corner of a quad on the way to the screen: pixels from the eye, y
// negative ahead.
struct RoadCorner {
  int64_t x = 0;
  int64_t y = 0;
};

class RoadViewWindow : public gui::GuiWindow {
 public:
  static constexpr int kMaxQuads = 30;
  static constexpr int kRoadHalfWidth = 344;  // metres; also the plan band behind the eye, in pixels
  static constexpr int kGroundHeight = 74;
  static constexpr int kSkyRow = 44;   // the markers' row below the client top
  static constexpr int kTurnMarkInset = 23;
  static constexpr double kDefaultRoadLength = 6437.376;  // 4 statute miles
  static constexpr int16_t kSourceNothing = -1;
  static constexpr int16_t kSourceGoto = -2;
  static constexpr int16_t kSourceBacktrack = -3;

  // Corners c0 = P - W, c1 = P + V - W, c2 = P + W, c3 = P + V + W in metres
  // from the anchor (x east, y south).
  struct Quad {
    std::array<RoadOffset, 4> c;
  };

  explicit RoadViewWindow(const gui::GuiRect& rect);

  void Draw() override;

  // A compass bearing (radians) and distance (metres) as an offset: x east,
  // y down (south), each truncated toward zero, with the angle rounded to
  // whole degrees. Distances beyond the earth's (and non-numbers) are cut.
  static RoadOffset PolarOffset(float radius, double angle);
  // Perspective of a quad given as screen offsets from the eye (see the
  // source); false when the quad lies wholly behind the plan band.
  static bool ProjectQuad(std::array<RoadCorner, 4>& c);

  // Chooses the road's source and rebuilds the quads when it changed.
  void BuildRoadGeometry();

  int QuadCount() const { return quadCount_; }
  const Quad& QuadAt(int i) const { return quads_[size_t(i)]; }
  int16_t CachedSource() const { return cachedSource_; }
  int16_t CachedLegs() const { return cachedLegs_; }
  int16_t CachedStart() const { return cachedStart_; }
  const WaypointRecord& Anchor() const { return anchorWaypoint_; }
  int EyeX() const { return eyeX_; }
  int EyeY() const { return eyeY_; }
  // The sun's and the moon's last computed azimuths (radians) and altitudes
  // (degrees).
  float SunAzimuth() const { return sunAzimuth_; }
  float MoonAzimuth() const { return moonAzimuth_; }
  int16_t SunAltitude() const { return sunAltitude_; }
  int16_t MoonAltitude() const { return moonAltitude_; }

 private:
  void CopyData();
  void DrawHeadingTape(gui::GuiDisplay& d, double tapeAngle);
  void DrawSkyMarkers(gui::GuiDisplay& d, double skyAngle);
  void DrawRoad(gui::GuiDisplay& d);
  void DrawTargetSymbol(gui::GuiDisplay& d, int x, int y);
  void DrawGlyph(gui::GuiDisplay& d, int cx, int cy, char glyph);
  void UpdateSunAndMoon();
  void BuildFromRoute(int route);
  bool BuildFromBacktrack(int leg);
  bool BuildFromGoto();
  void BuildDefault();
  // Appends the quad of a leg starting at P and moves P to its end.
  void AddLeg(RoadOffset& p, float length, double bearing);

  PositionFix fix_{};
  uint8_t fixValid_ = 0;
  uint8_t navValid_ = 0;
  uint8_t velocityValid_ = 0;
  VelocityRecord velocity_{};
  NavSolution nav_{};
  float turnSize_ = 0;  // the turn before it is made a clockwise bearing
  float sunAzimuth_ = 0, moonAzimuth_ = 0;
  int16_t sunAltitude_ = -1, moonAltitude_ = -1;
  SunMoonMarks sunMoon_;
  WaypointRecord anchorWaypoint_{};
  std::array<Quad, kMaxQuads> quads_{};
  int16_t quadCount_ = 0;
  std::array<std::array<int32_t, 4>, kMaxQuads> centreLines_{};
  int16_t centreLineCount_ = 0;
  int16_t cachedSource_ = kSourceNothing;
  int16_t cachedLegs_ = -1;
  int16_t cachedStart_ = -1;
  uint32_t cachedRouteChanges_ = 0;
  int eyeX_ = 0;
  int eyeY_ = 0;
};

}  // namespace ostrel
