#include "desktop/mapbuild/base_map.h"

#include <algorithm>
#include <cmath>

#include "desktop/mapwrite/ini_writer.h"
#include "desktop/osm/street_addresses.h"
#include "geodesy/datums/geodesy_constants.h"

namespace ostrel::desktop::mapbuild {

namespace {

using mapwrite::IniNumber;
using mapwrite::IniWriter;

// The base map's database and the builder's own line of its notices.
constexpr const char* kBaseDatabase = "osmbase";
constexpr const char* kBuilderNotice = "Ostrel map builder";
// The start-up view around the largest place: its reach on each side, a
// kilometre at least (a suburb's, a neighbourhood's).
constexpr double kStartupViewLeastMetres = 1000;
// The least the view reaches on each side where the extract reaches less.
constexpr double kStartupViewLeastSpan = 200;
constexpr double kStartupMetresPerDegree = 111132;

// Where the map is first shown: around the extract's largest place (its
// reach on each side, no further than the extract reaches from it), so
// that a first start shows the town and not the middle of the extract's
// box (a mountainside, another country of a file of five regions); the
// extract's box when it has no place.
LonLatBox StartupView(const OsmModel& model) {
  const Place* place = LargestPlace(model);
  if (place == nullptr) return model.bounds.IsEmpty() ? DataBox(model) : model.bounds;
  const double metres = std::max(PlaceReach(place->kind), kStartupViewLeastMetres);
  double dLat = metres / kStartupMetresPerDegree;
  double dLon = dLat / std::max(std::cos(DegreesToRadians(place->at.lat)), 0.01);
  // No further than the extract reaches on either side of the place: a
  // city's extract of a few kilometres would otherwise show as a patch in
  // the middle of a white page, at a scale where only the base map draws.
  const LonLatBox extract = model.bounds.IsEmpty() ? DataBox(model) : model.bounds;
  const double leastLat = kStartupViewLeastSpan / kStartupMetresPerDegree;
  const double leastLon = leastLat / std::max(std::cos(DegreesToRadians(place->at.lat)), 0.01);
  const auto within = [](double half, double least, double below, double above) {
    return std::min(half, std::max({below, above, least}));
  };
  dLat = within(dLat, leastLat, place->at.lat - extract.southWest.lat, extract.northEast.lat - place->at.lat);
  dLon = within(dLon, leastLon, place->at.lon - extract.southWest.lon, extract.northEast.lon - place->at.lon);
  return {{place->at.lon - dLon, place->at.lat - dLat}, {place->at.lon + dLon, place->at.lat + dLat}};
}

}  // namespace

LonLatBox DataBox(const OsmModel& model) {
  LonLatBox box = model.bounds;
  for (const Street& s : model.streets)
    for (const StreetSegment& g : s.segments) Extend(box, BoxOf(g.points));
  for (const Area& a : model.areas)
    for (const Polygon& p : a.polygons) Extend(box, BoxOf(p.outer));
  for (const Line& l : model.lines) Extend(box, BoxOf(l.points));
  for (const Place& p : model.places) box.Extend(p.at);
  for (const Poi& p : model.pois) box.Extend(p.at);
  return box;
}

namespace {

// Every object of the model that a base layer's source takes, in the
// model's order.
void AddBaseObjects(const OsmModel& model, MapComposer& map) {
  const auto layer = [&](int index) -> MapLayer& { return *map.Layers()[size_t(index)]; };
  for (const Area& area : model.areas) {
    const int index = LayerOf(kBaseLayers, area.kind);
    if (index < 0) continue;
    const double least = kBaseLayers[index].source.leastSquareMetres;
    for (const Polygon& polygon : area.polygons) {
      if (least > 0 && !(SquareMetres(polygon) >= least)) continue;
      map.Area(layer(index), polygon, area.name);
    }
  }
  for (const Line& line : model.lines) {
    const int index = LayerOf(kBaseLayers, line.kind);
    if (index >= 0) map.Line(layer(index), line.points, line.name);
  }
  for (const Street& street : model.streets) {
    const int index = LayerOf(kBaseLayers, street.roadClass);
    if (index < 0) continue;
    const std::string name = street.name.Display();
    for (const StreetSegment& segment : street.segments) map.Line(layer(index), segment.points, name);
  }
  for (const Place& place : model.places) {
    const int index = LayerOf(kBaseLayers, place.kind);
    if (index >= 0) map.Point(layer(index), place.at, place.name, kPlaceRank[size_t(place.kind)]);
  }
}

// lay_info.ini: the map's name, the credit, the layers, groups and tables,
// the colours and code styles, the transform and the start-up view.
std::string BaseMapIni(const BuildState& state, MapComposer& map, const MapFrame& frame) {
  AttributeDbWriter& db = map.Db();
  IniWriter ini;
  ini.Section("MAP_INFO").Key("MAP_NAME", MapTitle(state.options, "")).Key("VERSION", "1.0" + std::to_string(kMapVersion));
  ini.Section("COPYRIGHT").Key("1", kCredit[0]).Key("2", kCredit[1]).Key("3", kBuilderNotice);
  ini.Section("LAYERS").Key("NUMBER", long(map.Layers().size()));
  for (size_t i = 0; i < map.Layers().size(); ++i) ini.Key(std::to_string(i), map.Layers()[i]->Line());
  db.WriteLayersKeys(ini);
  db.WriteTableSections(ini);
  ini.Key("CITY_GROUP", kBaseCityGroup);
  ini.Section("COLORS4BITS").Key("MYCOLORS", kCustomColours);
  ini.Key("ATTR2LINE", CodeStyles(kBaseLayers, kLine));
  ini.Key("ATTR2AREA", CodeStyles(kBaseLayers, kArea));
  ini.Section("TRANSFORMCOORD").Key("METRICINFO", kBaseMetricInfo);
  ini.Key("TRANSFORM", frame.TransformText());
  const LonLatBox view = StartupView(state.model);
  ini.Key("INITIAL_CENTER", IniNumber(view.southWest.lon) + " " + IniNumber(view.northEast.lon) + " " +
                                IniNumber(-view.northEast.lat) + " " + IniNumber(-view.southWest.lat));
  ini.Section("LIMITRECTANGLE").Key("BOUNDRECT", frame.BoxText());
  return ini.Text();
}

}  // namespace

NamedFiles BuildBaseMap(BuildState& state) {
  const OsmModel& model = state.model;
  const MapFrame frame(DataBox(model), kBaseUnitsPerDegree);
  MapComposer map(frame, kBaseDatabase);
  AttributeDbWriter& db = map.Db();
  for (int table = 0; table < kBaseTableCount; ++table) map.SetNameTable(table, &db.AddPlainTable({}));
  for (int i = 0; i < kBaseLayerCount; ++i)
    map.AddLayer(kBaseLayers[i], kBaseLayers[i].name, kBaseLayers[i].file, uint16_t(kBaseFirstLayerId + i));
  AddBaseObjects(model, map);

  map.PlaceAndRecord();
  for (const SearchGroup& group : kBaseGroups) db.AddGroup(GroupLine(group));
  db.Finish();
  map.Address();

  NamedFiles files = {
      {"meta.cfg", "; " + MapName(state.options) + ": a map set built from OpenStreetMap data by the Ostrel map builder\r\n"},
      {"bbmp4bit.ics", PoiIconSet()},
      {"lay_info.ini", BaseMapIni(state, map, frame)},
  };
  map.AddLayerFiles(files);
  for (const auto& [name, bytes] : Take(db.Write(), "the base map's database")) files.push_back({name, bytes});
  state.summary.layers += int(map.Layers().size());
  state.summary.objects += map.ObjectCount();
  state.summary.names += map.NamedCount();
  state.thinnedAreas += map.ThinnedAreas();
  state.Report("base map", map.ObjectCount());
  return files;
}

}  // namespace ostrel::desktop::mapbuild
