#include "desktop/osm/street_addresses.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <tuple>

#include "desktop/osm/street_names.h"
#include "geodesy/datums/geodesy_constants.h"

namespace ostrel::desktop {

namespace {

// Metres east and north of a reference point (an equirectangular view,
// good over the few hundred metres a house lies from its street).
struct LocalXY {
  double x = 0;
  double y = 0;
};

// The same with the cosine of the origin's latitude given, for a caller
// that measures many points from one origin (the very same figures).
LocalXY ToLocal(LonLat p, LonLat origin, double originCos) {
  return {(p.lon - origin.lon) * kDegToRad * kEarthMeanRadius * originCos,
          (p.lat - origin.lat) * kDegToRad * kEarthMeanRadius};
}

LocalXY ToLocal(LonLat p, LonLat origin) { return ToLocal(p, origin, std::cos(origin.lat * kDegToRad)); }

double PolylineLength(const std::vector<LonLat>& points, size_t from, size_t to) {
  double length = 0;
  for (size_t k = from; k + 1 <= to && k + 1 < points.size(); ++k) {
    const LocalXY d = ToLocal(points[k + 1], points[k]);
    length += std::hypot(d.x, d.y);
  }
  return length;
}

// Where a house stands against a polyline: its distance, the fraction of
// the length at its foot, and the side (left of the line's direction).
struct Foot {
  double distance = std::numeric_limits<double>::infinity();
  double fraction = 0;
  bool left = false;
};

Foot FootOn(const std::vector<LonLat>& points, LonLat house) {
  Foot best;
  double along = 0, bestAlong = 0;
  for (size_t k = 0; k + 1 < points.size(); ++k) {
    const double originCos = std::cos(points[k].lat * kDegToRad);
    const LocalXY b = ToLocal(points[k + 1], points[k], originCos);
    const LocalXY h = ToLocal(house, points[k], originCos);
    const double len2 = b.x * b.x + b.y * b.y;
    const double t = len2 > 0 ? std::clamp((h.x * b.x + h.y * b.y) / len2, 0.0, 1.0) : 0.0;
    const double dx = h.x - t * b.x, dy = h.y - t * b.y;
    const double distance = std::hypot(dx, dy);
    const double len = std::sqrt(len2);
    if (distance < best.distance) {
      best.distance = distance;
      bestAlong = along + t * len;
      best.left = b.x * h.y - b.y * h.x > 0;
    }
    along += len;
  }
  // The whole length only for the foot found (it is the house's share).
  const double total = PolylineLength(points, 0, points.size() - 1);
  best.fraction = total > 0 ? bestAlong / total : 0;
  return best;
}

// A segment's box in degrees, with the smallest cosine of its latitudes: a
// house farther from the box than a distance, on either axis, is farther
// from every point of the segment in FootOn's measure too (that measure
// scales longitudes by the cosine of a vertex's latitude, never smaller
// than the box's smallest).
struct SegmentBox {
  LonLat low{180, 90}, high{-180, -90};
  double minCos = 1;

  explicit SegmentBox(const std::vector<LonLat>& points) {
    for (LonLat p : points) {
      low = {std::min(low.lon, p.lon), std::min(low.lat, p.lat)};
      high = {std::max(high.lon, p.lon), std::max(high.lat, p.lat)};
    }
    if (!points.empty()) minCos = std::cos(std::max(std::abs(low.lat), std::abs(high.lat)) * kDegToRad);
  }

  bool FartherThan(LonLat p, double distance) const {
    const double metresPerDegree = kDegToRad * kEarthMeanRadius;
    const double dLon = std::max({low.lon - p.lon, p.lon - high.lon, 0.0});
    const double dLat = std::max({low.lat - p.lat, p.lat - high.lat, 0.0});
    // A little slack for the rounding of the two measures.
    const double limit = distance * (1 + 1e-9) + 1e-6;
    return dLat * metresPerDegree > limit || dLon * metresPerDegree * minCos > limit;
  }
};

// A name's segments by grid cells: each segment is kept in the cells that
// a point nearer to its box than the distance (in SegmentBox's measure)
// may lie in, so that a house is measured only against the segments of
// its own cell (a segment whose cells would be too many is measured
// against every house).
class SegmentGrid {
 public:
  static constexpr double kCellDegrees = 0.01;
  static constexpr int64_t kMostCellsAcross = 64;

  explicit SegmentGrid(double distance) : distance_(distance) {}

  void Add(uint32_t index, const SegmentBox& box) {
    ++count_;
    const double metresPerDegree = kDegToRad * kEarthMeanRadius;
    // FartherThan's limit, and a little more for the rounding.
    const double limit = (distance_ * (1 + 1e-9) + 1e-6) * (1 + 1e-6) + 1e-3;
    const double lat = limit / metresPerDegree, lon = box.minCos > 0.01 ? lat / box.minCos : 360;
    const double s = box.low.lat - lat, n = box.high.lat + lat, w = box.low.lon - lon, e = box.high.lon + lon;
    if (!(s <= n && w <= e && s >= -180 && n <= 180 && w >= -360 && e <= 360) ||
        Cell(n) - Cell(s) >= kMostCellsAcross || Cell(e) - Cell(w) >= kMostCellsAcross) {
      everywhere_.push_back(index);
      return;
    }
    for (int64_t row = Cell(s); row <= Cell(n); ++row)
      for (int64_t column = Cell(w); column <= Cell(e); ++column) cells_[Key(row, column)].push_back(index);
  }

  // The indexes, in order, of the segments that may lie within the
  // distance of the point.
  void Near(LonLat p, std::vector<uint32_t>& out) const {
    if (!std::isfinite(p.lat) || !std::isfinite(p.lon) || std::abs(p.lat) > 180 || std::abs(p.lon) > 360) {
      out.resize(count_);
      for (uint32_t i = 0; i < count_; ++i) out[i] = i;
      return;
    }
    out = everywhere_;
    if (auto it = cells_.find(Key(Cell(p.lat), Cell(p.lon))); it != cells_.end())
      out.insert(out.end(), it->second.begin(), it->second.end());
    std::sort(out.begin(), out.end());
  }

 private:
  static int64_t Cell(double degrees) { return int64_t(std::floor(degrees / kCellDegrees)); }
  static int64_t Key(int64_t row, int64_t column) { return row * (int64_t(1) << 32) + column; }
  double distance_;
  uint32_t count_ = 0;
  std::vector<uint32_t> everywhere_;
  std::unordered_map<int64_t, std::vector<uint32_t>> cells_;
};

void FillSide(SideRange& side) {
  std::sort(side.houses.begin(), side.houses.end(),
            [](const HouseOnSegment& a, const HouseOnSegment& b) { return a.fraction < b.fraction; });
  bool anyEven = false, anyOdd = false, first = true;
  for (const auto& house : side.houses) {
    if (house.number == 0) continue;
    (house.number % 2 == 0 ? anyEven : anyOdd) = true;
    if (first) side.first = house.number;
    side.last = house.number;
    first = false;
  }
  side.parity = first ? Parity::kUndefined : anyEven && anyOdd ? Parity::kMixed : anyEven ? Parity::kEven : Parity::kOdd;
}

template <typename Count>
std::string MostCommon(const std::map<std::string, Count>& counts) {
  std::string best;
  Count most = 0;
  for (const auto& [text, n] : counts)
    if (!text.empty() && n > most) {
      best = text;
      most = n;
    }
  return best;
}

}  // namespace

uint32_t LeadingNumber(const std::string& text) {
  uint32_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    if (n > 100000000) return 0;  // no house number
    n = n * 10 + static_cast<uint32_t>(c - '0');
  }
  return n;
}

void AddInterpolatedHouses(const std::vector<InterpolationWay>& ways,
                           const std::unordered_map<int64_t, size_t>& numberedNodes, OsmModel& model) {
  for (const auto& way : ways) {
    // The numbered nodes along the way, by their index in it.
    std::vector<std::pair<size_t, size_t>> numbered;  // way index, address index
    for (size_t k = 0; k < way.nodeIds.size(); ++k)
      if (auto it = numberedNodes.find(way.nodeIds[k]); it != numberedNodes.end()) numbered.emplace_back(k, it->second);
    for (size_t n = 0; n + 1 < numbered.size(); ++n) {
      const auto [i, a] = numbered[n];
      const auto [j, b] = numbered[n + 1];
      const AddressPoint from = model.addresses[a];
      const AddressPoint to = model.addresses[b];
      const uint32_t first = LeadingNumber(from.number), last = LeadingNumber(to.number);
      const std::string street = !way.street.empty() ? way.street : from.street;
      if (first == 0 || last == 0 || first == last || street.empty()) continue;
      const int64_t step = last > first ? way.step : -way.step;
      const double total = PolylineLength(way.points, i, j);
      if ((static_cast<int64_t>(last) - first) / step > 1000) continue;  // no street has that many houses
      for (int64_t number = static_cast<int64_t>(first) + step; step > 0 ? number < last : number > last; number += step) {
        // The position at the number's share of the length between the ends.
        const double share = static_cast<double>(number - first) / (static_cast<double>(last) - first);
        double want = share * total, along = 0;
        LonLat at = way.points[j];
        for (size_t k = i; k < j; ++k) {
          const double len = PolylineLength(way.points, k, k + 1);
          if (along + len >= want && len > 0) {
            const double t = (want - along) / len;
            at = {way.points[k].lon + t * (way.points[k + 1].lon - way.points[k].lon),
                  way.points[k].lat + t * (way.points[k + 1].lat - way.points[k].lat)};
            break;
          }
          along += len;
        }
        AddressPoint house;
        house.street = street;
        house.number = std::to_string(number);
        house.postcode = from.postcode;
        house.city = from.city;
        house.country = from.country;
        house.at = at;
        house.interpolated = true;
        model.addresses.push_back(std::move(house));
      }
    }
  }
}

namespace {

// The segments of one name with their boxes: a common name ("Main St")
// has segments all over a large extract, and a house is measured only
// against those whose box it could stand near.
struct NamedSegment {
  size_t street;
  StreetSegment* segment;
  SegmentBox box;
};

// The houses of one street name placed on its streets' nearest segments
// (each within maxDistance), in the addresses' order; the grid of the
// name's segments stands only while its houses are placed, so that a
// region's names are never all gridded at once.
void AssignName(OsmModel& model, const std::vector<size_t>& streets, const std::vector<uint32_t>& addresses,
                double maxDistance, std::vector<std::map<std::string, int>>& streetPostcodes,
                std::vector<std::map<std::string, int>>& streetCountries) {
  std::vector<NamedSegment> segments;
  SegmentGrid grid(maxDistance);
  for (size_t s : streets) {
    for (auto& segment : model.streets[s].segments) {
      segments.push_back({s, &segment, SegmentBox(segment.points)});
      grid.Add(uint32_t(segments.size() - 1), segments.back().box);
    }
  }
  std::vector<uint32_t> near;
  for (uint32_t a : addresses) {
    AddressPoint& address = model.addresses[a];
    Foot best;
    const NamedSegment* bestSegment = nullptr;
    grid.Near(address.at, near);
    for (uint32_t n : near) {
      const NamedSegment& named = segments[n];
      if (named.box.FartherThan(address.at, maxDistance)) continue;
      const Foot foot = FootOn(named.segment->points, address.at);
      if (foot.distance < best.distance) {
        best = foot;
        bestSegment = &named;
      }
    }
    if (!bestSegment || best.distance > maxDistance) continue;
    address.assigned = true;
    (best.left ? bestSegment->segment->left : bestSegment->segment->right)
        .houses.push_back({address.number, LeadingNumber(address.number), best.fraction, address.at, address.interpolated});
    ++streetPostcodes[bestSegment->street][address.postcode];
    if (!address.country.empty()) ++streetCountries[bestSegment->street][address.country];
  }
}

}  // namespace

void AssignAddresses(OsmModel& model, double maxDistance) {
  // The streets and the houses of each name, in their orders.
  struct Named {
    std::vector<size_t> streets;
    std::vector<uint32_t> addresses;
  };
  std::unordered_map<std::string, Named> names;
  for (size_t s = 0; s < model.streets.size(); ++s) {
    if (!model.streets[s].osmName.empty()) names[model.streets[s].osmName].streets.push_back(s);
  }
  for (size_t a = 0; a < model.addresses.size(); ++a) {
    if (auto it = names.find(model.addresses[a].street); it != names.end()) it->second.addresses.push_back(uint32_t(a));
  }
  std::vector<std::map<std::string, int>> streetPostcodes(model.streets.size()), streetCountries(model.streets.size());
  for (auto& [name, named] : names) {
    if (!named.addresses.empty())
      AssignName(model, named.streets, named.addresses, maxDistance, streetPostcodes, streetCountries);
    std::vector<uint32_t>().swap(named.addresses);
  }
  for (size_t s = 0; s < model.streets.size(); ++s) {
    model.streets[s].postcode = MostCommon(streetPostcodes[s]);
    model.streets[s].country = MostCommon(streetCountries[s]);
    for (auto& segment : model.streets[s].segments) {
      FillSide(segment.left);
      FillSide(segment.right);
    }
  }

  model.counts.unassignedAddresses = 0;
  struct PostcodeSum {
    double lon = 0, lat = 0;
    uint32_t houses = 0;
    std::map<std::string, int> cities;
  };
  std::map<std::string, PostcodeSum> sums;
  for (const auto& address : model.addresses) {
    if (!address.assigned) ++model.counts.unassignedAddresses;
    if (address.postcode.empty()) continue;
    PostcodeSum& sum = sums[address.postcode];
    sum.lon += address.at.lon;
    sum.lat += address.at.lat;
    ++sum.houses;
    ++sum.cities[address.city];
  }
  model.postcodes.clear();
  for (const auto& [code, sum] : sums)
    model.postcodes.push_back({code, MostCommon(sum.cities), {sum.lon / sum.houses, sum.lat / sum.houses}, sum.houses});
}

double PlaceReach(PlaceKind kind) {
  switch (kind) {
    case PlaceKind::kCity: return 10000;
    case PlaceKind::kTown: return 5000;
    case PlaceKind::kVillage: return 2000;
    case PlaceKind::kHamlet: return 1000;
    default: return 0;
  }
}

namespace {

// A place's rank among the others: a city before a town, a village, a
// suburb (a part of a city, larger than a hamlet), a hamlet, a
// neighbourhood.
int PlaceRankOf(PlaceKind kind) {
  switch (kind) {
    case PlaceKind::kCity: return 7;
    case PlaceKind::kTown: return 6;
    case PlaceKind::kVillage: return 5;
    case PlaceKind::kSuburb: return 4;
    case PlaceKind::kHamlet: return 3;
    case PlaceKind::kNeighbourhood: return 2;
  }
  return 0;
}

}  // namespace

const Place* LargestPlace(const OsmModel& model) {
  const auto larger = [](const Place& a, const Place& b) {
    const int ra = PlaceRankOf(a.kind), rb = PlaceRankOf(b.kind);
    return ra != rb ? ra > rb : a.population > b.population;
  };
  const Place* largest = nullptr;
  for (const bool within : {true, false}) {
    for (const Place& place : model.places) {
      if (within && !model.bounds.Contains(place.at)) continue;
      if (largest == nullptr || larger(place, *largest)) largest = &place;
    }
    if (largest != nullptr) break;
  }
  return largest;
}

namespace {

// The grid of places: cells of a fiftieth of a degree; a place is kept in
// every cell within its reach (and a little more), so that a piece looks
// in the one cell of its middle.
constexpr double kCellDegrees = 0.02;
constexpr double kSearchMetres = 11000;  // the longest reach and a margin
constexpr int64_t kCellRowSpan = int64_t(1) << 32;
// A place that would take more columns than this (near a pole) is
// measured against every piece instead.
constexpr int64_t kMostCellColumns = 512;

int64_t CellIndex(double degrees) { return int64_t(std::floor(degrees / kCellDegrees)); }
int64_t CellKey(int64_t row, int64_t column) { return row * kCellRowSpan + column; }

// The nearest place (against its reach): of equal shares the last in the
// model's order wins.
const Place* NearestPlace(const std::vector<Place>& places, LonLat middle) {
  const Place* nearest = nullptr;
  double nearestShare = 1;  // of the place's reach
  const double middleCos = std::cos(middle.lat * kDegToRad);
  for (const Place& place : places) {
    const double reach = PlaceReach(place.kind);
    if (reach == 0 || place.name.empty()) continue;
    const LocalXY d = ToLocal(place.at, middle, middleCos);
    // Surely farther than the nearest so far: no need of the exact share
    // (the slack covers the rounding of the two measures).
    const double bound = nearestShare * reach * (1 + 1e-9);
    if (d.x * d.x + d.y * d.y > bound * bound) continue;
    const double share = std::hypot(d.x, d.y) / reach;
    if (share <= nearestShare) {
      nearest = &place;
      nearestShare = share;
    }
  }
  return nearest;
}

}  // namespace

std::string AddressCity(const OsmModel& model, const Street& street, const std::vector<LonLat>& piece) {
  if (!street.postcode.empty()) {
    for (const Postcode& p : model.postcodes)
      if (p.code == street.postcode && !p.city.empty()) return p.city;
  }
  if (piece.empty()) return {};
  const Place* nearest = NearestPlace(model.places, piece[piece.size() / 2]);
  return nearest != nullptr ? nearest->name : std::string();
}

AddressCities::AddressCities(const OsmModel& model) : AddressCities(model, LonLatBox{{-180, -90}, {180, 90}}) {}

AddressCities::AddressCities(const OsmModel& model, const LonLatBox& area) : model_(model) {
  for (const Postcode& p : model.postcodes)
    if (!p.city.empty()) postcodeCities_.try_emplace(p.code, &p.city);
  const LonLatBox world{{-180, -90}, {180, 90}};
  const LonLatBox kept{{std::max(area.southWest.lon, world.southWest.lon), std::max(area.southWest.lat, world.southWest.lat)},
                       {std::min(area.northEast.lon, world.northEast.lon), std::min(area.northEast.lat, world.northEast.lat)}};
  if (!(kept.southWest.lon <= kept.northEast.lon) || !(kept.southWest.lat <= kept.northEast.lat)) return;
  area_ = {CellIndex(kept.southWest.lat), CellIndex(kept.northEast.lat), CellIndex(kept.southWest.lon),
           CellIndex(kept.northEast.lon)};
  std::vector<std::pair<int64_t, uint32_t>> entries;  // cell, place
  for (size_t i = 0; i < model.places.size(); ++i) AddPlace(uint32_t(i), entries);
  std::sort(entries.begin(), entries.end());  // by cell, a cell's places in the model's order
  cellPlaces_.reserve(entries.size());
  for (size_t k = 0; k < entries.size();) {
    size_t end = k;
    while (end < entries.size() && entries[end].first == entries[k].first) ++end;
    cells_.emplace(entries[k].first, std::pair<uint32_t, uint32_t>{uint32_t(k), uint32_t(end)});
    for (; k < end; ++k) cellPlaces_.push_back(entries[k].second);
  }
}

// The cells of the area in which a point may lie within the place's reach
// (in Of's measure: metres of latitude, and of longitude at the point's
// latitude, a little slack for the rounding).
void AddressCities::AddPlace(uint32_t index, std::vector<std::pair<int64_t, uint32_t>>& entries) {
  const Place& place = model_.places[index];
  const LonLat at = place.at;
  const double reach = PlaceReach(place.kind);
  if (reach == 0 || place.name.empty() || !std::isfinite(at.lon) || !std::isfinite(at.lat)) return;
  const uint32_t kept = uint32_t(places_.size());
  places_.push_back({at, reach, index});
  const double latReach = reach * (1 + 1e-6) / (kDegToRad * kEarthMeanRadius) + 1e-9;
  const double farthestLat = std::max(std::abs(at.lat - latReach), std::abs(at.lat + latReach));
  const double lonReach = farthestLat < 89 ? latReach / std::cos(farthestLat * kDegToRad) : 360;
  const int64_t firstColumn = CellIndex(at.lon - lonReach), lastColumn = CellIndex(at.lon + lonReach);
  if (lastColumn - firstColumn > kMostCellColumns) {
    widePlaces_.push_back(kept);
    return;
  }
  for (int64_t row = std::max(CellIndex(at.lat - latReach), area_.firstRow);
       row <= std::min(CellIndex(at.lat + latReach), area_.lastRow); ++row)
    for (int64_t column = std::max(firstColumn, area_.firstColumn); column <= std::min(lastColumn, area_.lastColumn);
         ++column)
      entries.push_back({CellKey(row, column), kept});
}

// NearestPlace over the places from first to last, after the nearest so
// far (null: none within reach yet).
const AddressCities::CellPlace* AddressCities::Nearest(const uint32_t* first, const uint32_t* last, LonLat middle,
                                                        double cosine, const CellPlace* nearest,
                                                        double& nearestShare) const {
  for (const uint32_t* kept = first; kept != last; ++kept) {
    const CellPlace* place = &places_[*kept];
    const LocalXY d = ToLocal(place->at, middle, cosine);
    const double bound = nearestShare * place->reach * (1 + 1e-9);
    if (d.x * d.x + d.y * d.y > bound * bound) continue;
    const double share = std::hypot(d.x, d.y) / place->reach;
    if (share < nearestShare || (share == nearestShare && (nearest == nullptr || place->index > nearest->index))) {
      nearest = place;
      nearestShare = share;
    }
  }
  return nearest;
}

std::string AddressCities::Of(const Street& street, const std::vector<LonLat>& piece) const {
  if (!street.postcode.empty()) {
    if (auto it = postcodeCities_.find(street.postcode); it != postcodeCities_.end()) return *it->second;
  }
  if (piece.empty()) return {};
  const LonLat middle = piece[piece.size() / 2];
  const double metresPerDegree = kDegToRad * kEarthMeanRadius;
  const double latSpan = kSearchMetres / metresPerDegree;
  const double cosine = std::cos(middle.lat * kDegToRad);
  const double lonSpan = cosine > 0.01 ? latSpan / cosine : 360;
  const int64_t row = std::isfinite(middle.lat) ? CellIndex(middle.lat) : 0;
  const int64_t column = std::isfinite(middle.lon) ? CellIndex(middle.lon) : 0;
  if (lonSpan >= 10 || !std::isfinite(middle.lon) || !std::isfinite(middle.lat) || row < area_.firstRow ||
      row > area_.lastRow || column < area_.firstColumn || column > area_.lastColumn) {
    // Near a pole, or away from the area: every place.
    const Place* nearest = NearestPlace(model_.places, middle);
    return nearest != nullptr ? nearest->name : std::string();
  }
  double nearestShare = 1;  // of the place's reach
  const CellPlace* nearest = nullptr;
  if (const auto it = cells_.find(CellKey(row, column)); it != cells_.end()) {
    const uint32_t* first = cellPlaces_.data() + it->second.first;
    nearest = Nearest(first, first + (it->second.second - it->second.first), middle, cosine, nearest, nearestShare);
  }
  nearest = Nearest(widePlaces_.data(), widePlaces_.data() + widePlaces_.size(), middle, cosine, nearest, nearestShare);
  return nearest != nullptr ? model_.places[nearest->index].name : std::string();
}

}  // namespace ostrel::desktop
