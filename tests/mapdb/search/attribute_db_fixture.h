// Builds attribute databases from AttributeDbWriter databases the way the
// map set's open does, without its configuration files: the databases'
// keys are read back from what the writer writes, the layers and name
// tables are given by the test.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "desktop/mapwrite/attribute_db_writer.h"
#include "mapdb/config/map/layer_record.h"
#include "mapdb/config/mapset/map_set_config.h"
#include "mapdb/config/mapset/name_table.h"
#include "mapdb/db/db_engine.h"
#include "mapdb/search/attribute_database.h"
#include "tests/mapdb/db_fixture.h"

namespace ostrel::testing {

class AttributeDbFixture : public ContainerFixture {
 protected:
  static constexpr size_t kTableRoom = 16;

  AttributeDbFixture() : tables_(kTableRoom) {}
  ~AttributeDbFixture() override {
    database_.reset();
    DbClose();
  }

  // Finishes a database and takes its files and keys.
  void AddDatabase(mapwrite::AttributeDbWriter& w) {
    w.Finish();
    for (const auto& [name, bytes] : w.Files()) container_.Add(name, bytes);
    if (!sources_.Names.empty()) sources_.Names += ';';
    sources_.Names += w.Name();
    sources_.Databases.push_back(InfoOf(w));
  }

  // What a map configuration with the writer's keys gives the database.
  static MapDatabaseInfo InfoOf(const mapwrite::AttributeDbWriter& w) {
    mapwrite::IniWriter ini;
    ini.Section("LAYERS");
    w.WriteLayersKeys(ini);
    w.WriteTableSections(ini);
    MapDatabaseInfo info;
    info.Name = w.Name();
    info.Flag = 1;
    for (const mapwrite::IniSection& section : ini.Sections()) {
      for (const auto& [key, value] : section.keys) {
        if (key == "POI_INDEX") info.PoiIndex = int16_t(std::stoi(value));
        if (key == "HELP_INDEX") info.HelpIndex = int16_t(std::stoi(value));
        if (key == "ZIP_TABLE") info.Tables[0].Parse(value);
        if (key == "MARINE_TABLE") info.Tables[1].Parse(value);
        if (key == "EXTENDED_ADDR_INFO") info.Tables[2].Parse(value);
        if (key == "INFO") info.SimpleAddresses.Parse(value);
      }
    }
    return info;
  }

  // A layer of the set's layer table with its table (local to its
  // database, 65535 none).
  LayerRecord& AddLayer(uint16_t id, uint16_t table, uint16_t database, uint8_t type = 13) {
    LayerRecord layer;
    std::memset(&layer, 0, sizeof layer);
    layer.LayerId = id;
    layer.TableIndex = table;
    layer.DatabaseIndex = database;
    layer.ObjectType = type;
    layer.ConfiguredEnabled = layer.Enabled = 1;
    layers_.push_back(layer);
    return layers_.back();
  }

  // A name table over layers (indexes into the layer table) with its
  // category pairs (position of the layer, category).
  NameTable& AddNameTable(uint16_t table, uint16_t database, std::vector<uint16_t> layerIndexes,
                          std::vector<CategoryPair> categories = {}) {
    NameTable& t = tables_.at(tableCount_++);
    t.Name = "T" + std::to_string(tableCount_);
    t.TableIndex = table;
    t.DatabaseIndex = database;
    t.LayerIndexes = layerIndexes;
    for (uint16_t i : layerIndexes) t.LayerIds.push_back(layers_.at(i).LayerId);
    t.Categories = std::move(categories);
    return t;
  }

  bool Build() {
    EXPECT_TRUE(AttachBytes(0, container_.Bytes()));
    sources_.Layers = layers_.data();
    sources_.LayerCount = uint16_t(layers_.size());
    sources_.NameTables = tables_;
    sources_.NameTableCount = tableCount_;
    database_ = std::make_unique<AttributeDatabase>(sources_);
    return database_->IsReady();
  }

  AttributeTable& Table(uint32_t t) {
    AttributeTable* table = database_->Table(t);
    EXPECT_NE(table, nullptr) << t;
    return *table;
  }

  mapwrite::ContainerWriter container_;
  AttributeDatabaseSources sources_;
  std::vector<LayerRecord> layers_;
  std::vector<NameTable> tables_;
  uint16_t tableCount_ = 0;
  std::unique_ptr<AttributeDatabase> database_;
};

}  // namespace ostrel::testing
