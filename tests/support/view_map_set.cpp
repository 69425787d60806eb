/*
 * Composes map sets from ini files that describe a base map and its detail maps, and a layer file
 * pair for each layer they list. Both set builders write the base configuration first, let
 * AddFixtureLayers add the LAYERS sections and layer files, and name the detail maps last through
 * AddMaps. Bounds in the ini files are in map units, while objects inside layers are integers that
 * the layer header scales and shifts.
 */
#include "tests/support/view_map_set.h"

#include <vector>

namespace ostrel::testing {
namespace {

// Layer integers of 1/1024 map unit from the extent's lower corner.
constexpr double kUnit = 1.0 / 1024;
constexpr float kOriginX = 8.0f, kOriginY = -48.0f;
// 4096 / 1024 = 4 units each way, so the extent covers x 8..12 and y -48..-44, the same as the
// base map's BOUNDRECT.
constexpr mapwrite::IntBox kExtent{0, 0, 4096, 4096};

}  // namespace

mapwrite::LayerHeaderSpec FixtureLayerHeader(uint8_t type, uint16_t id) {
  mapwrite::LayerHeaderSpec header;
  header.typeCode = type;
  header.layerId = id;
  header.scaleX = header.scaleY = kUnit;
  header.offsetX = kOriginX;
  header.offsetY = kOriginY;
  header.extent = kExtent;
  return header;
}

mapwrite::LayerFiles FixtureLayerFiles(uint8_t type, uint16_t id) {
  mapwrite::LayerWriter writer(FixtureLayerHeader(type, id));
  // The objects all reach into x 9..10, y -47..-46, the base map's initial view and the detail
  // map's box: the point at 1500 lies at 8 + 1500 / 1024 = 9.46 and -48 + 1.46 = -46.54. Types
  // without a case of their own, 13 among them, get a line.
  switch (type) {
    case 11:
      writer.AddPoint({1500, 1500}, 1, 2, mapwrite::IdTail::Short(1, 1));
      break;
    case 12: {
      mapwrite::AreaSpec area;
      area.rings.push_back(mapwrite::RingSpec{{{1000, 1000}, {2000, 1000}, {2000, 2000}, {1000, 2000}}});
      area.code = 3;
      writer.AddArea(area);
      break;
    }
    case 15:
      writer.AddBoxedPoint({1200, 1200, 1300, 1250}, 0, 1, 2, 3);
      break;
    case 16:
      writer.AddValuedPoint({1700, 1800}, 4, 5, 2, 6);
      break;
    default: {
      mapwrite::LineSpec line;
      line.points = {{1000, 1000}, {3000, 2500}, {3500, 3900}};
      line.code = 7;
      writer.AddLine(line);
    }
  }
  return writer.Build();
}

void AddFixtureLayers(mapwrite::MapSetWriter& set, const std::string& file, const std::vector<FixtureLayer>& layers,
                      const std::vector<mapwrite::LayerFiles>& given) {
  mapwrite::IniWriter& ini = set.File(file);
  ini.Section("LAYERS").Key("NUMBER", long(layers.size()));
  for (size_t i = 0; i < layers.size(); ++i) {
    ini.Key(std::to_string(i), FixtureLayerLine(layers[i]));
    // Given files match layers by index: with one given for four layers, layer 0 uses it and 1 to
    // 3 get generated objects.
    mapwrite::LayerFiles files = i < given.size() ? given[i] : FixtureLayerFiles(layers[i].type, layers[i].id);
    set.Plain(layers[i].file + ".lay", files.lay);
    set.Plain(layers[i].file + ".clt", files.clt);
  }
}

std::vector<FixtureLayer> ViewBaseLayers() {
  return {
      {"Roads", "roads", 13, 10, 0, {1, 17, 3, 12, 4, 9}},
      {"Areas", "areas", 12, 11, 0, {2, 16, 2, 16, 1, 17}},
      {"Towns", "towns", 15, 12, 1, {1, 17, 1, 17, 1, 17}},
      {"Pois", "pois", 16, 13, 2, {1, 14, 1, 14, 1, 14}},
  };
}

std::vector<FixtureLayer> ViewDetailLayers() {
  return {
      {"Streets", "dstreets", 13, 20, 0, {1, 9, 1, 8, 1, 7}},
      {"Houses", "dhouses", 12, 21, 0, {1, 6, 1, 6, 1, 6}},
  };
}

namespace {

// The base map's configuration without its layers.
void AddBaseMap(mapwrite::MapSetWriter& set) {
  mapwrite::IniWriter& base = set.File("lay_info.ini");
  base.Section("MAP_INFO").Key("MAP_NAME", "Testland").Key("VERSION", "1.05");
  base.Section("COPYRIGHT").Key("1", "(c) Ostrel test maps");
  base.Section("TRANSFORMCOORD").Key("METRICINFO", "1000000");
  // TRANSFORM ties image (0, 0) to map (8, -48) and (383, 383) to (12, -44).
  base.Key("TRANSFORM", "2 0 0 8 -48 383 383 12 -44").Key("INITIAL_CENTER", "9 10 -47 -46");
  base.Section("LIMITRECTANGLE").Key("BOUNDRECT", "8 12 -48 -44");
}

}  // namespace

mapwrite::MapSetWriter ViewMapSet(const std::vector<FixtureLayer>& baseLayers, const std::vector<FixtureLayer>& detailLayers,
                        const std::vector<mapwrite::LayerFiles>& baseFiles, const std::vector<mapwrite::LayerFiles>& detailFiles) {
  mapwrite::MapSetWriter set;
  AddBaseMap(set);
  AddFixtureLayers(set, "lay_info.ini", baseLayers, baseFiles);
  mapwrite::IniWriter& detail = set.File("detail.ini");
  detail.Section("MAP_INFO").Key("MAP_ID", "DET1").Key("VERSION", "2.5").Key("IS_ADD", 0);
  detail.Key("START_SCALE", "50000").Key("BND_BOX", "9 10 -47 -46");
  // A count of 5, then that many x y pairs; the vertex at (9.5, -45.5) lies outside BND_BOX.
  detail.Key("REGION", "5 9 -47 10 -47 10 -46 9.5 -45.5 9 -46");
  detail.Section("COPYRIGHT").Key("1", "Detail survey");
  detail.Section("LIMITRECTANGLE").Key("BOUNDRECT", "9 10 -47 -46");
  AddFixtureLayers(set, "detail.ini", detailLayers, detailFiles);
  set.AddMaps("1 detail.ini");
  return set;
}

mapwrite::MapSetWriter LargeViewMapSet(int maps, int layersPerMap) {
  mapwrite::MapSetWriter set;
  AddBaseMap(set);
  // The list starts with the number of detail maps, the base not counted: 3 maps give "2 map1.ini
  // map2.ini".
  std::string addMaps = std::to_string(maps - 1);
  constexpr uint8_t kTypes[4] = {13, 12, 11, 16};
  for (int m = 0; m < maps; ++m) {
    const std::string file = m == 0 ? "lay_info.ini" : "map" + std::to_string(m) + ".ini";
    if (m > 0) {
      addMaps += " " + file;
      set.File(file).Section("MAP_INFO").Key("START_SCALE", "50000").Key("BND_BOX", "9 10 -47 -46");
      // No Section call here, so the key relies on MAP_INFO still being the open section.
      set.File(file).Key("REGION", "4 9 -47 10 -47 10 -46 9 -46");
    }
    std::vector<FixtureLayer> layers;
    for (int i = 0; i < layersPerMap; ++i) {
      const std::string id = "m" + std::to_string(m) + "l" + std::to_string(i);
      // Ids stay distinct between maps of up to 1000 layers, as map 2, layer 3 gets 2004; 16 bits
      // hold them for up to 65 such maps.
      FixtureLayer layer{"Layer_" + id, id, kTypes[i % 4], uint16_t(1000 * m + i + 1), i % 8};
      // Cycles through 5..16 as i grows.
      layer.levels[1] = uint8_t(5 + i % 12);
      layers.push_back(layer);
    }
    AddFixtureLayers(set, file, layers);
  }
  set.AddMaps(addMaps);
  return set;
}

}  // namespace ostrel::testing
