// A device root with one map container holding the layers a test writes,
// their subfile streams, a collection over them, and an engine budget that
// goes back to what it was when the test ends.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "desktop/mapwrite/layer_writer.h"
#include "frame/base/engine_alloc.h"
#include "frame/device/device_hooks.h"
#include "mapdb/containers/data_file_stream.h"
#include "mapdb/vector/layer_file.h"
#include "mapdb/vector/map_collection.h"
#include "mapdb/vector/vector_object.h"
#include "tests/mapdb/container_fixture.h"

namespace ostrel {

class LayerFixture : public ContainerFixture {
 protected:
  LayerFixture() : budget_(GetEngineBudget().limit), layout_(GetMapLayoutFlag()) {}
  ~LayerFixture() override {
    DestroyMapCollection(collection_);
    for (auto& [name, s] : streams_) {
      SubfileStream::Destroy(s.first);
      SubfileStream::Destroy(s.second);
    }
    SetEngineBudgetLimit(budget_);
    SetMapLayoutFlag(layout_);
  }

  // Puts the layers ("name" -> files as "name.lay" and "name.clt") into
  // container 0 and makes a stream pair for each.
  void Mount(const std::vector<std::pair<std::string, mapwrite::LayerFiles>>& layers) {
    mapwrite::ContainerWriter c;
    for (const auto& [name, files] : layers) {
      c.Add(name + ".lay", files.lay);
      c.Add(name + ".clt", files.clt);
    }
    CloseMapContainers();
    ASSERT_TRUE(AttachBytes(0, c.Bytes()));
    for (const auto& [name, files] : layers) {
      if (streams_.count(name)) continue;
      streams_[name] = {SubfileStream::Create(name + ".lay"), SubfileStream::Create(name + ".clt")};
    }
  }
  void MountOne(const mapwrite::LayerFiles& files) { Mount({{"layer", files}}); }

  SubfileStream* Lay(const std::string& name = "layer") { return streams_.at(name).first; }
  SubfileStream* Clt(const std::string& name = "layer") { return streams_.at(name).second; }

  // A collection of the mounted layers, in the order given.
  MapCollection* Collect(const std::vector<std::string>& names) {
    collection_ = CreateMapCollection(uint16_t(names.size() + 2));
    for (const std::string& name : names)
      EXPECT_TRUE(collection_->AddLayer(Lay(name), Clt(name), name.c_str(), 1)) << name;
    return collection_;
  }

  // (node, slot) of every object a collection query returns, in order.
  std::vector<ObjectRef> QueryAll(const MapWindow& w, uint8_t mode) {
    std::vector<ObjectRef> out;
    if (!collection_->BeginQuery(w, mode, 0, collection_->count)) return out;
    uint16_t layer;
    while (collection_->NextLayer(&layer)) {
      ObjectRef ref;
      VectorObject* object = nullptr;
      while (collection_->NextObject(&ref, &object)) out.push_back(ref);
    }
    return out;
  }

  MapCollection* collection_ = nullptr;
  std::map<std::string, std::pair<SubfileStream*, SubfileStream*>> streams_;
  uint32_t budget_;
  uint16_t layout_;
};

inline bool operator==(const ObjectRef& a, const ObjectRef& b) {
  return a.layerId == b.layerId && a.node == b.node && a.slot == b.slot;
}

}  // namespace ostrel
