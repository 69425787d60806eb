#include "desktop/mapbuild/street_shape.h"

#include "desktop/mapbuild/address_pieces.h"

namespace ostrel::desktop {
namespace {

LonLat Between(LonLat a, LonLat b, double t) { return {a.lon + t * (b.lon - a.lon), a.lat + t * (b.lat - a.lat)}; }

}  // namespace

std::vector<LonLat> NamedStreetShape(const std::vector<LonLat>& points, bool mainRoad, size_t* nameStart) {
  if (nameStart != nullptr) *nameStart = 0;
  if (points.size() < 2) return points;
  size_t longest = 0;
  double best = -1;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const double metres = MetresBetween(points[i], points[i + 1]);
    if (metres > best) best = metres, longest = i;
  }
  std::vector<LonLat> out(points.begin(), points.begin() + std::ptrdiff_t(longest) + 1);
  const LonLat a = points[longest], b = points[longest + 1];
  size_t start = 0;
  if (mainRoad) {
    out.push_back(Between(a, b, 0.25));
    start = out.size() - 1;
    out.push_back(Between(a, b, 0.75));
  } else {
    out.push_back(Between(a, b, 0.5));
    start = out.size() - 1;
  }
  out.insert(out.end(), points.begin() + std::ptrdiff_t(longest) + 1, points.end());
  if (start % 2 == 0) {
    // The piece would start at an odd-numbered point: a point in the
    // middle of the line's first stretch moves it on by one.
    out.insert(out.begin() + 1, Between(out[0], out[1], 0.5));
    ++start;
  }
  if (nameStart != nullptr) *nameStart = start;
  return out;
}

std::vector<LonLat> NamePiecesAlong(const std::vector<LonLat>& points, double piece, double gap) {
  if (points.size() < 2 || !(piece > 0) || !(gap > 0)) return points;
  std::vector<LonLat> out = {points[0]};
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const LonLat a = points[i], b = points[i + 1];
    const double length = MetresBetween(a, b);
    const auto at = [&](double metres) { return Between(a, b, metres / length); };
    double t = 0;
    // A piece starts at an odd-numbered point: a gap first where the point
    // that ends the stretch before is even-numbered.
    while (length - t >= piece / 2 + gap) {
      if ((out.size() - 1) % 2 == 0) {
        t += gap;
        out.push_back(at(t));
        continue;
      }
      const double left = length - t;
      t += left <= piece * 1.5 ? left : piece;
      if (t < length) out.push_back(at(t));
      if (length - t > gap) {
        t += gap;
        out.push_back(at(t));
      } else {
        break;
      }
    }
    out.push_back(b);
  }
  return out;
}

}  // namespace ostrel::desktop
