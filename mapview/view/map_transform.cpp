// The map transform: setting it, changing it and converting with it. Sums
// keep their written operand order (see the header).
#include "mapview/view/map_transform.h"

#include <algorithm>
#include <cmath>

#include "geodesy/earth/degree_tables.h"
#include "mapview/view/map_numbers.h"

namespace ostrel {
namespace {

bool AllFinite(const double* v, int n) {
  for (int k = 0; k < n; ++k)
    if (!std::isfinite(v[k])) return false;
  return true;
}

// -1 for a negative value, +1 otherwise.
double SignOf(double v) { return v < 0 ? -1.0 : 1.0; }

constexpr int kSmallestCosineDegree = 87;

}  // namespace

void ResetMapTransform(MapTransform& transform) { transform = MapTransform(); }

// The result is built in a local array, so out may be the same array as m and keeps its contents
// on failure. The negated comparison also rejects a NaN determinant. Rows (2 0 10; 0 4 -8) have
// det 8 and invert to (0.5 0 -5; 0 0.25 2).
bool InvertAffine(const double m[6], double out[6]) {
  double det = m[0] * m[4] - m[3] * m[1];
  if (!(std::fabs(det) > kMapEpsilon) || !std::isfinite(det)) return false;
  double r = 1.0 / det;
  double o[6];
  o[0] = r * m[4];
  o[1] = (-m[1]) * r;
  o[3] = (-m[3]) * r;
  o[4] = m[0] * r;
  o[2] = -(m[5] * o[1] + m[2] * o[0]);
  o[5] = -(m[5] * o[4] + m[2] * o[3]);
  if (!AllFinite(o, 6)) return false;
  std::copy(o, o + 6, out);
  return true;
}

// The setters call this before checking their input, so an early return leaves the transform
// invalid with its old coefficients still in the fields.
void MapTransform::BeginSet() {
  Valid = 0;
  Rotated = 1;
  FastPathUsable = 0;
}

void MapTransform::SetMatrix(const double rows[6], uint8_t mode) {
  BeginSet();
  if (mode <= 1 && AllFinite(rows, 6)) {
    double* forward[6] = {&A, &B, &E, &C, &D, &F};
    double* inverse[6] = {&InvA, &InvB, &InvE, &InvC, &InvD, &InvF};
    double* const* given = mode == 0 ? forward : inverse;
    double* const* other = mode == 0 ? inverse : forward;
    // The given rows stay stored even when the inversion fails; the other matrix then keeps its
    // earlier values and Valid stays 0.
    for (int k = 0; k < 6; ++k) *given[k] = rows[k];
    double inverted[6];
    if (InvertAffine(rows, inverted)) {
      for (int k = 0; k < 6; ++k) *other[k] = inverted[k];
      // Both matrices must be stored by now: the rotation terms come from the forward one, the
      // view scale from the inverse.
      DeriveRotation();
      Valid = 1;
    }
  }
  BuildFixedPoint();
  NotifyElevationLayer();
}

int16_t MapTransform::UpdateFromForward() {
  const double rows[6] = {A, B, E, C, D, F};
  SetMatrix(rows, 0);
  return Valid;
}

int16_t MapTransform::UpdateFromInverse() {
  const double rows[6] = {InvA, InvB, InvE, InvC, InvD, InvF};
  SetMatrix(rows, 1);
  return Valid;
}

void MapTransform::DeriveRotation() {
  bool diagonal = std::fabs(B) <= kMapEpsilon && std::fabs(C) <= kMapEpsilon;
  if (diagonal) {
    Rotated = 0;
    Scale = std::sqrt(std::fabs(A * D));
  } else {
    Rotated = 1;
    Scale = std::sqrt(std::fabs(A * D - C * B));
  }
  // A quarter turn leaves A and D negligible. The axes are still parallel to the image's, so
  // AxisAligned is 1, but Rotated stays 1 because B and C carry the mapping.
  if (diagonal || (std::fabs(A) <= kMapEpsilon && std::fabs(D) <= kMapEpsilon)) {
    RotCos = RotSin = RotSin2 = RotCos2 = 0;
    AxisAligned = 1;
  } else {
    AxisAligned = 0;
    // The first column (A, C) is reduced to unit length. A 30 degree turn gives RotCos 0.866,
    // RotSin 0.5, RotSin2 0.866 and RotCos2 0.5; the absolute values drop the direction of the
    // turn.
    double k = 1.0 / std::sqrt(A * A + C * C);
    RotCos = std::fabs(k * A);
    RotSin = std::fabs(k * C);
    RotSin2 = (RotSin * RotCos) * 2;
    RotCos2 = RotCos * RotCos - RotSin * RotSin;
  }
  UpdateViewScale();
}

// A column of the inverse is the map step for one pixel along x or y, so its length is map units
// per pixel. At 4 pixels per unit with all factors 1, both view scales and their mean are 0.25.
void MapTransform::UpdateViewScale() {
  double lenX, lenY;
  if (Rotated != 0) {
    lenX = std::sqrt(InvA * InvA + InvC * InvC);
    lenY = std::sqrt(InvB * InvB + InvD * InvD);
  } else {
    lenX = std::fabs(InvA);
    lenY = std::fabs(InvD);
  }
  ViewScaleX = (MetricFactor * UnitFactorX) * lenX;
  ViewScaleY = (MetricFactor * UnitFactorY) * lenY;
  ViewScale = (ViewScaleY + ViewScaleX) * 0.5;
}

void MapTransform::SetScaleAndCentre(int32_t sx, int32_t sy, double mx, double my, double scale, uint8_t mode) {
  BeginSet();
  if (!(std::fabs(scale) > kMapEpsilon) || mode > 1) return;
  if (mode == 1) scale = 1.0 / scale;
  // With sx 191, mx 10 and scale 4, E becomes 151, so map x 10 lands on 4 x 10 + 151 = 191.
  const double rows[6] = {scale, 0.0, sx - mx * scale, 0.0, scale, sy - my * scale};
  SetMatrix(rows, 0);
}

void MapTransform::SetFromTwoPoints(int32_t s1x, int32_t s1y, int32_t s2x, int32_t s2y, double m1x, double m1y,
                                    double m2x, double m2y) {
  BeginSet();
  if (s1x == s2x && s1y == s2y) return;
  if (std::fabs(m1x - m2x) <= kMapEpsilon && std::fabs(m1y - m2y) <= kMapEpsilon) return;
  double dsx = double(s2x) - s1x, dsy = double(s2y) - s1y;
  double dmx = m2x - m1x, dmy = m2y - m1y;
  double r = 1.0 / (dmy * dmy + dmx * dmx);
  // p and q are the scale times the cosine and sine of the turn. Taking map vector (1, 0) onto
  // image vector (0, 2) gives p = 0 and q = 2.
  double p = (dmy * dsy + dmx * dsx) * r;
  double q = (dmx * dsy - dmy * dsx) * r;
  const double rows[6] = {p, -q, s1x - (p * m1x - q * m1y), q, p, s1y - (p * m1y + q * m1x)};
  SetMatrix(rows, 0);
}

void MapTransform::SetFromThreePoints(const int32_t s[6], const double m[6]) {
  BeginSet();
  double u1 = m[2] - m[0], w1 = m[3] - m[1], u2 = m[4] - m[0], w2 = m[5] - m[1];
  // Twice the signed area of the map triangle, so it vanishes for collinear map points. Collinear
  // image points pass here but give a singular matrix, which SetMatrix marks invalid.
  double det = w2 * u1 - u2 * w1;
  if (!(std::fabs(det) > kMapEpsilon)) return;
  double r = 1.0 / det;
  double dx2 = double(s[2]) - s[0], dx3 = double(s[4]) - s[0];
  double dy2 = double(s[3]) - s[1], dy3 = double(s[5]) - s[1];
  double a = (dx2 * w2 - dx3 * w1) * r, b = (dx3 * u1 - dx2 * u2) * r;
  double e = (s[0] - a * m[0]) - b * m[1];
  double c = (dy2 * w2 - dy3 * w1) * r, d = (dy3 * u1 - dy2 * u2) * r;
  double f = (s[1] - c * m[0]) - d * m[1];
  const double rows[6] = {a, b, e, c, d, f};
  SetMatrix(rows, 0);
}

void MapTransform::SetFromManyPoints(const int32_t* screen, const double* map, uint16_t count) {
  BeginSet();
  double sx = 0.0, sy = 0.0, sxx = 0.0, syy = 0.0, sxy = 0.0;
  double sux = 0.0, suy = 0.0, svx = 0.0, svy = 0.0, su = 0.0, sv = 0.0;
  for (uint16_t i = 0; i < count; ++i) {
    double x = map[2 * i], y = map[2 * i + 1];
    double u = screen[2 * i], v = screen[2 * i + 1];
    sx += x;
    sy += y;
    sxx += x * x;
    syy += y * y;
    sxy += y * x;
    sux += u * x;
    suy += u * y;
    svx += v * x;
    svy += v * y;
    su += u;
    sv += v;
  }
  double n = count;
  // Removing the means lets the linear part be solved apart from the offsets. For x values 0, 2,
  // 0, 2, sx is 4, sxx is 8 and cxx is 8 - 16 / 4 = 4.
  double cxx = sxx - (sx * sx) / n, cxy = sxy - (sy * sx) / n, cyy = syy - (sy * sy) / n;
  double det = cyy * cxx - cxy * cxy;
  // Apart from rounding this determinant cannot be negative, so no absolute value is taken. A
  // count of 0 makes it NaN and also ends here.
  if (!(det > kMapEpsilon)) return;
  double r = 1.0 / det;
  double cux = sux - (su * sx) / n, cuy = suy - (su * sy) / n;
  double a = (cux * cyy - cuy * cxy) * r, b = (cuy * cxx - cux * cxy) * r;
  double e = ((su - a * sx) - b * sy) / n;
  double cvx = svx - (sv * sx) / n, cvy = svy - (sv * sy) / n;
  double c = (cvx * cyy - cvy * cxy) * r, d = (cvy * cxx - cvx * cxy) * r;
  double f = ((sv - c * sx) - d * sy) / n;
  const double rows[6] = {a, b, e, c, d, f};
  SetMatrix(rows, 0);
}

void SetTransformFromControlPoints(MapTransform& transform, const int32_t* screen, const double* map,
                                   uint16_t count) {
  // This return comes before any setter runs, so the previous transform and its Valid survive.
  if (count == 0 || screen == nullptr || map == nullptr) return;
  switch (count) {
    case 1:
      transform.SetScaleAndCentre(screen[0], screen[1], map[0], map[1], 1.0, 0);
      break;
    case 2:
      transform.SetFromTwoPoints(screen[0], screen[1], screen[2], screen[3], map[0], map[1], map[2], map[3]);
      break;
    case 3:
      transform.SetFromThreePoints(screen, map);
      break;
    default:
      transform.SetFromManyPoints(screen, map, count);
      break;
  }
}

// InvE and InvF are the map point under image point (0, 0), so changing them shifts the map point
// under every pixel by the same amount.
int16_t MapTransform::AddMapOffset(double dx, double dy) {
  const double rows[6] = {InvA, InvB, InvE + dx, InvC, InvD, InvF + dy};
  SetMatrix(rows, 1);
  return Valid;
}

int16_t MapTransform::SubtractMapOffset(double dx, double dy) {
  const double rows[6] = {InvA, InvB, InvE - dx, InvC, InvD, InvF - dy};
  SetMatrix(rows, 1);
  return Valid;
}

int16_t MapTransform::ScaleBy(double k) {
  if (!(std::fabs(k) >= kMapEpsilon)) return 0;
  // The offsets are scaled too, which keeps image point (0, 0) fixed: with k = 2, what lay at
  // (100, 50) moves to (200, 100).
  const double rows[6] = {A * k, B * k, E * k, C * k, D * k, F * k};
  SetMatrix(rows, 0);
  return Valid;
}

int16_t MapTransform::RotateAbout(MapImagePointD p, double angle) {
  if (Valid == 0) return 0;
  double cs = std::cos(angle), m = -std::sin(angle);
  double e0 = E - p.x, f0 = F - p.y;
  const double rows[6] = {A * cs + C * m, B * cs + D * m, (f0 * m + e0 * cs) + p.x,
                          C * cs - A * m, D * cs - B * m, (f0 * cs - e0 * m) + p.y};
  SetMatrix(rows, 0);
  return Valid;
}

int16_t MapTransform::CorrectLatitudeScale(int32_t sx, int32_t sy) {
  if (Valid == 0) return 0;
  constexpr double kOneNinetieth = 1.0 / 90.0;
  MapPoint p = ScreenToMap(sx, sy);
  // The cosine is taken at row ry, not at sy itself: for sy 191 and p.Y -45, ry is 286.
  int32_t ry = TruncToInt32(sy - (sy * p.Y) * kOneNinetieth);
  double k = CosineOfDegrees(ScreenToMap(sx, ry).Y);
  double absK = std::fabs(k);
  double a, b, c, d;
  if (Rotated != 0) {
    double l1 = std::sqrt(C * C + A * A), l2 = std::sqrt(B * B + D * D);
    // co and si average the cosine and sine of the two columns' directions, so a skewed matrix
    // comes out with perpendicular columns, of lengths absK x g and g.
    double co = ((1 / l2) * D + (1 / l1) * A) * 0.5;
    double si = ((1 / l1) * C - (1 / l2) * B) * 0.5;
    double cc = co * co, ss = si * si, kk = k * k;
    double u = std::sqrt(cc / kk + ss), v = std::sqrt(ss / kk + cc);
    double pp = std::sqrt(cc / (l1 * l1) + ss / (l2 * l2)), q = std::sqrt(ss / (l1 * l1) + cc / (l2 * l2));
    double g = (v + u) / (q + pp);
    a = (absK * g) * co;
    b = -(g * si);
    c = (absK * g) * si;
    d = g * co;
  } else {
    // This keeps the sum of map units per pixel along both axes. With A = D = 4 and k = 0.5, h is
    // 2, d is 6 and a is 3: 1/3 + 1/6 equals 1/4 + 1/4. The signs keep each axis's direction.
    double h = (std::fabs(D) * std::fabs(A)) / (std::fabs(D) + std::fabs(A));
    d = SignOf(D) * std::fabs(((absK + 1) / absK) * h);
    a = SignOf(A) * std::fabs(absK * std::fabs(d));
    b = c = 0.0;
  }
  // The offsets are solved from the new coefficients so that p stays under (sx, sy).
  const double rows[6] = {a, b, (sx - a * p.X) - b * p.Y, c, d, (sy - c * p.X) - d * p.Y};
  SetMatrix(rows, 0);
  return Valid;
}

// Folding at 180 and then at 90 gives the cosine's magnitude without its sign: 120 reads entry 60.
// The floor at entry 87 keeps CorrectLatitudeScale from dividing by a value near zero at the
// poles.
double CosineOfDegrees(double y) {
  int64_t n = Nearest(y);
  int64_t m = (n < 0 ? -n : n) % 180;
  double value = kCosDegreesTenDigits[m <= 90 ? m : 180 - m];
  return std::max(value, kCosDegreesTenDigits[kSmallestCosineDegree]);
}

MapPoint MapTransform::ScreenToMap(int32_t sx, int32_t sy) const { return ScreenToMapD(sx, sy); }

MapPoint MapTransform::ScreenToMapD(double sx, double sy) const {
  if (Valid == 0) return {};
  if (Rotated != 0) return {(sy * InvB + sx * InvA) + InvE, (sy * InvD + sx * InvC) + InvF};
  return {sx * InvA + InvE, sy * InvD + InvF};
}

MapImagePointD MapTransform::MapToScreenD(double x, double y) const {
  if (Valid == 0) return {};
  if (Rotated != 0) return {(B * y + A * x) + E, (D * y + C * x) + F};
  return {A * x + E, D * y + F};
}

MapImagePoint MapTransform::MapToScreen(double x, double y) const {
  if (Valid == 0) return {};
  MapImagePointD p = MapToScreenD(x, y);
  return {RoundToPixel(p.x), RoundToPixel(p.y)};
}

// Converts a size, not a position: no offset or rotation is applied. At Scale 4, 8 pixels give 2
// map units. A valid matrix has a non-zero determinant, so Scale is not 0.
MapPoint MapTransform::PixelsToMapUnits(int32_t dx, int32_t dy) const {
  if (Valid == 0) return {};
  return {dx / Scale, dy / Scale};
}

MapRect MapTransform::ScreenRectToMapRect(const ImageRect& rect) const {
  if (Valid == 0) return {};
  // Under rotation any corner can be the extreme one, so all four are converted; a square turned
  // by 45 degrees has a bounding box about 1.41 times as wide.
  const MapPoint p[4] = {ScreenToMap(rect.Left, rect.Top), ScreenToMap(rect.Right, rect.Bottom),
                         ScreenToMap(rect.Right, rect.Top), ScreenToMap(rect.Left, rect.Bottom)};
  auto b = BoundsOf(p, 4);
  return {b.MinX, b.MaxX, b.MinY, b.MaxY};
}

ImageRect MapTransform::MapRectToScreenRect(const MapRect& rect) const {
  if (Valid == 0) return {};
  const MapImagePoint p[4] = {MapToScreen(rect.MinX, rect.MinY), MapToScreen(rect.MaxX, rect.MaxY),
                           MapToScreen(rect.MaxX, rect.MinY), MapToScreen(rect.MinX, rect.MaxY)};
  auto b = BoundsOf(p, 4);
  // ImageRect lists left, top, right, bottom, unlike the min-max pairs of MapRect and ImageRectD.
  return {b.MinX, b.MinY, b.MaxX, b.MaxY};
}

ImageRectD MapTransform::MapRectToScreenRectD(const MapRect& rect) const {
  if (Valid == 0) return {};
  const MapImagePointD p[4] = {MapToScreenD(rect.MinX, rect.MinY), MapToScreenD(rect.MaxX, rect.MaxY),
                            MapToScreenD(rect.MaxX, rect.MinY), MapToScreenD(rect.MinX, rect.MaxY)};
  auto b = BoundsOf(p, 4);
  return {b.MinX, b.MaxX, b.MinY, b.MaxY};
}

void MapTransform::NotifyElevationLayer() const {
  if (ElevationLayer != nullptr) ElevationLayer->TakeTransform(A, B, C, D, InvE, InvF);
}

int MapTransform::ElevationAtScreenPoint(int32_t sx, int32_t sy, int32_t sample[2]) const {
  // Without the Valid test ScreenToMap would yield (0, 0), which is a real map position, and the
  // layer would be asked for it.
  if (ElevationLayer == nullptr || Valid == 0) return 0;
  return ElevationLayer->MapToSamples(ScreenToMap(sx, sy), sample) ? 1 : 0;
}

int MapTransform::SetElevationViewport(const ImageRect& rect, int32_t grid[6]) const {
  if (ElevationLayer == nullptr) return 0;
  double w = double(rect.Right) - rect.Left, h = double(rect.Bottom) - rect.Top;
  // Width and height are vectors, so they go through the linear part of the inverse without InvE
  // and InvF.
  ElevationLayer->TakeViewport(ScreenToMap(rect.Left, rect.Top), {w * InvA, w * InvC}, {h * InvB, h * InvD}, grid);
  return 1;
}

}  // namespace ostrel
