// A device root with a map container of a fixture map set (tests/support
// view_map_set) attached, and a map set to open from it. The set is made
// current while the test runs; the settings start at the factory values.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "frame/base/engine_alloc.h"
#include "mapdb/config/map/layer_record.h"
#include "mapdb/config/mapset/map_group.h"
#include "mapdb/vector/map_collection.h"
#include "mapview/view/map_set.h"
#include "mapdb/config/map/zoom_limits.h"
#include "mapview/screen/map_update.h"
#include "tests/mapdb/container_fixture.h"
#include "tests/support/view_map_set.h"

namespace ostrel {

class MapSetFixture : public ContainerFixture {
 protected:
  // The set a test opens is not the start-up set (whose update cycle the map
  // screens run) unless the test starts the map engine itself.
  MapSetFixture() {
    ResetZoomLimitTable();
    ResetSecondZoomLimitTable();
    CloseStartupMapSet();
  }
  ~MapSetFixture() override {
    if (CurrentMapSet() == set_.get()) SetCurrentMapSet(nullptr);
    set_.reset();
    CloseStartupMapSet();
  }

  void Mount(const mapwrite::MapSetWriter& writer, bool binary = false) {
    CloseMapContainers();
    ASSERT_TRUE(AttachBytes(0, writer.Bytes(binary)));
  }
  // A new current set opened from the mounted container.
  int16_t OpenSet() {
    if (CurrentMapSet() == set_.get()) SetCurrentMapSet(nullptr);
    set_.reset();
    set_ = std::make_unique<MapSet>();
    SetCurrentMapSet(set_.get());
    return set_->Open("lay_info.ini");
  }
  // Mounts the standard view set and opens it.
  void OpenViewSet() {
    Mount(testing::ViewMapSet());
    ASSERT_EQ(OpenSet(), 1);
  }
  MapSet& Set() { return *set_; }
  LayerRecord& Layer(uint16_t i) { return set_->Layers[i]; }
  uint16_t CollectionEnabled(uint16_t i) { return set_->Collection->entries[i].enabled; }

  std::unique_ptr<MapSet> set_;
};

}  // namespace ostrel
