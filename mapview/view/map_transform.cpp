#include "mapview/view/map_transform.h"

#include <cmath>

namespace ostrel {
namespace {

constexpr double kEpsilon = 1e-15;

// Inverts the rows (m0 m1 m2; m3 m4 m5); false when they are singular.
bool InvertAffine(const double m[6], double out[6]) {
  double det = m[0] * m[4] - m[3] * m[1];
  if (std::fabs(det) <= kEpsilon) return false;
  double r = 1.0 / det;
  out[0] = r * m[4];
  out[1] = (-m[1]) * r;
  out[3] = (-m[3]) * r;
  out[4] = m[0] * r;
  out[2] = -(m[5] * out[1] + m[2] * out[0]);
  out[5] = -(m[5] * out[4] + m[2] * out[3]);
  return true;
}

}  // namespace

void MapTransform::SetMatrix(const double rows[6], uint8_t mode) {
  if (mode > 1) return;
  double* forward[6] = {&A, &B, &E, &C, &D, &F};
  double* inverse[6] = {&InvA, &InvB, &InvE, &InvC, &InvD, &InvF};
  double* const* given = mode == 0 ? forward : inverse;
  double* const* other = mode == 0 ? inverse : forward;
  for (int k = 0; k < 6; ++k) *given[k] = rows[k];
  double inverted[6];
  if (!InvertAffine(rows, inverted)) return;
  for (int k = 0; k < 6; ++k) *other[k] = inverted[k];
  Valid = 1;
}

void MapTransform::SetFromTwoPoints(int32_t s1x, int32_t s1y, int32_t s2x, int32_t s2y, double m1x, double m1y,
                                    double m2x, double m2y) {
  if (s1x == s2x && s1y == s2y) return;
  if (std::fabs(m1x - m2x) <= kEpsilon && std::fabs(m1y - m2y) <= kEpsilon) return;
  double dsx = double(s2x) - s1x, dsy = double(s2y) - s1y;
  double dmx = m2x - m1x, dmy = m2y - m1y;
  double r = 1.0 / (dmy * dmy + dmx * dmx);
  double p = (dmy * dsy + dmx * dsx) * r;
  double q = (dmx * dsy - dmy * dsx) * r;
  double rows[6] = {p, -q, s1x - (p * m1x - q * m1y), q, p, s1y - (p * m1y + q * m1x)};
  SetMatrix(rows, 0);
}

void MapTransform::SetFromThreePoints(const int32_t s[6], const double m[6]) {
  double u1 = m[2] - m[0], w1 = m[3] - m[1], u2 = m[4] - m[0], w2 = m[5] - m[1];
  double det = w2 * u1 - u2 * w1;
  if (std::fabs(det) <= kEpsilon) return;
  double r = 1.0 / det;
  double dx2 = double(s[2]) - s[0], dx3 = double(s[4]) - s[0];
  double dy2 = double(s[3]) - s[1], dy3 = double(s[5]) - s[1];
  double a = (dx2 * w2 - dx3 * w1) * r, b = (dx3 * u1 - dx2 * u2) * r;
  double c = (dy2 * w2 - dy3 * w1) * r, d = (dy3 * u1 - dy2 * u2) * r;
  double rows[6] = {a, b, (s[0] - a * m[0]) - b * m[1], c, d, (s[1] - c * m[0]) - d * m[1]};
  SetMatrix(rows, 0);
}

void SetTransformFromControlPoints(MapTransform& transform, const int32_t* screen, const double* map,
                                   uint16_t count) {
  if (screen == nullptr || map == nullptr) return;
  if (count == 2)
    transform.SetFromTwoPoints(screen[0], screen[1], screen[2], screen[3], map[0], map[1], map[2], map[3]);
  else if (count == 3)
    transform.SetFromThreePoints(screen, map);
}

}  // namespace ostrel
