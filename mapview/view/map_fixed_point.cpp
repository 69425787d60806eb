// The integer fast path of the map transform: map objects stored in integer
// map units are projected with one 32-bit fixed-point coefficient per matrix
// term, relative to the view centre snapped to the unit grid.
//
// The construction works on saturated magnitudes, so no conversion is
// undefined whatever the matrix, steps or extent. When a coefficient or the
// centre's image point reaches 2^31, or no number of fraction bits keeps the
// products of the extent within 31 bits, the coefficients are cleared and
// the fast path is marked unusable: its users then take the double path
// rather than drawing where a previous view would have put the objects.
#include <algorithm>
#include <bit>
#include <cmath>

#include "mapview/view/map_numbers.h"
#include "mapview/view/map_transform.h"

namespace ostrel {
namespace {

constexpr int kMaxShift = 20;
constexpr uint32_t kFitLimit = 0x7FFFFFFF;

QuantWindow gQuantWindow;
SurfaceRect gMapImageRect;

int32_t ClampToInt32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// A quotient that Nearest can turn into a unit index without saturating.
bool IndexFits(double q) { return std::fabs(q) < 2147483647.0; }

// A grid step the construction can divide by.
bool StepUsable(double step) { return step > 0 && std::isfinite(step) && std::isfinite(1 / step); }

int32_t FixedCoefficient(const FixedPointSplit& split, int shift) {
  int64_t v = (int64_t(split.I) << shift) + split.F;
  return ClampToInt32(split.Sign < 0 ? -v : v);
}

}  // namespace

QuantWindow& QuantViewWindow() { return gQuantWindow; }

SurfaceRect& MapImageRect() { return gMapImageRect; }

int CountLeadingZeroBits(double v) { return std::countl_zero(TruncToUint32(std::fabs(v))); }

FixedPointSplit SplitFixedPoint(double v, int shift) {
  FixedPointSplit out;
  if (v == 0) return out;
  out.Sign = v < 0 ? -1 : 1;
  double m = std::fabs(v);
  out.I = TruncToUint32(m);
  out.F = TruncToUint32((m - out.I) * std::ldexp(1.0, shift));
  return out;
}

bool FixedPointOverflows(uint32_t i, uint32_t f, uint32_t r, int shift) {
  if (shift < 0 || shift > 30) return true;
  uint32_t limF = f == 0 ? kFitLimit : kFitLimit / f;
  uint32_t limI = i == 0 ? kFitLimit : kFitLimit / i;
  if (r >= limF || r >= limI) return true;
  uint32_t ir = i * r, fr = f * r;
  uint32_t lo = fr >> shift;
  uint32_t mid = ir + lo;
  if (lo >= kFitLimit - ir) return true;
  uint32_t high = mid << shift;
  if ((high >> shift) != mid) return true;
  // The whole part alone may already pass 2^31 - 1 without losing bits;
  // the last test would then subtract below zero and wrap.
  if (high > kFitLimit) return true;
  uint32_t mask = (uint32_t(1) << shift) - 1;
  return (mask & fr) >= kFitLimit - high;
}

void MapTransform::SetQuantization(const double quant[4], const double extent[4]) {
  StepX = quant[0];
  StepY = quant[1];
  OriginX = quant[2];
  OriginY = quant[3];
  Extent = {extent[0], extent[1], extent[2], extent[3]};
  BuildFixedPoint();
}

void MapTransform::SetViewport(const ImageRect& rect) {
  Viewport = rect;
  Visible = ScreenRectToMapRect(rect);
  gMapImageRect = {rect.Left, rect.Right, rect.Top, rect.Bottom};
  ComputeQuantViewWindow();
}

void MapTransform::ComputeQuantViewWindow() {
  double cx = (Visible.MaxX + Visible.MinX) * 0.5, cy = (Visible.MaxY + Visible.MinY) * 0.5;
  int32_t ix = Nearest((cx - OriginX) / StepX), iy = Nearest((cy - OriginY) / StepY);
  QuantWindow& w = gQuantWindow;
  w.CentreIndexX = ix;
  w.CentreIndexY = iy;
  w.Left = ClampToInt32(int64_t(Nearest((Visible.MinX - OriginX) / StepX)) - ix);
  w.Right = ClampToInt32(int64_t(Nearest((Visible.MaxX - OriginX) / StepX)) - ix);
  w.Top = ClampToInt32(int64_t(Nearest((Visible.MinY - OriginY) / StepY)) - iy);
  w.Bottom = ClampToInt32(int64_t(Nearest((Visible.MaxY - OriginY) / StepY)) - iy);
}

void MapTransform::BuildFixedPoint() {
  FastPathUsable = 0;
  double cx = (Visible.MaxX + Visible.MinX) * 0.5, cy = (Visible.MaxY + Visible.MinY) * 0.5;
  double qx = (cx - OriginX) / StepX, qy = (cy - OriginY) / StepY;
  CentreIndexX = Nearest(qx);
  CentreIndexY = Nearest(qy);
  ComputeQuantViewWindow();
  double snappedX = CentreIndexX * StepX + OriginX, snappedY = CentreIndexY * StepY + OriginY;
  OriginX = snappedX;
  OriginY = snappedY;
  double scx = (B * snappedY + A * snappedX) + E, scy = (D * snappedY + C * snappedX) + F;
  CentreScreenX = TruncToInt32(scx + 0.5);
  CentreScreenY = TruncToInt32(scy + 0.5);

  const double coefficients[4] = {A * StepX, B * StepY, C * StepX, D * StepY};
  int leading = std::min(CountLeadingZeroBits(scx), CountLeadingZeroBits(scy));
  for (double v : coefficients) leading = std::min(leading, CountLeadingZeroBits(v));
  Shift = 0;
  FixA = FixB = FixC = FixD = 0;
  if (leading == 0) return;

  double rx = 1 / StepX, ry = 1 / StepY;
  uint32_t reach = std::max({TruncToUint32(std::fabs(snappedX - Extent.MinX) * rx),
                             TruncToUint32(std::fabs(snappedX - Extent.MaxX) * rx),
                             TruncToUint32(std::fabs(snappedY - Extent.MinY) * ry),
                             TruncToUint32(std::fabs(snappedY - Extent.MaxY) * ry)});
  // The most fraction bits (at most 20, and one fewer than the leading zero
  // bits) for which every coefficient times the reach fits in 31 bits.
  FixedPointSplit split[4];
  int shift = std::min(leading - 1, kMaxShift);
  bool fits = false;
  for (;; --shift) {
    fits = true;
    for (int k = 0; k < 4; ++k) {
      split[k] = SplitFixedPoint(coefficients[k], shift);
      fits = fits && !FixedPointOverflows(split[k].I, split[k].F, reach, shift);
    }
    if (fits || shift == 0) break;
  }
  FixA = FixedCoefficient(split[0], shift);
  FixB = FixedCoefficient(split[1], shift);
  FixC = FixedCoefficient(split[2], shift);
  FixD = FixedCoefficient(split[3], shift);
  Shift = uint8_t(shift);
  bool usable = Valid != 0 && fits && StepUsable(StepX) && StepUsable(StepY) && IndexFits(qx) && IndexFits(qy);
  FastPathUsable = usable ? 1 : 0;
}

MapPoint MapTransform::QuantToMap(int32_t x, int32_t y) const {
  return {(double(x) - CentreIndexX) * StepX + OriginX, (double(y) - CentreIndexY) * StepY + OriginY};
}

MapImagePoint MapTransform::QuantToScreenOffsetSlow(int32_t x, int32_t y) const {
  if (Valid == 0) return {};
  MapPoint p = QuantToMap(x, y);
  MapImagePointD s = MapToScreenD(p.X, p.Y), c = MapToScreenD(OriginX, OriginY);
  return {RoundToPixel(s.x - c.x), RoundToPixel(s.y - c.y)};
}

MapImagePoint MapTransform::QuantToScreen(int32_t x, int32_t y) const {
  if (FastPathUsable == 0) {
    MapPoint p = QuantToMap(x, y);
    return MapToScreen(p.X, p.Y);
  }
  MapImagePoint o = QuantToScreenOffset(x, y);
  return {SaturatePixel(int64_t(o.x) + CentreScreenX), SaturatePixel(int64_t(o.y) + CentreScreenY)};
}

ImageRect MapTransform::QuantRectToScreenRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
  if (Valid == 0) return {};
  const MapImagePoint p[4] = {QuantToScreen(x1, y1), QuantToScreen(x2, y1), QuantToScreen(x1, y2),
                           QuantToScreen(x2, y2)};
  auto b = BoundsOf(p, 4);
  return {b.MinX, b.MinY, b.MaxX, b.MaxY};
}

}  // namespace ostrel
