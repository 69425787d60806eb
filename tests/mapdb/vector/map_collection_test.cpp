// The map collection: adding layers, draw positions and enabled layers,
// the selection modes, object pooling, failed layers, the recently-used
// ring and the purge the budgeted allocator runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "frame/window/main_window.h"
#include "mapdb/vector/block_cache.h"
#include "mapdb/vector/object_types.h"
#include "tests/mapdb/vector/layer_fixture.h"

namespace ostrel::map_collection_test {
namespace {

using mapwrite::IdTail;
using mapwrite::IntPoint;
using mapwrite::LayerFiles;
using mapwrite::LayerHeaderSpec;
using mapwrite::LayerWriter;
using mapwrite::LineSpec;

LayerHeaderSpec Header(uint8_t type, uint16_t id, uint16_t depth = 3) {
  LayerHeaderSpec h;
  h.typeCode = type;
  h.layerId = id;
  h.extent = {0, 0, 1024, 1024};
  h.depth = depth;
  return h;
}

LineSpec Line(std::vector<IntPoint> points, uint16_t id = 0) {
  LineSpec s;
  s.points = std::move(points);
  s.tail = IdTail::Short(1, id);
  return s;
}

mapwrite::RingSpec Ring(std::vector<IntPoint> vertices) {
  mapwrite::RingSpec r;
  r.vertices = std::move(vertices);
  return r;
}

LayerFiles Points(uint16_t id, std::vector<IntPoint> at) {
  LayerWriter w(Header(kObjectPoint, id));
  for (IntPoint p : at) w.AddPoint(p, 1, 1, IdTail::Short(1, uint16_t(p.x)));
  return w.Build();
}

class CollectionTest : public LayerFixture {
 protected:
  // The record identifiers' low parts of what a collection query returns.
  std::vector<int> Ids(const MapWindow& w, uint8_t mode) {
    std::vector<int> ids;
    if (!collection_->BeginQuery(w, mode, 0, collection_->count)) return ids;
    uint16_t layer;
    while (collection_->NextLayer(&layer)) {
      ObjectRef ref;
      VectorObject* o = nullptr;
      while (collection_->NextObject(&ref, &o)) ids.push_back(o->recordId & 0xFFFF);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
  }
};

TEST_F(CollectionTest, AnEmptyCollectionIsReadyButAnswersNoQuery) {
  collection_ = CreateMapCollection(4);
  EXPECT_TRUE(collection_->IsReady());
  EXPECT_FALSE(collection_->BeginQuery({0, 1, 0, 1}, 0, 0, 1));
  EXPECT_EQ(collection_->GetLayer(0), nullptr);
}

TEST_F(CollectionTest, NamesAndLayerIdsAreUnique) {
  Mount({{"a", Points(1, {{10, 10}})}, {"b", Points(1, {{20, 20}})}, {"c", Points(2, {{30, 30}})}});
  collection_ = CreateMapCollection(5);
  ASSERT_TRUE(collection_->AddLayer(Lay("a"), Clt("a"), "Roads", 1));
  EXPECT_FALSE(collection_->AddLayer(Lay("b"), Clt("b"), "Rivers", 1));  // same layer id
  EXPECT_FALSE(collection_->AddLayer(Lay("c"), Clt("c"), "ROADS", 1));   // same name
  EXPECT_EQ(collection_->count, 1);
  ASSERT_TRUE(collection_->AddLayer(Lay("c"), Clt("c"), "Rivers", 1));
  EXPECT_EQ(collection_->FindLayerById(2), collection_->GetLayer(1));
  EXPECT_EQ(collection_->drawOrder[1], 1);
}

TEST_F(CollectionTest, AnUnreadableLayerIsRefused) {
  LayerFiles bad = Points(1, {{10, 10}});
  bad.lay[0] = 'X';
  Mount({{"bad", bad}});
  collection_ = CreateMapCollection(2);
  EXPECT_FALSE(collection_->AddLayer(Lay("bad"), Clt("bad"), "bad", 1));
  EXPECT_EQ(collection_->count, 0);
}

TEST_F(CollectionTest, QueriesStartAtTheFirstEnabledPosition) {
  std::vector<std::pair<std::string, LayerFiles>> layers;
  for (uint16_t i = 0; i < 5; ++i)
    layers.push_back({"l" + std::to_string(i), Points(uint16_t(i + 1), {{int32_t(100 + i), 100}})});
  Mount(layers);
  Collect({"l0", "l1", "l2", "l3", "l4"});
  for (uint16_t i = 0; i < 5; ++i) collection_->SetLayerEnabled(i, i == 4 || i == 0);
  ASSERT_TRUE(collection_->BeginQuery({0, 1024, 0, 1024}, 0, 2, 3));
  EXPECT_EQ(collection_->position, 4);
  uint16_t layer = 0;
  ASSERT_TRUE(collection_->NextLayer(&layer));
  EXPECT_EQ(layer, 4);
  ObjectRef ref;
  ASSERT_TRUE(collection_->NextObject(&ref, nullptr));
  EXPECT_EQ(ref.layerId, 5u);
  EXPECT_FALSE(collection_->NextObject(&ref, nullptr));
  EXPECT_FALSE(collection_->NextLayer(&layer));
  EXPECT_FALSE(collection_->IsQueryActive());
  // A draw order of layers 4, 3, 2, 1, 0 with every layer enabled.
  const uint16_t reverse[] = {4, 3, 2, 1, 0};
  collection_->SetDrawOrder(reverse);
  for (uint16_t i = 0; i < 5; ++i) collection_->SetLayerEnabled(i, 1);
  ASSERT_TRUE(collection_->BeginQuery({0, 1024, 0, 1024}, 0, 0, 5));
  std::vector<uint16_t> order;
  while (collection_->NextLayer(&layer)) order.push_back(layer);
  EXPECT_EQ(order, (std::vector<uint16_t>{4, 3, 2, 1, 0}));
}

TEST_F(CollectionTest, AWindowMissingALayerStillReportsIt) {
  Mount({{"a", Points(1, {{10, 10}})}});
  Collect({"a"});
  ASSERT_TRUE(collection_->BeginQuery({2000, 3000, 2000, 3000}, 0, 0, 1));
  uint16_t layer;
  ASSERT_TRUE(collection_->NextLayer(&layer));
  ObjectRef ref;
  EXPECT_FALSE(collection_->NextObject(&ref, nullptr));
  collection_->EndLayerQuery();
  EXPECT_FALSE(collection_->IsQueryActive());
}

// Lines against the window 400..600: inside, crossing, near (its box meets
// the window, the line does not) and far.
TEST_F(CollectionTest, SelectionModes) {
  LayerWriter lines(Header(kObjectLine, 1));
  lines.AddLine(Line({{450, 450}, {550, 550}}, 1));  // inside
  lines.AddLine(Line({{300, 500}, {700, 510}}, 2));  // crossing
  lines.AddLine(Line({{350, 590}, {450, 700}}, 3));  // near: its box meets the window, the line passes it
  lines.AddLine(Line({{800, 800}, {900, 900}}, 4));  // far
  LayerWriter areas(Header(kObjectArea, 2));
  mapwrite::AreaSpec holds;  // holds the window's centre
  holds.rings.push_back(Ring({{480, 480}, {700, 480}, {700, 700}, {480, 700}}));
  holds.tail = IdTail::Short(1, 11);
  mapwrite::AreaSpec beside;  // meets the window without its centre
  beside.rings.push_back(Ring({{300, 300}, {420, 300}, {420, 420}, {300, 420}}));
  beside.tail = IdTail::Short(1, 12);
  areas.AddArea(holds);
  areas.AddArea(beside);
  Mount({{"lines", lines.Build()}, {"areas", areas.Build()}});
  Collect({"lines", "areas"});
  const MapWindow w{400, 600, 400, 600};
  EXPECT_EQ(Ids(w, kSelectIntersecting), (std::vector<int>{1, 2, 11, 12}));
  EXPECT_EQ(Ids(w, kSelectInside), (std::vector<int>{1}));
  EXPECT_EQ(Ids(w, kSelectCrossing), (std::vector<int>{2, 11, 12}));
  EXPECT_EQ(Ids(w, kSelectByBox), (std::vector<int>{1, 2, 3, 11, 12}));
  EXPECT_EQ(Ids(w, kSelectByCell), (std::vector<int>{1, 2, 11}));
  EXPECT_EQ(Ids(w, 5), (std::vector<int>{}));
}

TEST_F(CollectionTest, ALayerHoldingThePooledObjectLeavesAnotherAPrivateOne) {
  Mount({{"a", Points(1, {{10, 10}})}, {"b", Points(2, {{20, 20}, {30, 30}})}});
  Collect({"a", "b"});
  MapLayer* a = collection_->GetLayer(0);
  LayerWriter w(Header(kObjectPoint, 1));
  int i = w.AddPoint({10, 10}, 1, 1, IdTail::Short(1, 10));
  w.Build();
  VectorObject* held = a->LoadObject({1, w.Place(i).node, w.Place(i).slot}, nullptr);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(a->privateObject, 0);
  MapLayer* b = collection_->GetLayer(1);
  ASSERT_TRUE(b->SetQueryWindow({0, 1024, 0, 1024}, 0));
  VectorObject* o = nullptr;
  int n = 0;
  while (b->NextObject(nullptr, nullptr, &o)) {
    EXPECT_NE(o, held);
    ++n;
  }
  EXPECT_EQ(n, 2);
  EXPECT_EQ(b->object, nullptr);  // the private object went with the query
  EXPECT_EQ(held->state, kObjectDecoded);
  EXPECT_EQ(held->recordId & 0xFFFF, 10);
}

TEST_F(CollectionTest, UserInterruptIsAnyKeyButEnter) {
  SetLastKeyCode(-1);
  EXPECT_FALSE(CheckUserInterrupt());
  SetLastKeyCode(13);
  EXPECT_FALSE(CheckUserInterrupt());
  SetLastKeyCode(27);
  EXPECT_TRUE(CheckUserInterrupt());
  EXPECT_TRUE(CheckUserInterrupt());  // the word is not cleared
  SetLastKeyCode(-1);
}

// One damaged record fails its layer only: the other layers, of the same
// type and through the same pooled object, keep answering queries.
TEST_F(CollectionTest, ADamagedRecordFailsOnlyItsLayer) {
  LayerWriter bad(Header(kObjectLine, 1));
  bad.AddRaw({100, 100, 110, 110}, std::string("\x01\x02\x03", 3));  // a line needs four payload bytes
  LayerWriter good(Header(kObjectLine, 2));
  good.AddLine(Line({{100, 100}, {120, 130}}, 7));
  good.AddLine(Line({{500, 500}, {520, 530}}, 8));
  Mount({{"bad", bad.Build()}, {"good", good.Build()}});
  Collect({"bad", "good"});
  EXPECT_EQ(Ids({0, 1024, 0, 1024}, 0), (std::vector<int>{7, 8}));
  EXPECT_EQ(collection_->GetLayer(0)->failed, 1);
  EXPECT_FALSE(collection_->IsReady());
  EXPECT_EQ(Ids({0, 1024, 0, 1024}, 0), (std::vector<int>{7, 8}));
  EXPECT_EQ(Ids({0, 300, 0, 300}, kSelectByBox), (std::vector<int>{7}));
}

// The ring orders the layers by use; the purge trims the least recently
// used first, then closes them, then trims the most recent one.
TEST_F(CollectionTest, PurgeFollowsTheRecentlyUsedRing) {
  std::vector<std::pair<std::string, LayerFiles>> layers;
  for (uint16_t l = 0; l < 3; ++l) {
    std::vector<IntPoint> at;
    for (int32_t i = 0; i < 8; ++i) at.push_back({64 + 128 * i, 64});
    layers.push_back({"l" + std::to_string(l), Points(uint16_t(l + 1), at)});
  }
  Mount(layers);
  Collect({"l0", "l1", "l2"});
  auto touch = [&](uint16_t l) {
    for (int i = 0; i < 8; ++i) {
      collection_->GetLayer(l)->FetchRecord(collection_->GetLayer(l)->file->header.firstNode + uint32_t(i), 1);
    }
    MapLayer* layer = collection_->GetLayer(l);
    ASSERT_TRUE(layer->SetQueryWindow({0, 1024, 0, 1024}, kSelectByBox));
    while (layer->NextObject(nullptr, nullptr, nullptr)) {
    }
  };
  touch(1);
  touch(0);
  touch(2);  // ring: 1 (least recent), 0, 2 (most recent)
  EXPECT_EQ(collection_->ringHead, 2);
  EXPECT_EQ(collection_->ring[2].next, 1);
  EXPECT_EQ(collection_->ring[1].next, 0);
  auto blocks = [&](uint16_t l) {
    return collection_->GetLayer(l)->file->cache ? collection_->GetLayer(l)->file->cache->count : -1;
  };
  ASSERT_EQ(blocks(0), 8);
  collection_->PurgeCaches(1);
  EXPECT_EQ(blocks(1), 7);
  EXPECT_EQ(blocks(0), 8);
  EXPECT_EQ(blocks(2), 8);
  collection_->PurgeCaches(1u << 30);
  EXPECT_EQ(blocks(1), -1);  // closed
  EXPECT_EQ(blocks(0), -1);
  EXPECT_EQ(blocks(2), 1);
  // Closed layers open again on their next use.
  EXPECT_EQ(Ids({0, 1024, 0, 1024}, 0).size(), 24u);
}

// A purge closes an idle layer's files but leaves it the object it holds.
TEST_F(CollectionTest, PurgeLeavesAHeldObjectAlone) {
  Mount({{"a", Points(1, {{10, 10}})}, {"b", Points(2, {{20, 20}})}});
  Collect({"a", "b"});
  MapLayer* a = collection_->GetLayer(0);
  VectorObject* held = a->LoadObject({1, a->file->header.firstNode, 1}, nullptr);
  ASSERT_NE(held, nullptr);
  collection_->GetLayer(1)->FetchRecord(collection_->GetLayer(1)->file->header.firstNode, 1);  // b is the most recent
  collection_->PurgeCaches(1u << 30);
  EXPECT_EQ(a->file->store, nullptr);
  EXPECT_EQ(a->object, held);
  EXPECT_EQ(held->state, kObjectDecoded);
  EXPECT_TRUE(held->WindowTest({0, 100, 0, 100}, nullptr));
}

// A dense set of layers queried under a budget so small that purges run
// inside the queries returns exactly what an unlimited run returns.
TEST_F(CollectionTest, QueriesUnderASmallBudgetReturnTheSameObjects) {
  std::mt19937 random(3);
  std::vector<std::pair<std::string, LayerFiles>> layers;
  for (uint16_t l = 0; l < 4; ++l) {
    LayerWriter w(Header(l % 2 ? kObjectLine : kObjectArea, uint16_t(l + 1), 4));
    for (int i = 0; i < 300; ++i) {
      int32_t x = int32_t(random() % 980), y = int32_t(random() % 980);
      if (l % 2) {
        w.AddLine(
            Line({{x, y}, {x + int32_t(random() % 40), y + 5}, {x + 3, y + int32_t(random() % 40)}}, uint16_t(i)));
      } else {
        mapwrite::AreaSpec a;
        a.rings.push_back(Ring({{x, y}, {x + 30, y}, {x + 15, y + 30}}));
        a.tail = IdTail::Short(1, uint16_t(i));
        w.AddArea(a);
      }
    }
    layers.push_back({"l" + std::to_string(l), w.Build()});
  }
  Mount(layers);
  Collect({"l0", "l1", "l2", "l3"});
  for (uint16_t l = 0; l < 4; ++l) collection_->GetLayer(l)->SetCacheLimit(40);
  const MapWindow windows[] = {{0, 1024, 0, 1024}, {100, 300, 600, 900}, {500, 510, 0, 1024}, {0, 1024, 0, 1024}};
  auto run = [&] {
    std::vector<std::vector<ObjectRef>> all;
    for (const MapWindow& w : windows) {
      for (uint8_t mode = 0; mode <= 4; ++mode) all.push_back(QueryAll(w, mode));
    }
    return all;
  };
  SetEngineBudgetLimit(kEngineBudgetOff);
  const auto unlimited = run();
  uint32_t held = 0;
  for (uint16_t l = 0; l < 4; ++l) held += collection_->GetLayer(l)->CacheBytes();
  ASSERT_GT(held, 10000u);
  collection_->ReleaseIdleLayers();
  SetEngineBudgetLimit(0);  // every allocation asks for a purge
  GetEngineBudget().used = 0;
  const auto limited = run();
  SetEngineBudgetLimit(kEngineBudgetOff);
  ASSERT_EQ(limited.size(), unlimited.size());
  for (size_t i = 0; i < limited.size(); ++i) EXPECT_EQ(limited[i], unlimited[i]) << "query " << i;
  uint32_t after = 0;
  for (uint16_t l = 0; l < 4; ++l) after += collection_->GetLayer(l)->CacheBytes();
  EXPECT_LT(after, held);
}

// A purge that asks for everything at every allocation, run beside the
// collection's own: the block an object decodes from and the block a
// query iterates must survive it.
MapCollection* g_purged = nullptr;
void PurgeEverything(void*, uint32_t, int) {
  for (uint16_t l = 0; l < g_purged->count; ++l) {
    MapLayer* layer = g_purged->GetLayer(l);
    layer->Purge(1u << 30, 0);
    if (layer->file->CanRelease()) layer->file->CloseFiles();
  }
}

TEST_F(CollectionTest, PurgesInsideADecodeKeepItsRecord) {
  LayerWriter w(Header(kObjectLine, 1, 2));
  std::vector<IntPoint> many;
  for (int32_t i = 0; i < 6000; ++i)
    many.push_back({100 + (i % 200), 100 + (i % 7)});  // too long for the scratch buffer
  const int big = w.AddLine(Line(many, 5));
  w.AddLine(Line({{700, 700}, {710, 720}}, 6));
  Mount({{"a", w.Build()}});
  Collect({"a"});
  g_purged = collection_;
  ASSERT_TRUE(RegisterPurgeCallback(&g_purged, PurgeEverything));
  SetEngineBudgetLimit(0);
  GetEngineBudget().used = 0;
  MapLayer* layer = collection_->GetLayer(0);
  VectorObject* o = layer->LoadObject({1, w.Place(big).node, w.Place(big).slot}, nullptr);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->pointCount, 6000);
  EXPECT_EQ(o->points[5999].x, 100 + 5999 % 200);
  layer->ReleaseObject();
  EXPECT_EQ(Ids({0, 1024, 0, 1024}, 0), (std::vector<int>{5, 6}));
  SetEngineBudgetLimit(kEngineBudgetOff);
  UnregisterPurgeCallback(&g_purged);
}

}  // namespace
}  // namespace ostrel::map_collection_test
