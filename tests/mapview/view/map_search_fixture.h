// The map set and attribute database of the map database's search fixture
// (tests/mapdb/search/map_search_fixture.h) made the map view's current map
// set, as an opened set holds them.
#pragma once
#include <gtest/gtest.h>

#include "mapdb/config/mapset/map_group.h"
#include "mapdb/config/mapset/name_table.h"
#include "mapview/view/map_set.h"
#include "tests/mapdb/search/map_search_fixture.h"

namespace ostrel::testing {

class MapSetSearchFixture : public MapSearchFixture {
 protected:
  // Opens the fixture and makes its layers and tables the current map set
  // (one map group); the set borrows them (see ReleaseSet).
  void OpenAsCurrentSet(MapSet& set) {
    Open();
    set.OpenStatus = 1;
    set.Collection = collection_;
    set.AttributeDb = database_;
    set.NameTables.reset(new NameTable[tables_.size()]);
    set.NameTableCount = uint16_t(tables_.size());
    for (size_t k = 0; k < tables_.size(); ++k) {
      set.NameTables[k].TableIndex = tables_[k].TableIndex;
      set.NameTables[k].MapIndex = 0;
      set.NameTables[k].LayerIndexes = tables_[k].LayerIndexes;
    }
    set.Groups.reset(new MapGroup[1]);
    set.GroupCount = 1;
    SetCurrentMapSet(&set);
  }
  // Gives back what the set borrowed, before it is destroyed.
  static void ReleaseSet(MapSet& set) {
    if (CurrentMapSet() == &set) SetCurrentMapSet(nullptr);
    set.Collection = nullptr;
    set.AttributeDb = nullptr;
  }
};

}  // namespace ostrel::testing
