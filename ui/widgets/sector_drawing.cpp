#include "ui/widgets/sector_drawing.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "geodesy/datums/geodesy_constants.h"

namespace ostrel {
namespace {

constexpr int kOctants = 8;
constexpr float kOctantsPerDegree = 0.022222223f;  // 1 / 45
// No ring beyond this radius can reach the screen in any sensible use; the
// limit keeps the midpoint arithmetic far from overflow.
constexpr int kMaxRingRadius = 1 << 16;

// What part of an octant the arc covers.
enum class OctantCode : uint8_t {
  kNothing = 0,
  kFromStart = 1,
  kWhole = 2,
  kUpToEnd = 3,
  kBetween = 4,
  kOutsideBetween = 5,
};

// Within each octant the pixel offset along its minor axis changes
// monotonically with the angle; `rising` says whether it grows with it.
struct OctantAxis {
  bool vertical;  // the minor axis is the vertical one
  bool rising;
};
constexpr std::array<OctantAxis, kOctants> kOctantAxes = {{
    {true, true}, {false, false}, {false, false}, {true, false},
    {true, false}, {false, true}, {false, true}, {true, true},
}};

// Offsets of a bound's pixel from the centre, y upwards.
struct Bound {
  int x;
  int y;
};

float NormalisedAngle(float angle) {
  float a = std::fmod(angle, 360.0f);
  if (a < 0.0f) a += 360.0f;
  return a >= 360.0f ? 0.0f : a;
}

int OctantOf(float angle) { return static_cast<int>(angle * kOctantsPerDegree) % kOctants; }

std::array<OctantCode, kOctants> OctantCodes(float start, float end) {
  std::array<OctantCode, kOctants> codes{};
  const int first = OctantOf(start);
  const int last = OctantOf(end);
  if (first == last) {
    codes.fill(end < start ? OctantCode::kWhole : OctantCode::kNothing);
    codes[first] = end < start ? OctantCode::kOutsideBetween : OctantCode::kBetween;
    return codes;
  }
  codes[first] = OctantCode::kFromStart;
  codes[last] = OctantCode::kUpToEnd;
  for (int o = (first + 1) % kOctants; o != last; o = (o + 1) % kOctants) codes[o] = OctantCode::kWhole;
  return codes;
}

Bound BoundOf(int radius, float angle) {
  const double a = angle * kDegToRadFiveDigits;
  return {static_cast<int>(radius * std::cos(a)), static_cast<int>(radius * std::sin(a))};
}

class ArcPainter {
 public:
  ArcPainter(gui::GuiDisplay& display, const gui::GuiRect& clip, int cx, int cy, float start, float end,
             int radius, gui::GuiColor colour)
      : display_(display), clip_(clip), cx_(cx), cy_(cy), colour_(colour),
        codes_(OctantCodes(start, end)), start_(BoundOf(radius, start)), end_(BoundOf(radius, end)) {}

  // One ring by the midpoint method; each step gives one pixel per octant.
  void Ring(int r) {
    int x = 0;
    int y = r;
    int d = 1 - r;
    while (x <= y) {
      const Bound points[kOctants] = {{y, x}, {x, y}, {-x, y}, {-y, x}, {-y, -x}, {-x, -y}, {x, -y}, {y, -x}};
      for (int o = 0; o < kOctants; ++o) Plot(o, points[o]);
      ++x;
      if (d < 0) {
        d += 2 * x + 1;
      } else {
        --y;
        d += 2 * (x - y) + 1;
      }
    }
  }

 private:
  // Whether the pixel lies on the arc's side of the bound (at or past the
  // start angle, or at or before the end angle when `fromBound` is false).
  static bool Past(const OctantAxis& axis, const Bound& p, const Bound& bound, bool fromBound) {
    const int offset = axis.vertical ? p.y - bound.y : p.x - bound.x;
    const int signedOffset = axis.rising ? offset : -offset;
    return fromBound ? signedOffset >= 0 : signedOffset <= 0;
  }

  bool Admits(int octant, const Bound& p) const {
    const OctantAxis& axis = kOctantAxes[octant];
    switch (codes_[octant]) {
      case OctantCode::kNothing: return false;
      case OctantCode::kWhole: return true;
      case OctantCode::kFromStart: return Past(axis, p, start_, true);
      case OctantCode::kUpToEnd: return Past(axis, p, end_, false);
      case OctantCode::kBetween: return Past(axis, p, start_, true) && Past(axis, p, end_, false);
      case OctantCode::kOutsideBetween: return Past(axis, p, start_, true) || Past(axis, p, end_, false);
    }
    return false;
  }

  void Plot(int octant, const Bound& p) {
    const int sx = cx_ + p.x;
    const int sy = cy_ - p.y;
    if (!clip_.Contains(sx, sy) || !Admits(octant, p)) return;
    display_.PutPixel(sx, sy, colour_);
  }

  gui::GuiDisplay& display_;
  gui::GuiRect clip_;
  int cx_;
  int cy_;
  gui::GuiColor colour_;
  std::array<OctantCode, kOctants> codes_;
  Bound start_;
  Bound end_;
};

}  // namespace

void DrawArc(gui::GuiDisplay& display, const gui::GuiWidget* widget, int centreX, int centreY, int radius,
             float startAngle, float endAngle, uint32_t colour, int thickness) {
  if (!std::isfinite(startAngle) || !std::isfinite(endAngle) || thickness < 1) return;
  if (startAngle >= 0.0f && endAngle < 0.0f) std::swap(startAngle, endAngle);
  const float start = NormalisedAngle(startAngle);
  const float end = NormalisedAngle(endAngle);
  const int inner = radius - thickness / 2 < 1 ? 1 : radius;
  gui::GuiRect clip = display.GetClip();
  if (widget) clip = clip.Intersect(widget->VisibleRect());
  const auto paletteIndex = static_cast<gui::GuiColor>((colour & 0xFF) % gui::kPaletteSize);
  ArcPainter painter(display, clip, centreX, centreY, start, end, inner, paletteIndex);
  const int64_t outer = std::min<int64_t>(int64_t{inner} + thickness - 1, kMaxRingRadius);
  for (int r = inner; r <= outer; ++r) painter.Ring(r);
}

}  // namespace ostrel
