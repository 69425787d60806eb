// Whole map sets for the map view's tests: the configuration (MapSetWriter)
// together with a layer file pair (LayerWriter) for every layer it names,
// in one container. Every layer holds one object of its type in the map
// set's extent, 8..12 east and 44..48 south (map y -48..-44).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "desktop/mapwrite/layer_writer.h"
#include "desktop/mapwrite/map_set_writer.h"

namespace ostrel::testing {

// A layer of the fixture sets, and its LAYERS line.
using FixtureLayer = mapwrite::MapSetLayer;
inline std::string FixtureLayerLine(const FixtureLayer& layer) { return mapwrite::MapSetLayerLine(layer); }

// The header of the fixture layers: layer integers of 1/1024 map unit from
// the extent's lower corner (8, -48), extent 0..4096 both ways.
mapwrite::LayerHeaderSpec FixtureLayerHeader(uint8_t type, uint16_t id);
// The files of a layer: one object of its type.
mapwrite::LayerFiles FixtureLayerFiles(uint8_t type, uint16_t id);
// The file's LAYERS section (NUMBER and one line per layer; the section
// must not exist yet) and every layer's ".lay" and ".clt" subfiles: the
// given files, or one object of the layer's type where none are given.
void AddFixtureLayers(mapwrite::MapSetWriter& set, const std::string& file, const std::vector<FixtureLayer>& layers,
                      const std::vector<mapwrite::LayerFiles>& files = {});

// The layers of ViewMapSet: the base map's roads (line), areas, towns
// (text) and POIs (styled points); the detail map's streets and houses.
std::vector<FixtureLayer> ViewBaseLayers();
std::vector<FixtureLayer> ViewDetailLayers();

// A base map ("Testland" 1.05) over the whole extent with the transform
// (image 0..383 on 8..12 x -48..-44), METRICINFO 1000000, an initial view
// of 9..10 x -47..-46 and LIMITRECTANGLE; one detail map ("DET1" 2.5, not
// IS_ADD) with START_SCALE 50000, BND_BOX 9 10 -47 -46 and a REGION.
// The layers' files are the given ones, where given.
mapwrite::MapSetWriter ViewMapSet(const std::vector<FixtureLayer>& base = ViewBaseLayers(),
                        const std::vector<FixtureLayer>& detail = ViewDetailLayers(),
                        const std::vector<mapwrite::LayerFiles>& baseFiles = {},
                        const std::vector<mapwrite::LayerFiles>& detailFiles = {});

// maps maps (the base and maps - 1 detail maps with regions) of
// layersPerMap layers each, of the four object types in turn.
mapwrite::MapSetWriter LargeViewMapSet(int maps, int layersPerMap);

}  // namespace ostrel::testing
