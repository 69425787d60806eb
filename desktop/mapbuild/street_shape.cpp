#include "desktop/mapbuild/street_shape.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "desktop/mapbuild/address_pieces.h"
#include "desktop/mapbuild/street_runs.h"

namespace ostrel::desktop {
namespace {

using mapbuild::MetresFromStretch;

LonLat Between(LonLat a, LonLat b, double t) { return {a.lon + t * (b.lon - a.lon), a.lat + t * (b.lat - a.lat)}; }

// The line with no two points nearer than the gap: of a point and the one
// kept before it that lie too near, the point goes, unless the one before
// bends the line less (and did not itself take another's place: so a
// smooth curve keeps a point every gap or so rather than one chord ever
// longer); the first and last points stay (a line shorter than the gap
// keeps both ends).
std::vector<LonLat> Spaced(const std::vector<LonLat>& points, double gap) {
  std::vector<LonLat> out = {points.front()};
  std::vector<bool> placed = {true};  // took another's place, or the first
  for (size_t i = 1; i < points.size(); ++i) {
    const LonLat p = points[i];
    const bool last = i + 1 == points.size();
    bool dropped = false, replaced = false;
    while (!(MetresBetween(out.back(), p) >= gap)) {
      if (out.size() == 1) {
        dropped = !last;
        break;
      }
      // Without the one kept before: how far it lies from the line that
      // would run past it; without this one: the same for it.
      const double before = MetresFromStretch(out.back(), out[out.size() - 2], p);
      const double here = last ? 0 : MetresFromStretch(p, out.back(), points[i + 1]);
      if (last || (!placed.back() && before < here)) {
        out.pop_back();
        placed.pop_back();
        replaced = true;
        continue;
      }
      dropped = true;
      break;
    }
    if (dropped) continue;
    out.push_back(p);
    placed.push_back(replaced);
  }
  return out;
}

// A straight stretch: points first..last of the line, within the tolerance
// of the chord between them; its pieces as metres along the chord.
struct Stretch {
  size_t first = 0, last = 0;
  double metres = 0;
  LonLat middle{};
  std::vector<std::pair<double, double>> pieces;
};

// The line cut into straight stretches: between the points that thinning
// to the tolerance keeps.
std::vector<Stretch> StraightStretches(const std::vector<LonLat>& points, double tolerance) {
  const std::vector<LonLat> kept = mapbuild::ThinLine(points, tolerance);
  std::vector<Stretch> stretches;
  size_t at = 0;
  for (size_t k = 1; k < kept.size() && at + 1 < points.size(); ++k) {
    Stretch s;
    s.first = at++;
    while (at + 1 < points.size() && !(points[at] == kept[k])) ++at;
    s.last = at;
    s.metres = MetresBetween(points[s.first], points[s.last]);
    s.middle = Between(points[s.first], points[s.last], 0.5);
    stretches.push_back(s);
  }
  return stretches;
}

// The pieces of a stretch in metres along its chord, each at least the gap
// from its ends and from the next: its middle share, or on a long one
// pieces of `piece` metres (or a little more than half the name,
// nameMetres, where that is longer) about middles spread evenly at least a
// piece and a gap apart, none nearer an end than half the name, so that a
// name written about a piece's middle stays on the stretch.
std::vector<std::pair<double, double>> PiecesOf(double length, const NameRule& rule, double nameMetres) {
  // The draw loop takes a piece half the name's width or more: a little
  // more than half the name at the last level.
  const double piece = rule.piece > 0 ? std::max(rule.piece, nameMetres * 0.55) : 0;
  const double first = std::max(rule.gap + piece / 2, nameMetres / 2);
  const double last = std::min(length - rule.gap - piece / 2, length - nameMetres / 2);
  if (!(piece > 0) || length < piece * 1.5 || last < first) {
    const double margin = std::max(rule.gap, length * (1 - rule.share) / 2);
    if (length - 2 * margin < rule.gap) return {};
    return {{margin, length - margin}};
  }
  const size_t count = size_t((last - first) / (piece + rule.gap)) + 1;
  std::vector<std::pair<double, double>> pieces;
  for (size_t k = 0; k < count; ++k) {
    const double middle = count == 1 ? (first + last) / 2 : first + (last - first) * double(k) / double(count - 1);
    pieces.emplace_back(middle - piece / 2, middle + piece / 2);
  }
  return pieces;
}

}  // namespace

std::vector<LonLat> NamedLineShape(const std::vector<LonLat>& line, const NameRule& rule, size_t nameLength) {
  if (line.size() < 2 || !(rule.gap > 0)) return line;
  const double nameMetres = rule.character * double(nameLength);
  const std::vector<LonLat> points = Spaced(line, rule.gap);
  std::vector<Stretch> stretches = StraightStretches(points, rule.tolerance);
  // The longest stretches first, each apart from those taken before it.
  std::vector<size_t> order(stretches.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return stretches[a].metres > stretches[b].metres; });
  size_t taken = 0;
  std::vector<LonLat> middles;
  for (size_t i : order) {
    Stretch& s = stretches[i];
    if (rule.most != 0 && taken == rule.most) break;
    if (!(s.metres >= rule.least) || (rule.whole && s.metres < nameMetres)) continue;
    const bool apart = std::all_of(middles.begin(), middles.end(),
                                   [&](LonLat m) { return MetresBetween(m, s.middle) >= rule.spacing; });
    if (!apart) continue;
    s.pieces = PiecesOf(s.metres, rule, nameMetres);
    if (s.pieces.empty()) continue;
    middles.push_back(s.middle);
    ++taken;
  }

  std::vector<LonLat> out = {points[0]};
  size_t pieceEnd = 0;  // the last piece's end point, or the first point
  for (const Stretch& s : stretches) {
    if (s.pieces.empty()) {
      out.insert(out.end(), points.begin() + std::ptrdiff_t(s.first) + 1, points.begin() + std::ptrdiff_t(s.last) + 1);
      continue;
    }
    // A named stretch is its chord: its other points lie within the
    // tolerance of it.
    const LonLat a = points[s.first], b = points[s.last];
    const auto at = [&](double metres) { return Between(a, b, metres / s.metres); };
    double done = 0;  // metres along the chord of the last point out
    for (auto [from, to] : s.pieces) {
      // The piece must begin at an odd-numbered point: where the next point
      // would be even-numbered, one more goes before it, a gap into the
      // chord's part before the piece when that is long enough, else into
      // a stretch of the line since the last piece long enough (the
      // latest), else at the piece's start, the piece then beginning a gap
      // further on. The part the point cuts off that the draw loop then
      // offers is the one a gap long: too short to carry the name, which
      // would otherwise stand near the stretch's end and run off it.
      if (out.size() % 2 == 0) {
        size_t k = out.size() - 1;
        while (k > pieceEnd && !(MetresBetween(out[k - 1], out[k]) >= 2 * rule.gap)) --k;
        if (from - done >= 2 * rule.gap) {
          out.push_back(at(done + rule.gap));
        } else if (k > pieceEnd) {
          // Offered from an odd-numbered point: the part from out[k - 1]
          // when k - 1 is odd, else the part up to out[k].
          const double metres = MetresBetween(out[k - 1], out[k]);
          const double t = (k - 1) % 2 == 1 ? rule.gap / metres : 1 - rule.gap / metres;
          out.insert(out.begin() + std::ptrdiff_t(k), Between(out[k - 1], out[k], t));
        } else {
          out.push_back(at(from));
          done = from;
          from += rule.gap;
          if (to - from < rule.gap) continue;
        }
      }
      out.push_back(at(from));
      out.push_back(at(to));
      pieceEnd = out.size() - 1;
      done = to;
    }
    out.push_back(b);
  }
  return out;
}

}  // namespace ostrel::desktop
