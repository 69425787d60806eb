#include "desktop/mapbuild/detail_split.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "desktop/mapbuild/map_frame.h"
#include "desktop/mapbuild/map_set_plan.h"
#include "geodesy/datums/geodesy_constants.h"

namespace ostrel::desktop::mapbuild {

StreetPieces CutStreets(const BuildState& state) {
  StreetPieces pieces;
  uint64_t leftOut = 0;
  for (size_t s = 0; s < state.model.streets.size(); ++s) {
    const Street& street = state.model.streets[s];
    const std::vector<uint32_t> numbers = StreetNumbers(street);
    for (const StreetSegment& segment : street.segments) {
      AddressCut cut = CutForAddresses(segment, numbers);
      leftOut += cut.leftOut;
      for (AddressPiece& piece : cut.pieces) {
        TurnToItsHouses(piece);
        const LonLatBox box = BoxOf(piece.points);
        std::vector<LonLat> points = std::move(piece.points);
        const bool ranged = !piece.sides[0].houses.empty() || !piece.sides[1].houses.empty();
        pieces.push_back({&street, std::move(points), ranged ? std::make_unique<AddressPiece>(std::move(piece)) : nullptr,
                          box});
      }
    }
    // The pieces hold the segments' points and houses from here on: a
    // model handed over lets them go street by street, so that the two
    // forms of the streets are never held whole together.
    if (state.releasable != nullptr) std::vector<StreetSegment>().swap(state.releasable->streets[s].segments);
  }
  state.Report("streets", pieces.size());
  state.Report("houses left out", leftOut);
  return pieces;
}

DetailContent AllContent(const OsmModel& model, const StreetPieces& pieces) {
  DetailContent all;
  for (size_t i = 0; i < pieces.size(); ++i) all.pieces.push_back(i);
  for (size_t i = 0; i < model.areas.size(); ++i) {
    if (LayerOf(kDetailLayers, model.areas[i].kind) >= 0) all.areas.push_back(i);
  }
  for (size_t i = 0; i < model.lines.size(); ++i) all.lines.push_back(i);
  for (size_t i = 0; i < model.places.size(); ++i) all.places.push_back(i);
  for (size_t i = 0; i < model.pois.size(); ++i) all.pois.push_back(i);
  return all;
}

LonLatBox ContentBox(const OsmModel& m, const StreetPieces& pieces, const DetailContent& c) {
  LonLatBox box;
  for (size_t i : c.pieces) Extend(box, pieces[i].box);
  for (size_t i : c.areas)
    for (const Polygon& p : m.areas[i].polygons) Extend(box, BoxOf(p.outer));
  for (size_t i : c.lines) Extend(box, BoxOf(m.lines[i].points));
  for (size_t i : c.places) box.Extend(m.places[i].at);
  for (size_t i : c.pois) box.Extend(m.pois[i].at);
  return box;
}

namespace {

// The objects of each layer and the records of each table a content makes.
struct ContentCounts {
  size_t layers[kDetailLayerCount] = {};
  size_t tables[kDetailTableCount] = {};
};

// Whether the layer takes the runs of the road class's streets.
bool TakesRuns(int layer, RoadClass roadClass) {
  return kDetailLayers[layer].source.Takes(Feed::kRuns, unsigned(roadClass));
}

// The line objects a line of this many points takes (kLinePieceMost a piece).
size_t LineObjects(size_t points) { return (points + kLinePieceMost - 3) / (kLinePieceMost - 1); }

ContentCounts CountContent(const OsmModel& model, const StreetPieces& pieces, const DetailContent& c) {
  ContentCounts n;
  const auto count = [&](int layer, size_t objects, bool named) {
    n.layers[layer] += objects;
    const Names& names = kDetailLayers[layer].names;
    if (named && names.Kept()) n.tables[names.table] += objects;
  };
  // A piece is at most one object of its street's runs too.
  for (size_t i : c.pieces) {
    const Street& street = *pieces[i].street;
    count(LayerOf(kDetailLayers, street.roadClass), 1, !street.name.IsEmpty());
    for (int l = 0; l < kDetailLayerCount; ++l)
      if (TakesRuns(l, street.roadClass)) count(l, 1, !street.name.IsEmpty());
  }
  for (size_t i : c.areas) {
    const Area& a = model.areas[i];
    count(LayerOf(kDetailLayers, a.kind), a.polygons.size(), !a.name.empty());
  }
  for (size_t i : c.lines) {
    const Line& l = model.lines[i];
    count(LayerOf(kDetailLayers, l.kind), LineObjects(l.points.size()), !l.name.empty());
  }
  for (size_t i : c.places) count(LayerOf(kDetailLayers, model.places[i].kind), 1, true);
  count(kPoiLayer, c.pois.size(), true);
  return n;
}

// The most objects of one layer that one index node of the content's map
// would take (its deepest cells hold about kIndexCell integers; an object
// goes to the deepest node whose cell holds its box).
size_t FullestNode(const OsmModel& model, const StreetPieces& pieces, const DetailContent& c, const LonLatBox& box,
                   int layer) {
  const MapFrame frame(box, kDetailUnitsPerDegree);
  const mapwrite::LayerWriter writer(frame.Header(kLine, 1));
  std::vector<uint32_t> nodes;
  auto add = [&](const LonLatBox& objectBox) {
    const IntPoint a = frame.ToLayer({objectBox.southWest.lon, objectBox.northEast.lat});
    const IntPoint b = frame.ToLayer({objectBox.northEast.lon, objectBox.southWest.lat});
    nodes.push_back(writer.NodeFor({a.x, a.y, b.x, b.y}));
  };
  for (size_t i : c.pieces) {
    const RoadClass roadClass = pieces[i].street->roadClass;
    if (LayerOf(kDetailLayers, roadClass) == layer || TakesRuns(layer, roadClass)) add(pieces[i].box);
  }
  for (size_t i : c.areas) {
    if (LayerOf(kDetailLayers, model.areas[i].kind) != layer) continue;
    for (const Polygon& p : model.areas[i].polygons) add(BoxOf(p.outer));
  }
  for (size_t i : c.lines) {
    if (LayerOf(kDetailLayers, model.lines[i].kind) == layer) add(BoxOf(model.lines[i].points));
  }
  for (size_t i : c.places)
    if (LayerOf(kDetailLayers, model.places[i].kind) == layer) add(BoxOf({model.places[i].at}));
  if (layer == kPoiLayer)
    for (size_t i : c.pois) add(BoxOf({model.pois[i].at}));
  // The longest run of one node among the sorted nodes.
  std::sort(nodes.begin(), nodes.end());
  size_t most = 0;
  for (size_t i = 0, j = 0; i < nodes.size(); i = j) {
    while (j < nodes.size() && nodes[j] == nodes[i]) ++j;
    most = std::max(most, j - i);
  }
  return most;
}

// "a layer of 31 objects (at most 30)".
std::string Passing(const std::string& what, size_t count, const std::string& items, size_t most) {
  return what + " of " + std::to_string(count) + " " + items + " (at most " + std::to_string(most) + ")";
}

// The first limit the content passes, or empty.
std::string PassedLimit(const OsmModel& model, const StreetPieces& pieces, const DetailContent& c,
                        const MapBuildOptions& options) {
  const ContentCounts n = CountContent(model, pieces, c);
  std::optional<LonLatBox> box;
  for (int l = 0; l < kDetailLayerCount; ++l) {
    if (n.layers[l] > options.maxObjectsPerNode) {
      if (!box) box = ContentBox(model, pieces, c);
      const size_t most = FullestNode(model, pieces, c, *box, l);
      if (most > options.maxObjectsPerNode) return Passing("an index node", most, "objects", options.maxObjectsPerNode);
    }
    if (n.layers[l] > options.maxObjectsPerLayer)
      return Passing("a layer", n.layers[l], "objects", options.maxObjectsPerLayer);
  }
  for (int t = 0; t < kDetailTableCount; ++t) {
    if (n.tables[t] > options.maxNamesPerTable)
      return Passing("a name table", n.tables[t], "records", options.maxNamesPerTable);
  }
  return {};
}

bool IsEmptyContent(const DetailContent& c) {
  return c.pieces.empty() && c.areas.empty() && c.lines.empty() && c.places.empty() && c.pois.empty();
}

// The content's two halves across the middle of the box's longer side
// (measured in metres), each object going with its box's centre.
void Halve(const BuildState& state, const StreetPieces& pieces, const DetailContent& content,
           const LonLatBox& box, LonLatBox halves[2], DetailContent parts[2]) {
  const LonLat middle = CentreOf(box);
  const bool acrossLongitude = (box.northEast.lon - box.southWest.lon) * std::cos(DegreesToRadians(middle.lat)) >=
                               box.northEast.lat - box.southWest.lat;
  halves[0] = halves[1] = box;
  if (acrossLongitude) {
    halves[0].northEast.lon = middle.lon;
    halves[1].southWest.lon = middle.lon;
  } else {
    halves[0].northEast.lat = middle.lat;
    halves[1].southWest.lat = middle.lat;
  }
  auto side = [&](LonLat at) { return acrossLongitude ? (at.lon < middle.lon ? 0 : 1) : (at.lat < middle.lat ? 0 : 1); };
  const OsmModel& m = state.model;
  for (size_t i : content.pieces) parts[side(CentreOf(pieces[i].box))].pieces.push_back(i);
  for (size_t i : content.areas) {
    LonLatBox b;
    for (const Polygon& p : m.areas[i].polygons) Extend(b, BoxOf(p.outer));
    parts[side(CentreOf(b))].areas.push_back(i);
  }
  for (size_t i : content.lines) parts[side(CentreOf(BoxOf(m.lines[i].points)))].lines.push_back(i);
  for (size_t i : content.places) parts[side(m.places[i].at)].places.push_back(i);
  for (size_t i : content.pois) parts[side(m.pois[i].at)].pois.push_back(i);
}

void SplitInto(const BuildState& state, const StreetPieces& pieces, const DetailContent& content,
               const LonLatBox& box, int depth, std::vector<DetailContent>& out) {
  const std::string passed = PassedLimit(state.model, pieces, content, state.options);
  if (passed.empty()) {
    out.push_back(content);
    return;
  }
  const size_t items = content.pieces.size() + content.areas.size() + content.lines.size() + content.places.size() +
                       content.pois.size();
  if (depth >= kSplitDepthMost || items <= 1) Refuse("a detail map cannot be split further and holds " + passed);
  LonLatBox halves[2];
  DetailContent parts[2];
  Halve(state, pieces, content, box, halves, parts);
  for (int k = 0; k < 2; ++k) {
    if (!IsEmptyContent(parts[k])) SplitInto(state, pieces, parts[k], halves[k], depth + 1, out);
  }
}

size_t ObjectsOf(const OsmModel& model, const StreetPieces& pieces, const DetailContent& c) {
  const ContentCounts n = CountContent(model, pieces, c);
  size_t objects = 0;
  for (size_t layer : n.layers) objects += layer;
  return objects;
}

// The largest part halved while it holds more objects than the builder's
// budget and the detail container has room for another map. The budget
// bounds what one map's writing takes; the maps' files are not limited by
// it, so the split stops where the container does (the format's limits
// may split the parts further).
void KeepTheBudget(const BuildState& state, const StreetPieces& pieces, std::vector<DetailContent>& parts) {
  std::vector<size_t> objects;
  for (const DetailContent& part : parts) objects.push_back(ObjectsOf(state.model, pieces, part));
  while (parts.size() < kDetailMapsPerContainer) {
    const size_t largest = size_t(std::max_element(objects.begin(), objects.end()) - objects.begin());
    if (objects[largest] <= state.options.maxObjectsPerMap) return;
    LonLatBox halves[2];
    DetailContent split[2];
    Halve(state, pieces, parts[largest], ContentBox(state.model, pieces, parts[largest]), halves, split);
    if (IsEmptyContent(split[0]) || IsEmptyContent(split[1])) return;  // one object's place: no halving helps
    parts[largest] = std::move(split[0]);
    objects[largest] = ObjectsOf(state.model, pieces, parts[largest]);
    parts.insert(parts.begin() + std::ptrdiff_t(largest) + 1, std::move(split[1]));
    objects.insert(objects.begin() + std::ptrdiff_t(largest) + 1, ObjectsOf(state.model, pieces, parts[largest + 1]));
  }
}

}  // namespace

std::vector<DetailContent> SplitContent(const BuildState& state, const StreetPieces& pieces,
                                        const DetailContent& content) {
  // The budget first: its counts are cheap, and the format's limits are
  // then judged on the smaller parts (an index node's fullest cell takes a
  // pass over every object of the part and layer).
  std::vector<DetailContent> budgeted = {content};
  KeepTheBudget(state, pieces, budgeted);
  std::vector<DetailContent> parts;
  for (const DetailContent& part : budgeted)
    SplitInto(state, pieces, part, ContentBox(state.model, pieces, part), 0, parts);
  return parts;
}

}  // namespace ostrel::desktop::mapbuild
