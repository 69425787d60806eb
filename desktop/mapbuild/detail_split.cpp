#include "desktop/mapbuild/detail_split.h"

#include <algorithm>
#include <iterator>
#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "desktop/mapbuild/map_frame.h"
#include "desktop/mapbuild/map_set_plan.h"
#include "desktop/mapbuild/piece_spool.h"
#include "desktop/mapbuild/view_reach.h"
#include "geodesy/datums/geodesy_constants.h"

namespace ostrel::desktop::mapbuild {

StreetPieces CutStreets(const BuildState& state, PieceSpool* spool) {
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
        if (spool != nullptr) spool->Add(pieces.back());
      }
    }
    // The pieces hold the segments' points and houses from here on: a
    // model handed over lets them go street by street, so that the two
    // forms of the streets are never held whole together.
    if (state.releasable != nullptr) std::vector<StreetSegment>().swap(state.releasable->streets[s].segments);
  }
  if (spool != nullptr) spool->Finish();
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
  all.cell = OnWholeSteps(ContentBox(model, pieces, all));
  return all;
}

namespace {

LonLatBox AreaBox(const Area& area) {
  LonLatBox box;
  for (const Polygon& p : area.polygons) Extend(box, BoxOf(p.outer));
  return box;
}

}  // namespace

LonLatBox ContentBox(const OsmModel& m, const StreetPieces& pieces, const DetailContent& c) {
  LonLatBox box;
  for (const ContentLists* lists : {static_cast<const ContentLists*>(&c), &c.nearby}) {
    for (size_t i : lists->pieces) Extend(box, pieces[i].box);
    for (size_t i : lists->areas) Extend(box, AreaBox(m.areas[i]));
    for (size_t i : lists->lines) Extend(box, BoxOf(m.lines[i].points));
    for (size_t i : lists->places) box.Extend(m.places[i].at);
    for (size_t i : lists->pois) box.Extend(m.pois[i].at);
  }
  return box;
}

ContentLists Drawn(const DetailContent& c) {
  const auto merged = [](const std::vector<size_t>& own, const std::vector<size_t>& nearby) {
    std::vector<size_t> out;
    out.reserve(own.size() + nearby.size());
    std::merge(own.begin(), own.end(), nearby.begin(), nearby.end(), std::back_inserter(out));
    return out;
  };
  return {merged(c.pieces, c.nearby.pieces), merged(c.areas, c.nearby.areas), merged(c.lines, c.nearby.lines),
          merged(c.places, c.nearby.places), merged(c.pois, c.nearby.pois)};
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

// The line objects a line of this many points takes (kLinePieceMost a
// piece, a named line's a piece every kNamedLinePieceStep points).
size_t LineObjects(size_t points, bool named) {
  const size_t step = named ? kNamedLinePieceStep : kLinePieceMost - 1;
  return (points + step - 2) / step;
}

ContentCounts CountContent(const OsmModel& model, const StreetPieces& pieces, const DetailContent& content) {
  ContentCounts n;
  const auto count = [&](int layer, size_t objects, bool named) {
    n.layers[layer] += objects;
    const Names& names = kDetailLayers[layer].names;
    if (named && names.Kept()) n.tables[names.table] += objects;
  };
  for (const ContentLists* c : {static_cast<const ContentLists*>(&content), &content.nearby}) {
    // A piece is at most one object of its street's runs too.
    for (size_t i : c->pieces) {
      const Street& street = *pieces[i].street;
      count(LayerOf(kDetailLayers, street.roadClass), 1, !street.name.IsEmpty());
      for (int l = 0; l < kDetailLayerCount; ++l)
        if (TakesRuns(l, street.roadClass)) count(l, 1, !street.name.IsEmpty());
    }
    for (size_t i : c->areas) {
      const Area& a = model.areas[i];
      count(LayerOf(kDetailLayers, a.kind), a.polygons.size(), !a.name.empty());
    }
    for (size_t i : c->lines) {
      const Line& l = model.lines[i];
      count(LayerOf(kDetailLayers, l.kind), LineObjects(l.points.size(), !l.name.empty()), !l.name.empty());
    }
    for (size_t i : c->places) count(LayerOf(kDetailLayers, model.places[i].kind), 1, true);
    count(kPoiLayer, c->pois.size(), true);
  }
  return n;
}

// The most objects of one layer that one index node of the content's map
// would take (its deepest cells hold about kIndexCell integers; an object
// goes to the deepest node whose cell holds its box).
size_t FullestNode(const OsmModel& model, const StreetPieces& pieces, const DetailContent& content,
                   const LonLatBox& box, int layer) {
  const MapFrame frame(box, kDetailUnitsPerDegree);
  const mapwrite::LayerWriter writer(frame.Header(kLine, 1));
  std::vector<uint32_t> nodes;
  auto add = [&](const LonLatBox& objectBox) {
    const IntPoint a = frame.ToLayer({objectBox.southWest.lon, objectBox.northEast.lat});
    const IntPoint b = frame.ToLayer({objectBox.northEast.lon, objectBox.southWest.lat});
    nodes.push_back(writer.NodeFor({a.x, a.y, b.x, b.y}));
  };
  for (const ContentLists* c : {static_cast<const ContentLists*>(&content), &content.nearby}) {
    for (size_t i : c->pieces) {
      const RoadClass roadClass = pieces[i].street->roadClass;
      if (LayerOf(kDetailLayers, roadClass) == layer || TakesRuns(layer, roadClass)) add(pieces[i].box);
    }
    for (size_t i : c->areas) {
      if (LayerOf(kDetailLayers, model.areas[i].kind) != layer) continue;
      for (const Polygon& p : model.areas[i].polygons) add(BoxOf(p.outer));
    }
    for (size_t i : c->lines) {
      if (LayerOf(kDetailLayers, model.lines[i].kind) == layer) add(BoxOf(model.lines[i].points));
    }
    for (size_t i : c->places)
      if (LayerOf(kDetailLayers, model.places[i].kind) == layer) add(BoxOf({model.places[i].at}));
    if (layer == kPoiLayer)
      for (size_t i : c->pois) add(BoxOf({model.pois[i].at}));
  }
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

bool IsEmptyContent(const ContentLists& c) {
  return c.pieces.empty() && c.areas.empty() && c.lines.empty() && c.places.empty() && c.pois.empty();
}

size_t OwnObjects(const ContentLists& c) {
  return c.pieces.size() + c.areas.size() + c.lines.size() + c.places.size() + c.pois.size();
}

// The last zoom level at which an object of each kind is drawn: its
// layer's, and for a street piece the last of the layers of its pieces and
// its runs (the runs are joined from the map's pieces).
struct LastLevels {
  int roadClass[size_t(RoadClass::kFootpath) + 1] = {};
  int layer[kDetailLayerCount] = {};
  LastLevels() {
    for (int l = 0; l < kDetailLayerCount; ++l) layer[l] = kDetailLayers[l].levels.draw.last;
    for (size_t c = 0; c < std::size(roadClass); ++c) {
      roadClass[c] = layer[LayerOf(kDetailLayers, RoadClass(c))];
      for (int l = 0; l < kDetailLayerCount; ++l)
        if (TakesRuns(l, RoadClass(c))) roadClass[c] = std::max(roadClass[c], layer[l]);
    }
  }
};

// What the split measures: the model, the pieces, everything the detail
// maps take and the boxes of its areas and lines (measured once).
struct SplitContext {
  const BuildState& state;
  const StreetPieces& pieces;
  const ContentLists& all;
  std::vector<LonLatBox> areaBoxes, lineBoxes;  // by the model's index
  LastLevels last;
  SplitContext(const BuildState& s, const StreetPieces& p, const ContentLists& a) : state(s), pieces(p), all(a) {
    areaBoxes.resize(s.model.areas.size());
    for (size_t i : all.areas) areaBoxes[i] = AreaBox(s.model.areas[i]);
    lineBoxes.resize(s.model.lines.size());
    for (size_t i : all.lines) lineBoxes[i] = BoxOf(s.model.lines[i].points);
  }
};

// The objects of `all` not in `own` (both ascending) for which `reaches`
// holds.
template <typename Reaches>
std::vector<size_t> NearbyOf(const std::vector<size_t>& all, const std::vector<size_t>& own, Reaches reaches) {
  std::vector<size_t> out;
  auto it = own.begin();
  for (size_t i : all) {
    while (it != own.end() && *it < i) ++it;
    if (it != own.end() && *it == i) continue;
    if (reaches(i)) out.push_back(i);
  }
  return out;
}

// The part's nearby objects: every object of another part whose box meets
// the cell widened by the reach of the views its layer is drawn in.
void FindNearby(const SplitContext& x, DetailContent& part) {
  const OsmModel& m = x.state.model;
  part.nearby = {};
  if (x.state.options.nearbyReach <= 0) return;
  const double latitude = std::max(std::fabs(part.cell.southWest.lat), std::fabs(part.cell.northEast.lat));
  const double share = x.state.options.nearbyReach;
  LonLatBox reach[kDetailLastLevel + 1];
  for (int level = 0; level <= kDetailLastLevel; ++level) {
    const ViewReach views = ReachOfViews(level, latitude);
    reach[level] = Widened(part.cell, {views.lon * share, views.lat * share});
  }
  const auto within = [&](int level) -> const LonLatBox& { return reach[std::clamp(level, 0, kDetailLastLevel)]; };
  part.nearby.pieces = NearbyOf(x.all.pieces, part.pieces, [&](size_t i) {
    return Meet(x.pieces[i].box, within(x.last.roadClass[size_t(x.pieces[i].street->roadClass)]));
  });
  part.nearby.areas = NearbyOf(x.all.areas, part.areas, [&](size_t i) {
    return Meet(x.areaBoxes[i], within(x.last.layer[LayerOf(kDetailLayers, m.areas[i].kind)]));
  });
  part.nearby.lines = NearbyOf(x.all.lines, part.lines, [&](size_t i) {
    return Meet(x.lineBoxes[i], within(x.last.layer[LayerOf(kDetailLayers, m.lines[i].kind)]));
  });
  part.nearby.places = NearbyOf(x.all.places, part.places, [&](size_t i) {
    return within(x.last.layer[LayerOf(kDetailLayers, m.places[i].kind)]).Contains(m.places[i].at);
  });
  part.nearby.pois = NearbyOf(x.all.pois, part.pois,
                              [&](size_t i) { return within(x.last.layer[kPoiLayer]).Contains(m.pois[i].at); });
}

// The middle of a cell's side: rounded to a millionth of a degree, so that
// the maps' boxes, written to six places, meet exactly.
double Middle(double a, double b) { return std::round((a + b) / 2 * 1e6) / 1e6; }

// The box of a content's own objects within its cell (the cell where they
// leave none of it).
LonLatBox OwnBoxWithin(const SplitContext& x, const DetailContent& c) {
  const OsmModel& m = x.state.model;
  LonLatBox box;
  for (size_t i : c.pieces) Extend(box, x.pieces[i].box);
  for (size_t i : c.areas) Extend(box, x.areaBoxes[i]);
  for (size_t i : c.lines) Extend(box, x.lineBoxes[i]);
  for (size_t i : c.places) box.Extend(m.places[i].at);
  for (size_t i : c.pois) box.Extend(m.pois[i].at);
  const LonLatBox within{{std::max(box.southWest.lon, c.cell.southWest.lon), std::max(box.southWest.lat, c.cell.southWest.lat)},
                         {std::min(box.northEast.lon, c.cell.northEast.lon), std::min(box.northEast.lat, c.cell.northEast.lat)}};
  return within.IsEmpty() ? c.cell : within;
}

// The content's two halves across the middle of its own objects' box,
// across its longer side (measured in metres), each object going with its
// box's centre; the halves' cells are the cell cut there, so that the cells
// tile the region.
void Halve(const SplitContext& x, const DetailContent& content, DetailContent parts[2]) {
  const LonLatBox& cell = content.cell;
  const LonLatBox box = OwnBoxWithin(x, content);
  const LonLat middle{Middle(box.southWest.lon, box.northEast.lon), Middle(box.southWest.lat, box.northEast.lat)};
  const bool acrossLongitude = (box.northEast.lon - box.southWest.lon) * std::cos(DegreesToRadians(middle.lat)) >=
                               box.northEast.lat - box.southWest.lat;
  parts[0].cell = parts[1].cell = cell;
  if (acrossLongitude) {
    parts[0].cell.northEast.lon = middle.lon;
    parts[1].cell.southWest.lon = middle.lon;
  } else {
    parts[0].cell.northEast.lat = middle.lat;
    parts[1].cell.southWest.lat = middle.lat;
  }
  auto side = [&](LonLat at) { return acrossLongitude ? (at.lon < middle.lon ? 0 : 1) : (at.lat < middle.lat ? 0 : 1); };
  const OsmModel& m = x.state.model;
  for (size_t i : content.pieces) parts[side(CentreOf(x.pieces[i].box))].pieces.push_back(i);
  for (size_t i : content.areas) parts[side(CentreOf(x.areaBoxes[i]))].areas.push_back(i);
  for (size_t i : content.lines) parts[side(CentreOf(x.lineBoxes[i]))].lines.push_back(i);
  for (size_t i : content.places) parts[side(m.places[i].at)].places.push_back(i);
  for (size_t i : content.pois) parts[side(m.pois[i].at)].pois.push_back(i);
}

void SplitInto(const SplitContext& x, DetailContent content, int depth, std::vector<DetailContent>& out) {
  FindNearby(x, content);
  const std::string passed = PassedLimit(x.state.model, x.pieces, content, x.state.options);
  if (passed.empty()) {
    out.push_back(std::move(content));
    return;
  }
  if (depth >= kSplitDepthMost || OwnObjects(content) <= 1)
    Refuse("a detail map cannot be split further and holds " + passed);
  DetailContent parts[2];
  Halve(x, content, parts);
  for (int k = 0; k < 2; ++k) {
    if (!IsEmptyContent(parts[k])) SplitInto(x, std::move(parts[k]), depth + 1, out);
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
void KeepTheBudget(const SplitContext& x, std::vector<DetailContent>& parts) {
  std::vector<size_t> objects;
  for (const DetailContent& part : parts) objects.push_back(ObjectsOf(x.state.model, x.pieces, part));
  while (parts.size() < kDetailMapsPerContainer) {
    const size_t largest = size_t(std::max_element(objects.begin(), objects.end()) - objects.begin());
    if (objects[largest] <= x.state.options.maxObjectsPerMap) return;
    DetailContent split[2];
    Halve(x, parts[largest], split);
    if (IsEmptyContent(split[0]) || IsEmptyContent(split[1])) return;  // one object's place: no halving helps
    parts[largest] = std::move(split[0]);
    objects[largest] = ObjectsOf(x.state.model, x.pieces, parts[largest]);
    parts.insert(parts.begin() + std::ptrdiff_t(largest) + 1, std::move(split[1]));
    objects.insert(objects.begin() + std::ptrdiff_t(largest) + 1, ObjectsOf(x.state.model, x.pieces, parts[largest + 1]));
  }
}

}  // namespace

std::vector<DetailContent> SplitContent(const BuildState& state, const StreetPieces& pieces,
                                        const DetailContent& content) {
  const SplitContext x(state, pieces, content);
  // The budget first: its counts are cheap, and the format's limits are
  // then judged on the smaller parts (an index node's fullest cell takes a
  // pass over every object of the part and layer).
  std::vector<DetailContent> budgeted = {content};
  KeepTheBudget(x, budgeted);
  std::vector<DetailContent> parts;
  for (DetailContent& part : budgeted) SplitInto(x, std::move(part), 0, parts);
  return parts;
}

}  // namespace ostrel::desktop::mapbuild
