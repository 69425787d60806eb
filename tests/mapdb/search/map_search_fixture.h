// A small map set with its attribute database, opened as the map set does:
// the base map's configuration names a street layer and, through its POI
// file, a layer of valued points; its database "town" holds the POI table
// (table 0: range Springfield, categories Fuel and Food), the street table
// (table 1: a zip field and house-number ranges), the zip position and the
// marine position. Layer objects carry the addresses of their records,
// records the node and slot of their objects. Map units are degrees:
// x = 10 + X / 65536, y = -48 + Y / 65536.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <span>
#include <memory>
#include <string>
#include <vector>

#include "frame/base/engine_alloc.h"
#include "mapdb/config/mapset/name_table.h"
#include "mapdb/search/attribute_database.h"
#include "mapdb/vector/map_collection.h"
#include "mapdb/containers/data_file_stream.h"
#include "mapdb/config/map/layer_record.h"
#include "mapdb/config/mapset/map_group.h"
#include "mapdb/config/mapset/map_set_config.h"
#include "tests/mapdb/container_fixture.h"
#include "desktop/mapwrite/attribute_db_writer.h"
#include "desktop/mapwrite/layer_writer.h"
#include "desktop/mapwrite/map_set_writer.h"

namespace ostrel::testing {

class MapSearchFixture : public ContainerFixture {
 public:
  static MapUnitPoint ToMap(mapwrite::IntPoint p) { return {kOffsetX + p.x * kScale, kOffsetY + p.y * kScale}; }

 protected:
  static constexpr double kScale = 1.0 / 65536;
  static constexpr double kOffsetX = 10, kOffsetY = -48;
  static constexpr uint16_t kStreetLayer = 100, kFoodLayer = 101;

  // Street lines (layer integers); the first is MAIN ST, the second ELM ST.
  const std::vector<std::vector<mapwrite::IntPoint>> kStreets = {{{1000, 30000}, {1000, 31000}, {3000, 31000}},
                                                       {{5000, 5000}, {6000, 5000}}};
  const mapwrite::IntPoint kAral{20000, 40000}, kDiner{21000, 40500};

  MapSearchFixture() : budget_(GetEngineBudget().limit) {}
  ~MapSearchFixture() override {
    DestroyMapCollection(collection_);
    delete database_;
    for (LayerRecord& r : layers_) {
      EngineFree(r.Name);
      SubfileStream::Destroy(r.DataFile);
      SubfileStream::Destroy(r.IndexFile);
    }
    SetEngineBudgetLimit(budget_);
  }

  void Open() {
    mapwrite::AttributeDbWriter db("town");
    mapwrite::NameIndexWriter& poi = db.AddPoiTable();
    mapwrite::PlainTableWriter& streets = db.AddPlainTable({{'l', 4, 4}, {'l', 4, 4}});
    mapwrite::AddressTableWriter& zip = db.AddZipPosition(false);
    springfield_ = zip.AddAddress(62701, zip.AddName("Springfield"));
    db.AddMarinePosition().AddField("Range", 0xA400);
    db.UseZip(1, 0);
    db.UseMarine(1, 1);
    db.UseHouseNumbers(1, 1);

    // Records sort as ARAL, DINER and ELM ST, MAIN ST: their addresses are
    // known before the layers are written.
    mapwrite::LayerHeaderSpec streetHeader = Header(13, kStreetLayer);
    mapwrite::LayerWriter streetLayer(streetHeader);
    const uint32_t streetFile = uint32_t(streets.File(0));
    const int main = streetLayer.AddLine({kStreets[0], 1, mapwrite::IdTail::Long(uint8_t(streetFile), 2)});
    const int elm = streetLayer.AddLine({kStreets[1], 1, mapwrite::IdTail::Long(uint8_t(streetFile), 1)});
    mapwrite::LayerWriter foodLayer(Header(16, kFoodLayer));
    const uint32_t poiFile = uint32_t(poi.File(2)) << 24;
    const int aral = foodLayer.AddValuedPoint(kAral, 1, 1, 4, poiFile | 1);
    const int diner = foodLayer.AddValuedPoint(kDiner, 1, 2, 4, poiFile | 2);
    const mapwrite::LayerFiles streetFiles = streetLayer.Build(), foodFiles = foodLayer.Build();
    mainStreet_ = streetLayer.Place(main);
    elmStreet_ = streetLayer.Place(elm);
    aral_ = foodLayer.Place(aral);
    diner_ = foodLayer.Place(diner);

    int range = poi.AddRange(1);
    poi.AddCategory(range, 1, "Fuel");
    poi.AddCategory(range, 2, "Food");
    poi.AddName(range, 0, "ARAL", aral_.node, aral_.slot);
    poi.AddName(range, 1, "DINER", diner_.node, diner_.slot);
    streets.AddRecord("ELM\tST", int32_t(elmStreet_.node), elmStreet_.slot, 0,
                      {mapwrite::PlainTableWriter::U32(springfield_), mapwrite::PlainTableWriter::U32(mapwrite::AddressTableWriter::ShortRange(1, 1, 48))});
    streets.AddRecord("MAIN\tST", int32_t(mainStreet_.node), mainStreet_.slot, 0,
                      {mapwrite::PlainTableWriter::U32(springfield_), mapwrite::PlainTableWriter::U32(mapwrite::AddressTableWriter::ShortRange(0, 100, 98))});
    db.AddGroup("STREETS 1 0 ( 0 )", {{"_TYPES", "3 ST AVE RD"}, {"_PREFIXES", "2 N S"}, {"_ADDRESS_INFO", "1"}});
    db.Finish();

    mapwrite::MapSetWriter set;
    mapwrite::IniWriter& base = set.File("lay_info.ini");
    base.Section("LAYERS").Key("NUMBER", 1).Key("0", mapwrite::LayerLine("Streets", "streets", 1));
    db.WriteLayersKeys(base);
    base.Section("POI").Key("POI_CONFIG", "poi.ini");
    db.WriteTableSections(base);
    set.File("poi.ini").Section("LAYERS").Key("NUMBER", 1).Key("0", mapwrite::LayerLine("Food", "food", 0));
    set.Plain("streets.lay", streetFiles.lay).Plain("streets.clt", streetFiles.clt);
    set.Plain("food.lay", foodFiles.lay).Plain("food.clt", foodFiles.clt);
    for (const auto& [name, bytes] : db.Files()) set.Plain(name, bytes);
    ASSERT_TRUE(AttachBytes(0, set.Bytes(false)));

    // The steps of the map set's open that the attribute database needs.
    config_ = LoadMapSetConfig("lay_info.ini");
    const uint16_t n = config_->TotalLayerCount;
    ASSERT_EQ(n, 2);
    layers_.resize(n);
    std::memset(layers_.data(), 0, sizeof(LayerRecord) * n);
    std::vector<uint8_t> enabled(n + 1u);
    std::vector<uint16_t> order(n + 1u);
    std::vector<int32_t> cache(n + 1u);
    ASSERT_TRUE(config_->LoadLayers({layers_.data(), enabled.data(), order.data(), cache.data(), n}));
    const uint16_t ids[2] = {kStreetLayer, kFoodLayer};
    const uint8_t types[2] = {13, 16};
    for (uint16_t i = 0; i < n; ++i) {
      layers_[i].LayerId = ids[i];
      layers_[i].ObjectType = types[i];
      layers_[i].ConfiguredEnabled = layers_[i].Enabled = 1;
    }
    ASSERT_TRUE(config_->LoadSearchLayers(layers_.data(), order.data()));
    tables_ = std::vector<NameTable>(n);
    uint16_t used = 0;
    ASSERT_TRUE(config_->LoadGroups(layers_.data(), tables_, used));
    database_ = OpenAttributeDatabase(*config_, layers_.data(), std::span<NameTable>(tables_.data(), used));
    ASSERT_NE(database_, nullptr);
    collection_ = CreateMapCollection(uint16_t(n + 2));
    for (uint16_t i = 0; i < n; ++i) {
      const LayerRecord& layer = layers_[i];
      ASSERT_TRUE(collection_->AddLayer(layer.DataFile, layer.IndexFile, layer.Name, 1));
    }
    streetConfig_ = ConfigOf(1);
    poiConfig_ = ConfigOf(0);
  }

  // The name table that serves attribute table t.
  uint32_t ConfigOf(uint16_t t) const {
    for (uint32_t k = 0; k < database_->TableConfigs.size(); ++k) {
      if (database_->TableConfigs[k].TableIndex == t) return k;
    }
    ADD_FAILURE() << "no configuration of table " << t;
    return 0;
  }

  static mapwrite::LayerHeaderSpec Header(uint8_t type, uint16_t id) {
    mapwrite::LayerHeaderSpec h;
    h.typeCode = type;
    h.layerId = id;
    h.scaleX = h.scaleY = kScale;
    h.offsetX = float(kOffsetX);
    h.offsetY = float(kOffsetY);
    h.extent = {0, 0, 65536, 65536};
    h.depth = 2;
    return h;
  }

  uint32_t budget_;
  std::unique_ptr<MapSetConfig> config_;
  std::vector<LayerRecord> layers_;
  std::vector<NameTable> tables_;
  AttributeDatabase* database_ = nullptr;
  MapCollection* collection_ = nullptr;
  uint32_t springfield_ = 0;
  mapwrite::PlacedObject mainStreet_{}, elmStreet_{}, aral_{}, diner_{};
  uint32_t streetConfig_ = 0, poiConfig_ = 0;
};

}  // namespace ostrel::testing
