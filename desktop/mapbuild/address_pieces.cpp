#include "desktop/mapbuild/address_pieces.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "geodesy/datums/geodesy_constants.h"

namespace ostrel::desktop {
namespace {

constexpr double kEarthRadius = 6371008.8;
// The largest number and difference a short range word holds.
constexpr uint32_t kLargestNumber = 0xFFFF;
constexpr uint32_t kLargestDifference = 0xFFF;

struct House {
  int side = 0;
  double at = 0;  // metres along the segment
  uint32_t value = 0;
  bool letters = false;
  std::string prefix;
  HouseOnSegment house;
};

// The house's form and value; false for a form the ranges cannot hold.
bool ValueOf(const std::string& text, House& h) {
  size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  if (digits == 0 || digits > 5) return false;
  const uint32_t number = uint32_t(std::stoul(text.substr(0, digits)));
  if (digits == text.size()) {
    if (number > kLargestNumber) return false;
    h.value = number;
    return true;
  }
  const char letter = text[digits];
  if (digits + 1 != text.size() || !std::isalpha(static_cast<unsigned char>(letter))) return false;
  h.letters = true;
  h.prefix = text.substr(0, digits);
  h.value = uint32_t(std::toupper(static_cast<unsigned char>(letter)));
  return true;
}

// Cumulative metres along the points.
std::vector<double> Cumulative(const std::vector<LonLat>& points) {
  std::vector<double> out(points.size(), 0.0);
  for (size_t i = 1; i < points.size(); ++i) out[i] = out[i - 1] + MetresBetween(points[i - 1], points[i]);
  return out;
}

LonLat PointAt(const std::vector<LonLat>& points, const std::vector<double>& along, double metres) {
  for (size_t i = 1; i < points.size(); ++i) {
    if (metres <= along[i] || i + 1 == points.size()) {
      const double length = along[i] - along[i - 1];
      const double t = length <= 0 ? 0 : std::clamp((metres - along[i - 1]) / length, 0.0, 1.0);
      return {points[i - 1].lon + t * (points[i].lon - points[i - 1].lon),
              points[i - 1].lat + t * (points[i].lat - points[i - 1].lat)};
    }
  }
  return points.back();
}

// The points between a and b metres along.
std::vector<LonLat> Cut(const std::vector<LonLat>& points, const std::vector<double>& along, double a, double b) {
  std::vector<LonLat> out = {PointAt(points, along, a)};
  for (size_t i = 1; i + 1 < points.size(); ++i) {
    if (along[i] > a && along[i] < b) out.push_back(points[i]);
  }
  out.push_back(PointAt(points, along, b));
  return out;
}

struct Verdict {
  double worst = 0;       // metres
  size_t worstHouse = 0;  // index into the piece's houses
  bool found = false;
  bool unfit = false;  // the worst house cannot be held by the side's range at all
};

// How far a side's range (first .. last over the piece a .. b) puts its
// houses from their feet: the worst one.
Verdict JudgeSide(const std::vector<House>& houses, const std::vector<size_t>& own, double a, double b,
                  uint32_t first, uint32_t last) {
  Verdict v;
  const House& start = houses[own.front()];
  const uint32_t lo = std::min(first, last), hi = std::max(first, last);
  for (size_t i : own) {
    const House& h = houses[i];
    const bool unfit = h.letters != start.letters || h.prefix != start.prefix || h.value < lo || h.value > hi ||
                       hi - lo > kLargestDifference;
    double error = std::numeric_limits<double>::infinity();
    if (!unfit) {
      const double fraction = hi == lo ? 0.0 : double(h.value > first ? h.value - first : first - h.value) / double(hi - lo);
      error = std::fabs(a + (b - a) * fraction - h.at);
    }
    if (!v.found || error > v.worst) v = {error, i, true, unfit};
  }
  return v;
}

// The nearest number of the parity (kMixed: any) within what a range word
// holds.
uint32_t NearestOfParity(double n, Parity parity) {
  const double clamped = std::clamp(n, 0.0, double(kLargestNumber));
  if (parity != Parity::kEven && parity != Parity::kOdd) return uint32_t(std::lround(clamped));
  const double p = parity == Parity::kOdd ? 1 : 0;
  double r = std::round((clamped - p) / 2) * 2 + p;
  if (r < p) r += 2;
  if (r > kLargestNumber) r -= 2;
  return uint32_t(r);
}

// How far the piece's ranges put its houses from their feet. A side's
// range runs from its first house's number to its last's, or, where that
// puts the houses nearer their feet, on to the piece's ends at the pace the
// numbers keep between them (houses that start some way from a crossing).
Verdict Judge(const std::vector<House>& houses, double a, double b, const std::vector<uint32_t>& streetNumbers,
              PieceSide sides[2]) {
  Verdict v;
  for (int s = 0; s < 2; ++s) {
    PieceSide& side = sides[s];
    side = PieceSide{};
    std::vector<size_t> own;
    for (size_t i = 0; i < houses.size(); ++i) {
      if (houses[i].side == s) own.push_back(i);
    }
    if (own.empty()) continue;
    const House& first = houses[own.front()];
    const House& last = houses[own.back()];
    side.letters = first.letters;
    side.letterPrefix = first.prefix;
    bool even = true, odd = true;
    for (size_t i : own) {
      side.houses.push_back(houses[i].house);
      even = even && houses[i].value % 2 == 0;
      odd = odd && houses[i].value % 2 == 1;
    }
    side.parity = side.letters ? Parity::kMixed : even ? Parity::kEven : odd ? Parity::kOdd : Parity::kMixed;
    side.first = first.value;
    side.last = last.value;
    Verdict best = JudgeSide(houses, own, a, b, side.first, side.last);
    if (!side.letters && last.at > first.at && last.value != first.value) {
      const double pace = (double(last.value) - double(first.value)) / (last.at - first.at);
      // An end reaches on only over numbers no other house of the street
      // has (of the side's parity).
      auto free = [&](uint32_t end, uint32_t reach) {
        const uint32_t lo = std::min(end, reach), hi = std::max(end, reach);
        auto counted = [&](uint32_t n) {
          return n != end && n >= lo && n <= hi &&
                 (side.parity == Parity::kMixed || (n % 2 == 1) == (side.parity == Parity::kOdd));
        };
        // A number at a time (a common street name has it in many towns).
        size_t others = 0;
        for (auto n = std::lower_bound(streetNumbers.begin(), streetNumbers.end(), lo);
             n != streetNumbers.end() && *n <= hi;) {
          const auto next = std::upper_bound(n, streetNumbers.end(), *n);
          if (counted(*n)) others += size_t(next - n);
          n = next;
        }
        for (size_t i : own) others -= std::min<size_t>(others, counted(houses[i].value));
        return others == 0;
      };
      uint32_t from = NearestOfParity(double(first.value) - pace * (first.at - a), side.parity);
      uint32_t to = NearestOfParity(double(last.value) + pace * (b - last.at), side.parity);
      if (!free(first.value, from)) from = first.value;
      if (!free(last.value, to)) to = last.value;
      const Verdict extended = JudgeSide(houses, own, a, b, from, to);
      if (extended.worst < best.worst) {
        best = extended;
        side.first = from;
        side.last = to;
      }
    }
    if (!v.found || best.worst > v.worst) v = best;
  }
  return v;
}

struct Cutting {
  const std::vector<LonLat>& points;
  const std::vector<double>& along;
  const std::vector<uint32_t>& streetNumbers;
  double tolerance, shortest;
};

void Split(const Cutting& c, std::vector<House> houses, double a, double b, AddressCut& out) {
  for (;;) {
    AddressPiece piece;
    const Verdict v = Judge(houses, a, b, c.streetNumbers, piece.sides);
    if (v.found && v.worst > c.tolerance) {
      const double at = houses[v.worstHouse].at;
      if (at - a >= c.shortest && b - at >= c.shortest) {
        // The houses at the cut start the piece after it, and end the one
        // before it too where that piece has others on their side (one
        // number at one place: the ranges meet there).
        std::vector<House> before, after;
        for (const House& h : houses) (h.at < at ? before : after).push_back(h);
        for (const House& h : houses) {
          if (h.at != at) continue;
          const auto onSide = [&](const std::vector<House>& list) {
            return std::count_if(list.begin(), list.end(), [&](const House& o) { return o.side == h.side && o.at != at; });
          };
          if (onSide(before) == 0) continue;
          before.push_back(h);
          if (onSide(after) == 0) {
            after.erase(std::find_if(after.begin(), after.end(), [&](const House& o) {
              return o.side == h.side && o.at == at && o.house.text == h.house.text;
            }));
          }
        }
        Split(c, std::move(before), a, at, out);
        Split(c, std::move(after), at, b, out);
        return;
      }
      if (v.unfit) {
        // A house the side's range cannot hold, too near an end to be cut
        // off: left out.
        houses.erase(houses.begin() + std::ptrdiff_t(v.worstHouse));
        ++out.leftOut;
        continue;
      }
    }
    piece.points = Cut(c.points, c.along, a, b);
    piece.worstMetres = v.found ? v.worst : 0;
    out.pieces.push_back(std::move(piece));
    return;
  }
}

}  // namespace

double MetresBetween(LonLat a, LonLat b) {
  const double x = (b.lon - a.lon) * kDegToRad * std::cos((a.lat + b.lat) / 2 * kDegToRad);
  const double y = (b.lat - a.lat) * kDegToRad;
  return std::hypot(x, y) * kEarthRadius;
}

void TurnToItsHouses(AddressPiece& piece) {
  // A range of one number puts it at the piece's first point, where the
  // cutting put its house: such a piece keeps its direction.
  if (!piece.sides[0].houses.empty() || piece.sides[1].houses.empty() ||
      piece.sides[1].first == piece.sides[1].last)
    return;
  std::reverse(piece.points.begin(), piece.points.end());
  std::swap(piece.sides[0], piece.sides[1]);
  PieceSide& side = piece.sides[0];
  std::swap(side.first, side.last);
  std::reverse(side.houses.begin(), side.houses.end());
}

std::vector<uint32_t> StreetNumbers(const Street& street) {
  std::vector<uint32_t> out;
  for (const StreetSegment& segment : street.segments) {
    for (const SideRange* side : {&segment.left, &segment.right}) {
      for (const HouseOnSegment& h : side->houses) {
        House house;
        if (ValueOf(h.text, house) && !house.letters) out.push_back(house.value);
      }
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

AddressCut CutForAddresses(const StreetSegment& segment, const std::vector<uint32_t>& streetNumbers,
                           double toleranceMetres, double shortestMetres) {
  AddressCut out;
  if (segment.points.size() < 2) return out;
  const std::vector<double> along = Cumulative(segment.points);
  const double length = along.back();
  std::vector<House> houses;
  for (int s = 0; s < 2; ++s) {
    for (const HouseOnSegment& h : (s == 0 ? segment.left : segment.right).houses) {
      House house;
      house.side = s;
      house.at = std::clamp(h.fraction, 0.0, 1.0) * length;
      house.house = h;
      if (!ValueOf(h.text, house)) {
        ++out.leftOut;
        continue;
      }
      houses.push_back(std::move(house));
    }
  }
  std::stable_sort(houses.begin(), houses.end(), [](const House& x, const House& y) { return x.at < y.at; });
  const Cutting cutting{segment.points, along, streetNumbers, toleranceMetres, shortestMetres};
  Split(cutting, std::move(houses), 0, length, out);
  return out;
}

}  // namespace ostrel::desktop
