// The record locator in its three forms, the limits on its entries, the
// sorted array of cached blocks, and the block cache with its purge.
#include "mapdb/vector/record_locator.h"

#include <gtest/gtest.h>

#include "mapdb/vector/block_cache.h"
#include "mapdb/vector/record_block.h"
#include "mapdb/vector/sorted_array.h"
#include "tests/mapdb/vector/layer_fixture.h"

namespace ostrel::record_locator_test {
namespace {

using mapwrite::IdTail;
using mapwrite::IntBox;
using mapwrite::LayerFiles;
using mapwrite::LayerHeaderSpec;
using mapwrite::LayerWriter;
using mapwrite::PutU32;

LayerHeaderSpec Header(uint16_t depth, int32_t size) {
  LayerHeaderSpec h;
  h.typeCode = kObjectBoxedPoint;
  h.extent = {0, 0, size, size};
  h.depth = depth;
  return h;
}

class LocatorTest : public LayerFixture {
 protected:
  ~LocatorTest() override { LayerFile::Destroy(file_); }
  LayerFile* Open(const LayerFiles& files) {
    MountOne(files);
    LayerFile::Destroy(file_);
    file_ = LayerFile::Create(Lay(), Clt(), nullptr);
    return file_;
  }
  // Fetches every object the writer placed; the count found.
  int FetchAll(LayerWriter& w, int objects) {
    int found = 0;
    for (int i = 0; i < objects; ++i) {
      const uint8_t* r = file_->FetchRecord(w.Place(i).node, w.Place(i).slot);
      if (r != nullptr && LoadU16(r + 24) == uint16_t(i)) ++found;
    }
    return found;
  }
  static uint16_t LoadU16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
  LocatorForm Form() {
    EXPECT_TRUE(file_->EnsureOpen());
    return file_->store != nullptr && file_->store->locator != nullptr ? file_->store->locator->form : kLocatorNone;
  }
  LayerFile* file_ = nullptr;
};

// Boxed points carry their index in the value field (payload offset 24).
int AddBox(LayerWriter& w, IntBox box, int i) { return w.AddBoxedPoint(box, 0, 1, uint16_t(i), std::nullopt); }

TEST_F(LocatorTest, DirectTableForAShallowWellFilledIndex) {
  LayerWriter w(Header(1, 1024));
  const IntBox boxes[] = {{0, 0, 1024, 1024},   {100, 100, 110, 110}, {600, 100, 610, 110}, {100, 600, 110, 610},
                          {600, 600, 610, 610}, {500, 100, 520, 110}, {500, 600, 520, 610}, {100, 500, 110, 520},
                          {400, 400, 600, 600}, {900, 500, 910, 520}};
  int n = 0;
  for (const IntBox& b : boxes) AddBox(w, b, n++);
  LayerFiles files = w.Build();
  ASSERT_GE(w.Blocks().size(), 9u);  // most of the 14 nodes
  Open(files);
  EXPECT_EQ(Form(), kLocatorDirect);
  EXPECT_EQ(FetchAll(w, n), n);
  EXPECT_EQ(file_->FetchRecord(8, 1), nullptr);  // a node without a block
}

TEST_F(LocatorTest, SortedEntriesForASparseIndex) {
  LayerWriter w(Header(2, 1024));
  int n = 0;
  AddBox(w, {10, 10, 20, 20}, n++);
  AddBox(w, {1000, 1000, 1010, 1010}, n++);
  AddBox(w, {250, 250, 260, 260}, n++);
  Open(w.Build());
  EXPECT_EQ(Form(), kLocatorSorted);
  EXPECT_EQ(FetchAll(w, n), n);
  EXPECT_EQ(file_->store->locator->Bytes(), 3u * 12);
}

TEST_F(LocatorTest, PagesForALargeDeepIndex) {
  LayerWriter w(Header(6, 4096));
  int n = 0;
  for (int32_t y = 32; y < 4096; y += 64) {
    for (int32_t x = 32; x < 4096; x += 64) AddBox(w, {x, y, x + 1, y + 1}, n++);
  }
  LayerFiles files = w.Build();
  ASSERT_EQ(w.Blocks().size(), 4096u);
  Open(files);
  EXPECT_EQ(Form(), kLocatorPaged);
  const PagedLocator* paged = file_->store->locator->paged;
  EXPECT_EQ(paged->pageCount, 2);
  EXPECT_EQ(FetchAll(w, n), n);
  EXPECT_EQ(paged->loadedCount, 2);
  EXPECT_EQ(file_->store->locator->Bytes(), 4096u * 12);
  // The last node lies in the last page; a node before the first key in none.
  EXPECT_NE(file_->FetchRecord(file_->header.lastNode, 1), nullptr);
  uint32_t offset, size;
  EXPECT_FALSE(file_->store->locator->Find(file_->header.firstNode - 1, &offset, &size));
  const uint32_t first = file_->header.firstNode;
  uint32_t next = 0;
  ASSERT_TRUE(file_->store->locator->NextKey(0, &next));
  EXPECT_EQ(next, first);
  ASSERT_TRUE(file_->store->locator->NextKey(first + 2048, &next));  // the first key of page 1
  EXPECT_EQ(next, first + 2048);
  EXPECT_FALSE(file_->store->locator->NextKey(file_->header.lastNode + 1, &next));
  // Purging gives pages back, keeping one.
  file_->Purge(1u << 30, 1);
  EXPECT_EQ(paged->loadedCount, 1);
  EXPECT_EQ(file_->cache->count, 1);
  EXPECT_EQ(FetchAll(w, n), n);
}

TEST_F(LocatorTest, AnEmptyLocatorOpensWithEveryNodeEmpty) {
  LayerWriter w(Header(2, 1024));
  AddBox(w, {10, 10, 20, 20}, 0);
  LayerFiles files = w.Build();
  files.clt.clear();
  Open(files);
  EXPECT_TRUE(file_->EnsureOpen());
  EXPECT_EQ(file_->FetchRecord(w.Place(0).node, 1), nullptr);
  EXPECT_EQ(file_->unusable, 0);
}

TEST_F(LocatorTest, ADirectEntryOutsideTheNodeRangeMakesTheLayerUnusable) {
  LayerWriter w(Header(1, 1024));
  for (int i = 0; i < 4; ++i)
    AddBox(w, {100 + 512 * (i % 2), 100 + 512 * (i / 2), 110 + 512 * (i % 2), 110 + 512 * (i / 2)}, i);
  LayerFiles files = w.Build();
  files.clt += files.clt.substr(0, 12);
  files.clt[files.clt.size() - 12] = 40;  // node 40 of a layer whose nodes end at 5
  Open(files);
  EXPECT_FALSE(file_->EnsureOpen());
  EXPECT_EQ(file_->FetchRecord(2, 1), nullptr);
}

// Locators over a bare ".clt" whose entries list the given nodes.
class LocatorFormTest : public LayerFixture {
 protected:
  ~LocatorFormTest() override {
    DestroyRecordLocator(locator_);
    SubfileStream::Destroy(stream_);
  }
  RecordLocator* Build(const std::vector<uint32_t>& nodes, uint32_t last) {
    std::string clt;
    for (uint32_t k : nodes) {
      PutU32(clt, k);
      PutU32(clt, 88);
      PutU32(clt, 16);
    }
    mapwrite::ContainerWriter c;
    c.Add("l.clt", clt);
    CloseMapContainers();
    EXPECT_TRUE(AttachBytes(0, c.Bytes()));
    DestroyRecordLocator(locator_);
    SubfileStream::Destroy(stream_);
    stream_ = SubfileStream::Create("l.clt");
    locator_ = CreateRecordLocator(0, last, stream_, true);
    return locator_;
  }
  // The form of a locator for nodes 1..entries in the range 1..last.
  LocatorForm FormFor(uint32_t entries, uint32_t last) {
    std::vector<uint32_t> nodes;
    for (uint32_t k = 1; k <= entries; ++k) nodes.push_back(k);
    RecordLocator* l = Build(nodes, last);
    uint32_t offset, size;
    EXPECT_TRUE(l->Find(entries, &offset, &size));
    EXPECT_FALSE(l->Find(entries + 1, &offset, &size));
    return l->error == 0 ? l->form : kLocatorNone;
  }
  SubfileStream* stream_ = nullptr;
  RecordLocator* locator_ = nullptr;
};

// The first node listed is 0 (no node has that number): the sorted range
// would start below node 1 and lists nothing.
TEST_F(LocatorFormTest, ASortedRangeFromNodeZeroListsNothing) {
  RecordLocator* l = Build({0, 5, 9}, 1000);
  ASSERT_EQ(l->form, kLocatorSorted);
  uint32_t node = 0, offset, size;
  EXPECT_FALSE(l->NextKey(1, &node));
  EXPECT_FALSE(l->Find(5, &offset, &size));
}

TEST_F(LocatorFormTest, NextKeyFindsTheFollowingListedNode) {
  const std::pair<std::vector<uint32_t>, uint32_t> layers[] = {
      {{3, 4, 7, 8, 9}, 10},  // direct table
      {{3, 700, 900}, 1000},   // sorted entries
  };
  for (const auto& [nodes, last] : layers) {
    RecordLocator* l = Build(nodes, last);
    uint32_t node = 0;
    ASSERT_TRUE(l->NextKey(1, &node));
    EXPECT_EQ(node, 3u);
    ASSERT_TRUE(l->NextKey(4, &node));
    EXPECT_EQ(node, nodes[1]);
    ASSERT_TRUE(l->NextKey(nodes.back(), &node));
    EXPECT_EQ(node, nodes.back());
    EXPECT_FALSE(l->NextKey(nodes.back() + 1, &node));
  }
}

TEST_F(LocatorFormTest, PagesOnlyAbove2048EntriesAndA24577ByteTable) {
  EXPECT_EQ(FormFor(2048, 100000), kLocatorSorted);
  EXPECT_EQ(FormFor(2049, 3072), kLocatorDirect);  // table of 24576 bytes
  EXPECT_EQ(FormFor(2049, 3073), kLocatorPaged);
}

// Entries whose size cannot be a block, or that reach beyond the file or
// the largest block, give no block, and the read buffer does not grow.
TEST_F(LocatorTest, ImpossibleBlockSizesGiveNoBlock) {
  LayerWriter w(Header(2, 1024));
  AddBox(w, {10, 10, 20, 20}, 0);
  AddBox(w, {1000, 10, 1010, 20}, 1);
  AddBox(w, {10, 1000, 20, 1010}, 2);
  AddBox(w, {1000, 1000, 1010, 1010}, 3);
  LayerFiles files = w.Build();
  ReleaseRecordBuffer();
  mapwrite::PokeU32(files.clt, 8, 0);            // size 0
  mapwrite::PokeU32(files.clt, 20, 3);           // below the block's fixed words
  mapwrite::PokeU32(files.clt, 32, 0x40000000);  // beyond the file and the largest block
  mapwrite::PokeU32(files.clt, 40, 0x7FFFFFF0);  // offset beyond the file
  Open(files);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(file_->FetchRecord(w.Place(i).node, 1), nullptr) << i;
  EXPECT_LT(RecordBufferCapacity(), 1024u);
  EXPECT_EQ(file_->unusable, 0);
}

TEST_F(LocatorTest, BlocksLargerThanTheHeaderAnnouncesAreRefused) {
  LayerHeaderSpec h = Header(2, 1024);
  auto layer = [&](uint32_t largest) {
    h.largestBlock = largest;
    LayerWriter w(h);
    AddBox(w, {10, 10, 20, 20}, 0);
    Open(w.Build());
    return std::pair{w.Blocks()[0].size, w.Place(0)};
  };
  const uint32_t size = layer(0).first;
  auto [ignored, place] = layer(size - 1);
  EXPECT_EQ(file_->FetchRecord(place.node, 1), nullptr);
  EXPECT_EQ(file_->unusable, 0);
  layer(size);
  EXPECT_NE(file_->FetchRecord(place.node, 1), nullptr);
}

TEST_F(LocatorTest, CacheOfLimitTwoKeepsTheRecentBlocks) {
  LayerWriter w(Header(1, 1024));
  const int a = AddBox(w, {100, 100, 110, 110}, 0), b = AddBox(w, {600, 100, 610, 110}, 1),
            c = AddBox(w, {100, 600, 110, 610}, 2);
  Open(w.Build());
  file_->SetCacheLimit(2);
  auto fetch = [&](int i) { return file_->FetchRecord(w.Place(i).node, 1) != nullptr; };
  auto cached = [&](int i) { return file_->store->CachedBlock(w.Place(i).node) != nullptr; };
  ASSERT_TRUE(fetch(a) && fetch(b) && fetch(c));
  EXPECT_FALSE(cached(a));
  EXPECT_TRUE(cached(b) && cached(c));
  ASSERT_TRUE(fetch(b));
  EXPECT_EQ(file_->cache->mruNode, w.Place(b).node);
  ASSERT_TRUE(fetch(a));
  EXPECT_TRUE(cached(a) && cached(b));
  EXPECT_FALSE(cached(c));
  EXPECT_EQ(file_->cache->count, 2);
  // A lower limit evicts the oldest at once.
  file_->SetCacheLimit(1);
  EXPECT_TRUE(cached(a));
  EXPECT_FALSE(cached(b));
  EXPECT_EQ(file_->cacheLimit, 1);
}

TEST_F(LocatorTest, PurgeWithKeepLeavesOneBlock) {
  LayerWriter w(Header(2, 1024));
  for (int i = 0; i < 8; ++i) AddBox(w, {10 + 128 * i, 10, 20 + 128 * i, 20}, i);
  Open(w.Build());
  for (int i = 0; i < 8; ++i) ASSERT_NE(file_->FetchRecord(w.Place(i).node, w.Place(i).slot), nullptr);
  const uint32_t held = file_->cache->bytes;
  EXPECT_GT(file_->Purge(1u << 30, 1), 0u);
  EXPECT_EQ(file_->cache->count, 1);
  EXPECT_EQ(file_->store->CachedBlock(w.Place(7).node) != nullptr, true);  // the most recent one
  EXPECT_LT(file_->cache->bytes, held);
  EXPECT_EQ(file_->Purge(1u << 30, 1), 0u);
  // Without keep the last goes too; while the store changes nothing goes.
  ASSERT_NE(file_->FetchRecord(w.Place(0).node, 1), nullptr);
  file_->store->changing = 1;
  EXPECT_EQ(file_->Purge(1u << 30, 0), 0u);
  file_->store->changing = 0;
  EXPECT_GT(file_->Purge(1u << 30, 0), 0u);
  EXPECT_EQ(file_->cache->count, 0);
}

// A block the query iterates stays while a cache of limit 1 takes another
// block of the same layer, and the query goes on unharmed.
TEST_F(LocatorTest, TheIteratedBlockOutlivesACacheOfOne) {
  LayerWriter w(Header(1, 1024));
  for (int i = 0; i < 3; ++i) AddBox(w, {100 + i, 100, 110 + i, 110}, i);
  const int other = AddBox(w, {600, 600, 610, 610}, 3);
  Open(w.Build());
  file_->SetCacheLimit(1);
  ASSERT_TRUE(file_->BeginQuery({0, 300, 0, 300}));
  const uint8_t* first = nullptr;
  ASSERT_TRUE(file_->NextRecord(&first, nullptr, nullptr));
  ASSERT_NE(file_->FetchRecord(w.Place(other).node, 1), nullptr);
  EXPECT_EQ(file_->Purge(1u << 30, 0) > 0, true);
  EXPECT_EQ(LoadU16(first + 24), 0);  // still readable
  int more = 0;
  const uint8_t* r;
  while (file_->NextRecord(&r, nullptr, nullptr)) EXPECT_EQ(LoadU16(r + 24), ++more);
  EXPECT_EQ(more, 2);
}

struct Pair {
  uint32_t key, value;
};
int PairHasKey(const void* e, const void* k) {
  return static_cast<const Pair*>(e)->key == static_cast<const Pair*>(k)->key;
}
int ComparePairs(const void* a, const void* b) {
  uint32_t x = static_cast<const Pair*>(a)->key, y = static_cast<const Pair*>(b)->key;
  return x < y ? -1 : x > y ? 1 : 0;
}

TEST(SortedArrayTest, KeepsOrderAcrossGrowthAndRemoval) {
  SortedArray* a = CreateSortedArray(sizeof(Pair), 2, 2, PairHasKey, ComparePairs);
  const uint32_t keys[] = {50, 10, 30, 70, 20, 60, 40, 80, 5};
  for (uint32_t k : keys) {
    const Pair p{k, k * 2};
    ASSERT_TRUE(a->InsertSorted(&p, nullptr));
  }
  ASSERT_EQ(a->count, 9);
  for (uint16_t i = 1; i < a->count; ++i) {
    EXPECT_LT(static_cast<Pair*>(a->At(uint16_t(i - 1)))->key, static_cast<Pair*>(a->At(i))->key);
  }
  for (uint32_t k : keys) {
    Pair key{k, 0};
    int32_t i = a->Find(&key);
    ASSERT_GE(i, 0) << k;
    EXPECT_EQ(static_cast<Pair*>(a->At(uint16_t(i)))->value, k * 2);
  }
  Pair missing{35, 0};
  EXPECT_EQ(a->Find(&missing), -1);
  Pair key{30, 0};
  ASSERT_TRUE(a->RemoveAt(uint32_t(a->Find(&key))));
  EXPECT_EQ(a->Find(&key), -1);
  EXPECT_EQ(a->count, 8);
  EXPECT_TRUE(a->RemoveAt(a->count));      // beyond the count: nothing
  EXPECT_FALSE(a->RemoveAt(a->capacity));  // beyond the capacity: refused
  DestroySortedArray(a);
}

}  // namespace
}  // namespace ostrel::record_locator_test
