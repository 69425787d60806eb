// One map being written: its layers made from their rows of the plan
// (map_set_plan.h), the objects put on them with their names' records in
// the map's plain tables, and, once the tables are finished, every named
// object's record address and the layers' files. Also the containers and
// the POI icons the maps share.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "desktop/mapbuild/map_frame.h"
#include "desktop/mapbuild/map_set_plan.h"
#include "desktop/mapwrite/attribute_db_writer.h"
#include "desktop/mapwrite/planned_layer.h"

namespace ostrel::desktop::mapbuild {

using mapwrite::AttributeDbWriter;
using mapwrite::PlacedObject;
using mapwrite::PlainTableWriter;
using mapwrite::PlannedLayer;

// A map's files by name, in the order they are written.
using NamedFiles = std::vector<std::pair<std::string, std::string>>;

struct MapLayer {
  const LayerRow* row = nullptr;
  std::string name, file;  // the row's, made the map's own
  std::unique_ptr<PlannedLayer> plan;
  std::vector<PlacedObject> placed;
  std::vector<uint32_t> addresses;
  size_t written = 0;  // the objects of its files, once written (its plan let go)

  std::string Line() const { return LayersLine(*row, name, file); }
};

class MapComposer {
 public:
  MapComposer(const MapFrame& frame, const std::string& dbName) : frame_(frame), db_(dbName) {}

  AttributeDbWriter& Db() { return db_; }
  // The plain table of the map's table number (null: none, or not a plain
  // table); the tables are added to the database in their numbers' order.
  void SetNameTable(int table, PlainTableWriter* writer);

  // A layer of the row, under the map's name and file word for it.
  MapLayer& AddLayer(const LayerRow& row, const std::string& name, const std::string& file, uint16_t id);
  const std::vector<std::unique_ptr<MapLayer>>& Layers() const { return layers_; }

  // Objects of the layer with the row's code; a name is recorded in the
  // row's table when the row keeps names and the name is not empty (a
  // point's always when the row keeps names). A line goes in pieces of at
  // most kLinePieceMost points, a named one of kNamedLinePieceStep + 1
  // (map_set_plan.h); its objects.
  std::vector<int> Line(MapLayer& layer, const std::vector<LonLat>& points, const std::string& name,
                        std::vector<std::string> values = {});
  void Area(MapLayer& layer, const Polygon& polygon, const std::string& name);
  // A point with a code of its own (a place's rank).
  void Point(MapLayer& layer, LonLat at, const std::string& name, uint8_t code);

  // Places every layer's objects and adds the plain tables' records.
  void PlaceAndRecord();
  // After the database is finished: every named object's record address
  // (once; the named objects are let go).
  void Address();
  // The layers' files, named by their file words; each layer lets its
  // objects go once its files are made.
  void AddLayerFiles(NamedFiles& files);

  size_t NamedCount() const { return namedCount_; }
  // Areas drawn with every second corner (or fewer) to fit their records.
  uint64_t ThinnedAreas() const { return thinnedAreas_; }
  uint64_t ObjectCount() const;

 private:
  // A named object and its main record in a plain table (added when the
  // object is, its name and values kept by the table; its object's place
  // set once the layers are placed).
  struct NamedObject {
    MapLayer* layer;
    int object;
    PlainTableWriter* table;
    int record;  // its order in the table
    uint16_t category;
  };
  using RecordKey = std::tuple<uint16_t, uint32_t, uint32_t>;  // category, node, slot
  static void FindRecords(const PlainTableWriter& table, std::vector<std::pair<RecordKey, size_t>>& objects,
                          std::vector<uint32_t>& records);
  PlainTableWriter* NamesOf(const MapLayer& layer, const std::string& name, bool evenEmpty) const;
  void Named(MapLayer& layer, int object, PlainTableWriter* table, const std::string& name,
             std::vector<std::string> values);

  MapFrame frame_;
  AttributeDbWriter db_;
  std::vector<PlainTableWriter*> tables_;
  std::vector<std::unique_ptr<MapLayer>> layers_;
  std::vector<NamedObject> named_;
  size_t namedCount_ = 0;
  uint64_t thinnedAreas_ = 0;
};

// The container of the files, or the refusal naming what it holds; the
// files' bytes are let go as they go in.
std::string Container(NamedFiles&& files, const std::string& what);

// The icons of the POI kinds: a 16 x 16 badge of the kind's colour with a
// white mark of its own (bars, a square, a ring ...).
std::string PoiIconSet();

}  // namespace ostrel::desktop::mapbuild
