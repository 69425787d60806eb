// A map set for the nearest-object search: world-wide layers written with
// LayerWriter (1/4096 degree integers over -180..180 x -90..90), the
// search groups over them (each a name table of layers, in a map group)
// and one attribute table per search group. Objects are placed by
// longitude and latitude; map y is the negated latitude.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "mapdb/config/mapset/map_group.h"
#include "mapdb/config/mapset/name_table.h"
#include "mapdb/search/attribute_database.h"
#include "mapview/view/map_set.h"
#include "tests/mapdb/vector/layer_fixture.h"

namespace ostrel::testing {

inline constexpr int kGridPerDegree = 4096;

inline mapwrite::LayerHeaderSpec WorldLayerHeader(uint8_t type, uint16_t id) {
  mapwrite::LayerHeaderSpec h;
  h.typeCode = type;
  h.layerId = id;
  h.scaleX = h.scaleY = 1.0 / kGridPerDegree;
  h.offsetX = -180.0f;
  h.offsetY = -90.0f;
  h.extent = {0, 0, 360 * kGridPerDegree, 180 * kGridPerDegree};
  h.depth = 6;
  return h;
}

// Layer integers of a longitude and latitude.
inline mapwrite::IntPoint WorldPoint(double lon, double lat) {
  return {int32_t(std::lround((lon + 180.0) * kGridPerDegree)), int32_t(std::lround((-lat + 90.0) * kGridPerDegree))};
}

// The record id a point or line with IdTail::Long(1, n) carries.
inline uint32_t TailRecordId(uint32_t n) { return 0x01000000u | (n & 0xFFFFFF); }

struct SearchGroupSpec {
  uint16_t mapGroup = 0;
  std::vector<uint16_t> layers;  // collection positions
};

class NearestFixture : public LayerFixture {
 protected:
  ~NearestFixture() override {
    if (set_) set_->Collection = nullptr;  // the layer fixture owns it
    if (CurrentMapSet() == set_.get()) SetCurrentMapSet(nullptr);
  }

  // Mounts the layers ("L0", "L1", ...) and builds the set's search groups.
  void Build(const std::vector<mapwrite::LayerFiles>& layers, const std::vector<SearchGroupSpec>& groups) {
    std::vector<std::pair<std::string, mapwrite::LayerFiles>> named;
    std::vector<std::string> names;
    for (size_t i = 0; i < layers.size(); ++i) {
      names.push_back("L" + std::to_string(i));
      named.push_back({names.back(), layers[i]});
    }
    Mount(named);
    set_ = std::make_unique<MapSet>();
    set_->Collection = Collect(names);
    const auto n = uint16_t(groups.size());
    set_->NameTables.reset(new NameTable[n]);
    set_->NameTableCount = n;
    uint16_t mapGroups = 1;
    for (const SearchGroupSpec& g : groups) mapGroups = std::max<uint16_t>(mapGroups, uint16_t(g.mapGroup + 1));
    set_->Groups.reset(new MapGroup[mapGroups]);
    set_->GroupCount = mapGroups;
    for (uint16_t m = 0; m < mapGroups; ++m) set_->Groups[m].FirstNameTable = kNoLayer;
    auto tables = std::make_unique<AttributeTable[]>(n);
    for (uint16_t k = 0; k < n; ++k) {
      NameTable& t = set_->NameTables[k];
      t.TableIndex = k;
      t.MapIndex = groups[k].mapGroup;
      t.LayerIndexes = groups[k].layers;
      MapGroup& m = set_->Groups[groups[k].mapGroup];
      if (m.FirstNameTable == kNoLayer) m.FirstNameTable = k;
      m.LastNameTable = k;
    }
    set_->AttributeDb = new AttributeDatabase(std::move(tables), n);
    SetCurrentMapSet(set_.get());
  }

  AttributeTable& Table(uint16_t group) { return *set_->AttributeDb->Table(group); }

  std::unique_ptr<MapSet> set_;
};

}  // namespace ostrel::testing
