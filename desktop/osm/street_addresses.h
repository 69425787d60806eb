// The street network and its house numbers, made from the ways and
// addresses the extract's read collected: highways cut into segments at
// the nodes they share (the crossings), grouped into streets by name and
// class, their names split into the composite form; interpolation ways
// spread into houses; every house placed on the nearest segment of its
// street, on the side it stands, and each side's range and parity taken
// from its houses.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "desktop/osm/osm_model.h"
#include "desktop/osm/osm_read_error.h"

namespace ostrel::desktop {

// addr:interpolation: the way's nodes, of which some carry house numbers.
struct InterpolationWay {
  int64_t id = 0;
  int step = 2;        // 2 for even and odd, 1 for all
  std::string street;  // the way's addr:street, converted (may be empty)
  std::vector<int64_t> nodeIds;
  std::vector<LonLat> points;
};

// Reports a damaged object; throws when the read stops there.
using ProblemSink = std::function<void(OsmReadError, const std::string&)>;
// Reports a name longer than the name tables take (what, in UTF-8) and its
// shortened form (UTF-8): listed, or damage (kNameTooLong) when the read
// refuses long names.
using LongNameSink = std::function<void(const std::string& what, const std::string& shortened)>;

// Houses between the numbered nodes of each way (numberedNodes: node id to
// its index in model.addresses), appended to model.addresses.
void AddInterpolatedHouses(const std::vector<InterpolationWay>& ways,
                           const std::unordered_map<int64_t, size_t>& numberedNodes, OsmModel& model);

// Places every address on its street's nearest segment within
// maxDistance metres; fills the sides' ranges, the streets' postcodes, the
// model's postcodes and the unassigned count.
void AssignAddresses(OsmModel& model, double maxDistance);

// How far a place's own name reaches, in metres: a city 10 km, a town 5, a
// village 2, a hamlet 1; 0 for a suburb or neighbourhood (part of a city).
double PlaceReach(PlaceKind kind);

// The extract's largest place, where a map of it is first shown: of the
// places within its bounds (all of them when none is), the one of the
// highest rank (city, town, village, suburb, hamlet, neighbourhood), of
// those the most populous, then the first read; null without places.
const Place* LargestPlace(const OsmModel& model);

// The city that the address record of a piece of a street names: the
// city its postcode's houses name, else the place the piece lies in, the
// nearest city, town, village or hamlet (measured against its reach: 10,
// 5, 2 and 1 km) of the piece's middle; empty when no place reaches it.
// Never the extract's or the set's name: a street away from every place
// names no city.
std::string AddressCity(const OsmModel& model, const Street& street, const std::vector<LonLat>& piece);

// The same for many pieces of one model: its postcodes' cities and its
// places by where they reach, looked up once, so that a piece is measured
// only against the places that may reach its middle (the answer is
// AddressCity's). Given an area, only the places that reach into it are
// kept that way: a piece whose middle lies outside is measured against
// every place.
class AddressCities {
 public:
  explicit AddressCities(const OsmModel& model);
  AddressCities(const OsmModel& model, const LonLatBox& area);
  std::string Of(const Street& street, const std::vector<LonLat>& piece) const;

 private:
  // A named place that reaches farther than its own houses, as a cell
  // keeps it: where, how far, which in the model's order.
  struct CellPlace {
    LonLat at;
    double reach = 0;
    uint32_t index = 0;
  };
  // The cells, in rows and columns of the grid, that the places are kept
  // for.
  struct CellRange {
    int64_t firstRow = 0, lastRow = -1, firstColumn = 0, lastColumn = -1;
  };
  void AddPlace(uint32_t index, std::vector<std::pair<int64_t, uint32_t>>& entries);
  const CellPlace* Nearest(const uint32_t* first, const uint32_t* last, LonLat middle, double cosine,
                           const CellPlace* nearest, double& nearestShare) const;

  const OsmModel& model_;
  std::unordered_map<std::string, const std::string*> postcodeCities_;  // code, its first postcode's city
  CellRange area_;
  std::vector<CellPlace> places_;  // the places kept, in the model's order
  // Each cell's places (indexes into places_): those whose reach may hold
  // a point of the cell, in the model's order, a run of cellPlaces_ each.
  std::vector<uint32_t> cellPlaces_;
  std::unordered_map<int64_t, std::pair<uint32_t, uint32_t>> cells_;  // cell, its run (first, end)
  std::vector<uint32_t> widePlaces_;  // reaching across too many cells (near a pole): measured always
};

// The leading decimal digits of a house number ("12A" 12, "3-1" 3); 0
// when it has none.
uint32_t LeadingNumber(const std::string& text);

}  // namespace ostrel::desktop
