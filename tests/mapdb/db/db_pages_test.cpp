/*
 * Checks how the engine finds, unpacks and keeps pages, by mounting databases whose index slots,
 * streams or dictionary values have been altered. Tests start from a correct DbWriter image,
 * change chosen bytes and then set a current record, which forces the page holding that slot to be
 * loaded and returns its status. Others use more files, more pages or less memory than usual and
 * expect the same results as before. The engine and its budget are shared by the whole process, so
 * tests close the database and restore the limit they changed.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <vector>

#include "frame/base/engine_alloc.h"
#include "mapdb/db/db_engine.h"
#include "tests/mapdb/db_fixture.h"

namespace ostrel {
namespace {

using namespace ostrel::testing;

using namespace ostrel::mapwrite;

class DbPagesTest : public ContainerFixture {
 protected:
  ~DbPagesTest() override { DbClose(); }
  // Mounts the shop with its files replaced where given.
  void MountWith(const DbWriter& w, const std::map<std::string, std::string>& replace = {}) {
    ContainerWriter c;
    // Replacement goes by subfile name, so a key in the map that matches no file of the writer has
    // no effect.
    for (auto [n, b] : w.Files()) c.Add(n, replace.count(n) ? replace.at(n) : b);
    ASSERT_TRUE(AttachBytes(0, c.Bytes()));
    ASSERT_EQ(DbOpen("shop", "o"), kDbOk);
  }
  // Gives the status of loading the page and checking the slot; the record's contents are not
  // looked at here.
  int16_t ReadStreet(uint32_t slot) {
    uint32_t address = Address(kStreetFile, slot);
    return DbSetCurrentRecord(&address, -1);
  }
};

// Rewrites index slot n of the street file's page index.
std::string PatchIndex(std::string index, uint32_t n, int32_t offset, int16_t length) {
  // Skips the 256-byte header page and the 4 bytes that open page 1, then counts 8-byte slots from
  // 1: slot 1 lies at 260. The formula holds up to slot 31, the last that fits whole on that page.
  size_t at = 256 + 4 + 8 * (n - 1);
  PokeU32(index, at, uint32_t(offset));
  // The length is written as 16 bits, low byte first; the two bytes after it keep their old value.
  index[at + 4] = char(length & 0xFF);
  index[at + 5] = char(length >> 8);
  return index;
}

TEST_F(DbPagesTest, RawEmptyAndZlibPagesReadAlike) {
  // Ten slots to a page: streets 1 to 10 lie on page 1, 11 to 20 on page 2 and 21 to 25 on page 3.
  DbWriter w = ShopDatabase(1, 25);  // street pages 1..3
  w.SetPageForm(kStreetFile, 2, DbWriter::PageForm::kRaw);
  w.SetPageForm(kStreetFile, 3, DbWriter::PageForm::kEmpty);
  MountWith(w);
  EXPECT_EQ(ReadStreet(5), kDbOk);   // zlib
  EXPECT_EQ(ReadStreet(15), kDbOk);  // raw
  uint8_t value[4];
  ASSERT_EQ(DbReadCurrentField(2000, value, -1), kDbOk);
  EXPECT_EQ(value[0], 14);
  // An empty page reads as zeros: record type 0 (the system type), address 0.
  EXPECT_EQ(ReadStreet(25), kDbOk);
  uint8_t data[6];
  // Making the record current accepted the zeroed slot, but reading it compares the stored
  // address, 0, with the one asked for.
  EXPECT_EQ(DbReadCurrentRecord(data, -1), kDbBadAddress);
}

TEST_F(DbPagesTest, AnEmptyPageIsAnErrorWhenTheFlagsSaySo) {
  DbWriter strict("shop", 256);
  strict.AddFile("shopsys.d0", 4, 24, 128);
  strict.AddFile("shopcty.d1", 5, 40, 256);
  strict.AddCompressedFile("shopst.d2", "shopst.i2", 10, 24, 256, 0x02);
  strict.AddRecord(0, 24, 18, 0, -1);
  strict.AddRecord(1, 40, 30, 0, 0);
  strict.AddRecord(2, 24, 18, 0, 0);
  strict.PutSlot(0, 1, DbWriter::Slot(0, Address(0, 1), 24));
  strict.PutSlot(kStreetFile, 1, DbWriter::Slot(2, Address(2, 1), 24));
  // The same page form reads as zeros in the test above; with the 0x02 given to this file it is
  // refused while the page loads, so making the record current already fails.
  strict.SetPageForm(kStreetFile, 1, DbWriter::PageForm::kEmpty);
  MountWith(strict);
  EXPECT_EQ(ReadStreet(1), kDbEmptyPage);
}

TEST_F(DbPagesTest, DamagedIndexSlotsAndStreamsGive901) {
  DbWriter w = ShopDatabase(1, 10);
  std::string index = w.IndexBytes(kStreetFile);
  std::string streets = w.FileBytes(kStreetFile);
  // A stream that inflates to 511 bytes.
  std::string page(511, 'x');
  uLongf size = compressBound(511);
  std::string packed(size, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(page.data()), 511, 9);
  // compressBound gave the worst case; compress2 put the true length into size, and the spare
  // bytes have to go before the stream is appended.
  packed.resize(size);
  int32_t at = int32_t(streets.size());
  streets += packed;
  struct Case {
    int32_t offset;
    int16_t length;
    int16_t status;
  } cases[] = {
      {at, int16_t(size), kDbBadPage},     // short inflate
      {256, 0, kDbBadPage},                // length below 1
      {256, 257, kDbBadPage},              // longer than a page
      {256, 3, kDbBadPage},                // cut zlib stream
      {at + 100000, 20, kDbSeekFailed},    // beyond the file
      {~int32_t(at + 8), 256, kDbReadFailed},  // raw page running past the end
  };
  for (const Case& c : cases) {
    // Each case mounts its own container, and the engine must be closed first so that no page or
    // open file from the previous case answers the read.
    CloseMapContainers();
    DbClose();
    MountWith(w, {{"shopst.i2", PatchIndex(index, 1, c.offset, c.length)}, {"shopst.d2", streets}});
    EXPECT_EQ(ReadStreet(1), c.status) << c.offset << " " << c.length;
    EXPECT_EQ(ReadStreet(1), c.status);  // the failed page was not kept
  }
}

// A damaged index slot whose raw page runs past its file's end is refused
// (the subfile read is clipped there and marks the end); the file stays
// open and its other pages still read: the next read's seek clears the
// mark. Were the mark kept until the subfile is closed, every later page
// of the file would read as nothing for the rest of the run.
TEST_F(DbPagesTest, APageRunningPastItsFilesEndLeavesTheOtherPagesReadable) {
  DbWriter w = ShopDatabase(1, 25);  // street pages 1..3
  const std::string streets = w.FileBytes(kStreetFile);
  // The complement marks the page as raw. It starts 8 bytes before the end of the file, so 8 of
  // the 256 bytes asked for exist.
  MountWith(w, {{"shopst.i2", PatchIndex(w.IndexBytes(kStreetFile), 1, ~int32_t(streets.size() - 8), 256)}});
  EXPECT_EQ(ReadStreet(1), kDbReadFailed);
  EXPECT_EQ(ReadStreet(15), kDbOk) << "page 2 of the same open file";
  EXPECT_EQ(ReadStreet(25), kDbOk);
  EXPECT_EQ(ReadStreet(1), kDbReadFailed);
}

TEST_F(DbPagesTest, AnIndexWithoutItsMarkMakesTheRecordFilePlain) {
  DbWriter w = ShopDatabase(1, 25);
  std::string index = w.IndexBytes(kStreetFile);
  // Clears the FF FF FF FF mark in the first word; the slots behind it stay filled, so the mark
  // alone decides how the record file is read.
  PokeU32(index, 0, 0);
  // The street file laid out plain: page n at n x 256.
  DbWriter flat("shop", 256);
  flat.AddFile("x.d0", 10, 24, 256);
  for (uint32_t s = 1; s <= 25; ++s) {
    std::string slot = DbWriter::Slot(2, Address(2, s), 24);
    // Byte 18 is where the street's data begins. One byte is enough, as the largest value is 24.
    slot[18] = char(s - 1);
    flat.PutSlot(0, s, slot);
  }
  MountWith(w, {{"shopst.i2", index}, {"shopst.d2", flat.FileBytes(0)}});
  // Slot 25 is the fifth on its page, so it starts at 768 + 4 + 4 x 24 = 868.
  ASSERT_EQ(ReadStreet(25), kDbOk);  // page 3 at byte 768
  uint8_t value[4];
  ASSERT_EQ(DbReadCurrentField(2000, value, -1), kDbOk);
  EXPECT_EQ(value[0], 24);
}

// Steps of 3 over 20 slots, two to a page, touch pages 1, 2, 4, 5, 7, 8 and 10 of each file, 63
// pages in a round. The second round returns to pages that many others have followed. Each file
// has its own record type, so a page served from the wrong file shows up as a wrong type.
TEST_F(DbPagesTest, NineFilesAndManyPagesRotateThroughTheLimits) {
  DbWriter w("shop", 64);
  w.AddFile("sys.d0", 1, 8, 64);
  w.AddRecord(0, 8, 6, 0, -1);
  w.PutSlot(0, 1, DbWriter::Slot(0, Address(0, 1), 8));
  for (int f = 1; f <= 9; ++f) {
    w.AddFile("f" + std::to_string(f) + ".d", 2, 8, 64);
    w.AddRecord(int16_t(f), 8, 6, 0, 0);
    for (uint32_t s = 1; s <= 20; ++s) w.PutSlot(f, s, DbWriter::Slot(int16_t(f), Address(uint32_t(f), s), 8));
  }
  MountWith(w);
  for (int round = 0; round < 2; ++round) {
    for (int f = 1; f <= 9; ++f) {
      for (uint32_t s = 1; s <= 20; s += 3) {
        uint32_t address = Address(uint32_t(f), s);
        ASSERT_EQ(DbSetCurrentRecord(&address, -1), kDbOk) << f << " " << s;
        int16_t type = 0;
        ASSERT_EQ(DbGetCurrentRecordType(type, -1), kDbOk);
        EXPECT_EQ(type, 10000 + f);
      }
    }
  }
}

struct TinyCache {
  std::vector<void*> blocks;
  int purges = 0;
  static void Purge(void* object, uint32_t, int) {
    auto* cache = static_cast<TinyCache*>(object);
    ++cache->purges;
    for (void* b : cache->blocks) EngineFree(b);
    // Without this a second purge, or the cleanup at the end of the test, would free the same
    // blocks again.
    cache->blocks.clear();
  }
};

TEST_F(DbPagesTest, ASmallBudgetRunsThePurgesAndChangesNoResult) {
  MountWith(ShopDatabase(40, 3));
  auto readAll = [] {
    std::vector<int32_t> values;
    for (int16_t s = DbFirstRecordOfType(10002, -1); s == kDbOk; s = DbNextRecordOfType(-1)) {
      uint8_t v[4];
      DbReadCurrentField(2000, v, -1);
      // Three bytes cover the largest value, 39 x 1000 + 2 = 39002.
      values.push_back(int32_t(v[0] | v[1] << 8 | v[2] << 16));
    }
    return values;
  };
  std::vector<int32_t> expected = readAll();
  ASSERT_EQ(expected.size(), 120u);
  // Drops what the first pass loaded, so the second has to allocate again under the tight limit.
  DbClose();
  EngineBudget saved = GetEngineBudget();
  TinyCache cache;
  ASSERT_TRUE(RegisterPurgeCallback(&cache, TinyCache::Purge));
  for (int i = 0; i < 8; ++i) cache.blocks.push_back(EngineAlloc(4096, 0));
  // The limit is taken after the eight blocks are counted in, leaving 1 KB free. Opening and
  // reading need more than that, so the engine has to call the purge, which gives back 32 KB.
  GetEngineBudget().limit = GetEngineBudget().used + 1024;
  ASSERT_EQ(DbOpen("shop", "o"), kDbOk);
  EXPECT_EQ(readAll(), expected);
  EXPECT_GT(cache.purges, 0);
  // Must come before the test ends: the registration holds a pointer to the local cache.
  UnregisterPurgeCallback(&cache);
  for (void* b : cache.blocks) EngineFree(b);
  // Puts back the limit alone, since the used count has to keep following the live allocations.
  GetEngineBudget().limit = saved.limit;
}

TEST_F(DbPagesTest, DamagedDictionaryContentsAreRefused) {
  struct Patch {
    const char* what;
    size_t offset;  // within the dictionary
    int16_t value;
  };
  // Start of each table: a 22-byte header, four file rows of 60 bytes, three record rows of 12 and
  // five field rows of 20. Records therefore begin at 262, fields at 298 and sets at 398, and
  // adding one row size moves to the second row, as in records + 12 for the city.
  const size_t files = 22, records = 22 + 60 * 4, fields = records + 12 * 3, sets = fields + 20 * 5;
  const Patch patches[] = {
      {"slots per page 0", files + 52, 0},
      {"slot geometry beyond the page", files + 60 + 52, 50},
      {"record file index", records + 12, 7},
      {"record in a page-index file", records + 12, 3},
      {"record longer than its slot", records + 12 + 2, 41},
      {"field count negative", records + 12 + 8, -5},
      {"field beyond the slot", fields + 14, 39},
      {"field record index", fields + 16, 9},
      {"set owner", sets + 2, 12},
      {"set pointer beyond the slot", sets + 4, 20},
      {"set members beyond the table", sets + 8, 3},
      {"negative count", 12, -1},
  };
  for (const Patch& p : patches) {
    std::string dbd = ShopDatabase(1).Dictionary();
    dbd[p.offset] = char(p.value & 0xFF);
    dbd[p.offset + 1] = char(p.value >> 8);
    CloseMapContainers();
    ContainerWriter c;
    for (auto [n, b] : ShopDatabase(1).Files()) c.Add(n, n == "shop.dbd" ? dbd : b);
    ASSERT_TRUE(AttachBytes(0, c.Bytes()));
    // Any negative status will do; what counts is that one altered value refuses the open and
    // leaves no database behind.
    EXPECT_LT(DbOpen("shop", "o"), 0) << p.what;
    EXPECT_EQ(DbFirstRecordOfType(10001, 0), kDbNotOpen) << p.what;
  }
}

}  // namespace
}  // namespace ostrel
