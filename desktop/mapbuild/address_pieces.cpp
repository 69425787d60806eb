#include "desktop/mapbuild/address_pieces.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

namespace ostrel::desktop {
namespace {

constexpr double kEarthRadius = 6371008.8;
constexpr double kDegree = 3.14159265358979323846 / 180;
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

// How far the piece's ranges put its houses from their feet.
Verdict Judge(const std::vector<House>& houses, double a, double b, PieceSide sides[2]) {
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
    side.first = first.value;
    side.last = last.value;
    const uint32_t lo = std::min(side.first, side.last), hi = std::max(side.first, side.last);
    bool even = true, odd = true;
    for (size_t i : own) {
      const House& h = houses[i];
      side.houses.push_back(h.house);
      double error = 0;
      bool unfit = h.letters != first.letters || h.prefix != first.prefix || h.value < lo || h.value > hi ||
                   hi - lo > kLargestDifference;
      if (!unfit) {
        const double fraction = hi == lo ? 0.0 : double(h.value > side.first ? h.value - side.first
                                                                             : side.first - h.value) / double(hi - lo);
        error = std::fabs(a + (b - a) * fraction - h.at);
      } else {
        error = std::numeric_limits<double>::infinity();
      }
      even = even && h.value % 2 == 0;
      odd = odd && h.value % 2 == 1;
      if (!v.found || error > v.worst) {
        v = {error, i, true, unfit};
      }
    }
    side.parity = side.letters ? Parity::kMixed : even ? Parity::kEven : odd ? Parity::kOdd : Parity::kMixed;
  }
  return v;
}

void Split(const std::vector<LonLat>& points, const std::vector<double>& along, std::vector<House> houses, double a,
           double b, double tolerance, double shortest, AddressCut& out) {
  for (;;) {
    AddressPiece piece;
    const Verdict v = Judge(houses, a, b, piece.sides);
    if (v.found && v.worst > tolerance) {
      const double at = houses[v.worstHouse].at;
      if (at - a >= shortest && b - at >= shortest) {
        std::vector<House> before, after;
        for (House& h : houses) (h.at < at ? before : after).push_back(std::move(h));
        Split(points, along, std::move(before), a, at, tolerance, shortest, out);
        Split(points, along, std::move(after), at, b, tolerance, shortest, out);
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
    piece.points = Cut(points, along, a, b);
    piece.worstMetres = v.found ? v.worst : 0;
    out.pieces.push_back(std::move(piece));
    return;
  }
}

}  // namespace

double MetresBetween(LonLat a, LonLat b) {
  const double x = (b.lon - a.lon) * kDegree * std::cos((a.lat + b.lat) / 2 * kDegree);
  const double y = (b.lat - a.lat) * kDegree;
  return std::hypot(x, y) * kEarthRadius;
}

AddressCut CutForAddresses(const StreetSegment& segment, double toleranceMetres, double shortestMetres) {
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
  Split(segment.points, along, std::move(houses), 0, length, toleranceMetres, shortestMetres, out);
  return out;
}

}  // namespace ostrel::desktop
