/*
 * Runs the record database engine over small databases that DbWriter builds in memory and the
 * fixture mounts as container subfiles. The engine is a set of free functions sharing one state:
 * DbOpen sets it up, and the current record, the set owners and the last status carry over from
 * call to call, so the order of calls within a test matters. Two golden tests pin the bytes
 * DbWriter emits, since the other tests rest on that layout. Record types count from 10000 and
 * sets from 20000; a field number is its record's index times 1000 plus its place.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "frame/base/engine_alloc.h"
#include "mapdb/db/db_engine.h"
#include "tests/mapdb/db_fixture.h"

namespace ostrel {
namespace {

using namespace ostrel::testing;

using namespace ostrel::mapwrite;

// Closes the database in its own destructor, which runs before the base fixture's, so the engine's
// shared state does not reach the next test.
class DbTest : public ContainerFixture {
 protected:
  ~DbTest() override { DbClose(); }
  void Mount(const DbWriter& w) { ASSERT_TRUE(AttachBytes(0, ContainerOf(w))); }
  // An ASSERT that fails in here leaves this helper, not the calling test, which would then run on
  // with no database open.
  void MountShop(int cities = 3, int streets = 2) {
    Mount(ShopDatabase(cities, streets));
    ASSERT_EQ(DbOpen("shop", "o"), kDbOk);
  }
  // The -1 selects the current database; a number such as 1 addresses another one without
  // switching to it.
  uint32_t Current() {
    uint32_t address = 0;
    DbGetCurrentRecord(address, -1);
    return address;
  }
  int32_t StreetValue() {
    uint8_t buffer[4] = {};
    EXPECT_EQ(DbReadCurrentField(2 * 1000 + 0, buffer, -1), kDbOk);
    // Assembles the value from little-endian bytes: 2001 is stored as D1 07 00 00.
    return int32_t(buffer[0] | buffer[1] << 8 | buffer[2] << 16 | uint32_t(buffer[3]) << 24);
  }
};

TEST(DbWriterGolden, DictionaryHeaderAndPlainSlotPositions) {
  DbWriter w("g", 32);
  int file = w.AddFile("g.d0", 2, 8, 32);
  w.AddRecord(int16_t(file), 8, 6, 0, 0);
  // Two slots fit a page and page 0 is the header, so slot 3 falls on page 1 + (3 - 1) / 2 = 2.
  w.PutSlot(file, 3, std::string("\x01\x00\x03\x00\x00\x00\xAB\xCD", 8));
  std::string dbd = w.Dictionary();
  // The explicit lengths keep the embedded zero bytes, at which a plain C string would end. After
  // the version mark come 16-bit values: page size 32, then one file and one record.
  EXPECT_EQ(dbd.substr(0, 22), std::string("V3.00\x1A\x20\0\x01\0\x01\0\0\0\0\0\0\0\0\0\0\0", 22));
  EXPECT_EQ(dbd.substr(22, 5), std::string("g.d0\0", 5));
  EXPECT_EQ(dbd.substr(22 + 48, 12), std::string("\0\0cd\x02\0\x08\0\x20\0\0\0", 12));
  std::string bytes = w.FileBytes(file);
  ASSERT_EQ(bytes.size(), 96u);  // header page and pages 1 and 2, whole
  // The second word is the slot limit, one past the highest slot used: 4 after slot 3.
  EXPECT_EQ(bytes.substr(0, 12), std::string("\0\0\0\0\x04\0\0\0\0\0\0\0", 12));
  // Slot 3 is the first of page 2: byte 2 x 32 + 4.
  EXPECT_EQ(bytes.substr(68, 8), std::string("\x01\x00\x03\x00\x00\x00\xAB\xCD", 8));
}

// The sign tells the page forms apart: a zlib page keeps its offset as it is, a raw page stores
// the complement, which would be negative even for offset 0. The leading FF bytes mark the file as
// a page index.
TEST(DbWriterGolden, RawPagesAreIndexedByTheComplementOfTheirOffset) {
  DbWriter w("g", 64);
  int file = w.AddCompressedFile("g.d0", "g.i0", 2, 8, 64);
  w.PutSlot(file, 1, DbWriter::Slot(0, 1, 8));
  w.SetPageForm(file, 1, DbWriter::PageForm::kRaw);
  std::string index = w.IndexBytes(file);
  EXPECT_EQ(index.substr(0, 8), std::string("\xFF\xFF\xFF\xFF\x02\0\0\0", 8));
  // Index slot 1 at 64 + 4: offset ~64 = -65, length 64.
  EXPECT_EQ(index.substr(68, 8), std::string("\xBF\xFF\xFF\xFF\x40\0\0\0", 8));
}

TEST_F(DbTest, CallsBeforeOpenReportNoDatabase) {
  uint32_t address = 0;
  EXPECT_EQ(DbGetCurrentRecord(address, -1), kDbNotOpen);
  EXPECT_EQ(DbFirstRecordOfType(10001, 0), kDbNotOpen);
  EXPECT_EQ(DbStatus(), kDbNotOpen);
  // Closing with nothing open succeeds, which the fixture's destructor relies on in tests that
  // never open a database.
  EXPECT_EQ(DbClose(), kDbOk);
}

TEST_F(DbTest, OpenRefusalsCarryTheirStatus) {
  Mount(ShopDatabase(1));
  EXPECT_EQ(DbOpen("shop", "r"), kDbBadMode);
  EXPECT_EQ(DbFirstRecordOfType(10001, 0), kDbNotOpen);
  EXPECT_EQ(DbOpen("shopping", "o"), kDbNameTooLong);
  EXPECT_EQ(DbOpen("none", "o"), kDbBadDatabase);
  // One missing name refuses the whole list: "shop" exists, but it is not left open either, as the
  // next call shows.
  EXPECT_EQ(DbOpen("shop;none", "O"), kDbBadDatabase);
  EXPECT_EQ(DbFirstRecordOfType(10001, 0), kDbNotOpen);
}

TEST_F(DbTest, DictionaryVersionAndFileCountAreChecked) {
  DbWriter w = ShopDatabase(1);
  auto files = w.Files();
  // Index 4 is the last digit of "V3.00", so the dictionary now claims V3.01.
  files["shop.dbd"][4] = '1';
  ContainerWriter c;
  for (auto& [n, b] : files) c.Add(n, b);
  DbWriter many("many", 64);
  for (int i = 0; i < 256; ++i) many.AddFile("f" + std::to_string(i) + ".d", 1, 8, 64);
  c.Add("many.dbd", many.Dictionary());
  DbWriter most("most", 64);
  for (int i = 0; i < 255; ++i) most.AddFile("f" + std::to_string(i) + ".d", 1, 8, 64);
  // Just the dictionary is added, none of the 255 files it names, so the successful open below
  // does not depend on them.
  c.Add("most.dbd", most.Dictionary());
  ASSERT_TRUE(AttachBytes(0, c.Bytes()));
  EXPECT_EQ(DbOpen("shop", "o"), kDbBadDictionary);
  EXPECT_EQ(DbOpen("many", "o"), kDbTooManyFiles);
  EXPECT_EQ(DbOpen("most", "o"), kDbOk);
}

TEST_F(DbTest, RecordsAndFieldsReadFromPlainAndCompressedFiles) {
  MountShop();
  EXPECT_EQ(Current(), Address(0, 1));  // the system record
  ASSERT_EQ(DbFirstRecordOfType(10001, -1), kDbOk);
  EXPECT_EQ(Current(), Address(1, 1));
  uint8_t name[8];
  ASSERT_EQ(DbReadCurrentField(1001, name, -1), kDbOk);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(name), 8), "city0000");
  uint8_t key[10];
  ASSERT_EQ(DbReadCurrentField(1002, key, -1), kDbOk);  // name then population
  EXPECT_EQ(std::string(reinterpret_cast<char*>(key), 8), "city0000");
  EXPECT_EQ(DbReadCurrentField(1003, key, -1), kDbBadField);
  EXPECT_EQ(DbReadCurrentField(2000, key, -1), kDbBadField);  // a street field on a city
  EXPECT_EQ(DbReadCurrentField(99001, key, -1), kDbBadField);
  uint8_t small[4];
  // The field has 8 bytes and the buffer 4; the engine refuses the read instead of cutting the
  // value short.
  EXPECT_EQ(DbReadCurrentField(1001, small, -1), kDbNoBuffer);
  uint8_t data[10];
  ASSERT_EQ(DbReadCurrentRecord(data, -1), kDbOk);
  // In the stored record the name starts 2 bytes in, while the key read above puts it first: a key
  // is assembled in the order of its parts, not copied as one run.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data + 2), 8), "city0000");
  ASSERT_EQ(DbLastRecordOfType(10002, -1), kDbOk);
  EXPECT_EQ(Current(), Address(2, 6));
  EXPECT_EQ(StreetValue(), 2001);
  int16_t type = 0;
  ASSERT_EQ(DbGetCurrentRecordType(type, -1), kDbOk);
  EXPECT_EQ(type, 10002);
  EXPECT_EQ(DbFirstRecordOfType(10003, -1), kDbBadRecordType);
}

// A character field and a key, both of length zero, need no room, so the size check that gives
// kDbNoBuffer for a buffer that is too small must let an empty one through.
TEST_F(DbTest, AFieldOfNoBytesReadsIntoAnEmptyBuffer) {
  DbWriter w("empty", 256);
  w.AddFile("empty.d0", 4, 24, 128);
  w.AddRecord(0, 24, 6, 0, 2);
  w.AddField(0, 'c', 0, 6);
  w.AddField(0, 'k', 0, 0);
  w.AddKey(1, 0, 0);
  w.PutSlot(0, 1, DbWriter::Slot(0, Address(0, 1), 24));
  Mount(w);
  ASSERT_EQ(DbOpen("empty", "o"), kDbOk);
  ASSERT_EQ(DbFirstRecordOfType(10000, -1), kDbOk);
  EXPECT_EQ(DbReadCurrentField(0, {}, -1), kDbOk);
  EXPECT_EQ(DbReadCurrentField(1, {}, -1), kDbOk);
}

TEST_F(DbTest, ScansVisitEveryRecordInOrderAndRestartAtTheFirst) {
  MountShop(30, 1);
  ASSERT_EQ(DbFirstRecordOfType(10002, -1), kDbOk);
  // DbFirstRecordOfType has already made the first record current, so it is collected before the
  // loop asks for the next one.
  std::vector<int32_t> seen{StreetValue()};
  while (DbNextRecordOfType(-1) == kDbOk) seen.push_back(StreetValue());
  EXPECT_EQ(DbStatus(), kDbNotFound);
  ASSERT_EQ(seen.size(), 30u);
  for (int c = 0; c < 30; ++c) EXPECT_EQ(seen[size_t(c)], c * 1000);
  ASSERT_EQ(DbNextRecordOfType(-1), kDbOk);  // restarts at slot 1, not 2
  EXPECT_EQ(Current(), Address(2, 1));
  ASSERT_EQ(DbLastRecordOfType(10002, -1), kDbOk);
  int back = 1;
  while (DbPrevRecordOfType(-1) == kDbOk) ++back;
  EXPECT_EQ(back, 30);
}

TEST_F(DbTest, CurrentRecordChecksItsAddress) {
  MountShop();
  uint32_t index = Address(kStreetIndex, 1);
  EXPECT_EQ(DbSetCurrentRecord(&index, -1), kDbBadAddress);
  uint32_t beyond = Address(1, 4);  // three cities: slot limit 4
  EXPECT_EQ(DbSetCurrentRecord(&beyond, -1), kDbBadAddress);
  uint32_t noFile = Address(9, 1);
  EXPECT_EQ(DbSetCurrentRecord(&noFile, -1), kDbBadAddress);
  uint32_t city = Address(1, 2);
  EXPECT_EQ(DbSetCurrentRecord(&city, -1), kDbOk);
  EXPECT_EQ(DbSetRecordScan(10002, -1), kDbBadRecordType);  // not in the street file
  // The scan takes its type from here and its position from the current record, so the next city
  // after slot 2 is slot 3.
  EXPECT_EQ(DbSetRecordScan(10001, -1), kDbOk);
  EXPECT_EQ(DbNextRecordOfType(-1), kDbOk);
  EXPECT_EQ(Current(), Address(1, 3));
  EXPECT_EQ(DbSetCurrentRecord(nullptr, -1), kDbOk);
  EXPECT_EQ(DbGetCurrentRecord(city, -1), kDbNoCurrent);
}

TEST_F(DbTest, DeletedRecordsAreSkippedAndReportedAsSix) {
  DbWriter w = ShopDatabase(3);
  // A negative type number marks the slot as deleted while its address stays intact.
  std::string gone = DbWriter::Slot(-1, Address(1, 2), 40);
  w.PutSlot(kCityFile, 2, gone);
  Mount(w);
  ASSERT_EQ(DbOpen("shop", "o"), kDbOk);
  uint32_t city = Address(1, 2);
  EXPECT_EQ(DbSetCurrentRecord(&city, -1), kDbDeleted);
  // The refused call leaves no current record, not the one it was asked for.
  EXPECT_EQ(DbGetCurrentRecord(city, -1), kDbNoCurrent);
  ASSERT_EQ(DbFirstRecordOfType(10001, -1), kDbOk);
  ASSERT_EQ(DbNextRecordOfType(-1), kDbOk);
  EXPECT_EQ(Current(), Address(1, 3));
}

TEST_F(DbTest, SetsAreWalkedAndCountedFromTheirOwner) {
  MountShop(3, 4);
  uint32_t count = 0;
  ASSERT_EQ(DbCountMembers(20000, count, -1), kDbOk);  // the system record owns the cities
  EXPECT_EQ(count, 3u);
  ASSERT_EQ(DbFindFirstMember(20000, -1), kDbOk);
  // Set 20001 has no owner until DbSetOwnerToCurrent names one; the system record's set 20000 has
  // its owner from the open on.
  EXPECT_EQ(DbCountMembers(20001, count, -1), kDbNoOwner);
  EXPECT_EQ(DbFindNextMember(20001, -1), kDbNoOwner);
  ASSERT_EQ(DbFindNextMember(20000, -1), kDbOk);  // the second city
  // Naming an owner also puts the position before its first member, which is why DbFindNextMember
  // can start the walk. The owner is the second city, index 1, so its streets hold 1000 to 1003.
  ASSERT_EQ(DbSetOwnerToCurrent(20001, -1), kDbOk);
  ASSERT_EQ(DbFindNextMember(20001, -1), kDbOk);  // right after: the first member
  std::vector<int32_t> streets{StreetValue()};
  while (DbFindNextMember(20001, -1) == kDbOk) streets.push_back(StreetValue());
  EXPECT_EQ(DbStatus(), kDbEndOfSet);
  EXPECT_EQ(streets, (std::vector<int32_t>{1000, 1001, 1002, 1003}));
  ASSERT_EQ(DbCountMembers(20001, count, -1), kDbOk);
  EXPECT_EQ(count, 4u);
  EXPECT_EQ(DbSetOwnerToCurrent(20001, -1), kDbNotOwnerType);  // a street is current
  ASSERT_EQ(DbCountMembers(20001, count, -1), kDbOk);  // the old owner stays
  EXPECT_EQ(DbFindFirstMember(20005, -1), kDbBadSet);
}

TEST_F(DbTest, AnEmptySetGivesOneAndCountZero) {
  MountShop(2, 0);
  ASSERT_EQ(DbFirstRecordOfType(10001, -1), kDbOk);
  ASSERT_EQ(DbSetOwnerToCurrent(20001, -1), kDbOk);
  EXPECT_EQ(DbFindFirstMember(20001, -1), kDbEndOfSet);
  // Starts at 9 so that a count left unwritten could not pass for zero.
  uint32_t count = 9;
  EXPECT_EQ(DbCountMembers(20001, count, -1), kDbOk);
  EXPECT_EQ(count, 0u);
}

TEST_F(DbTest, AMemberOfAnotherOwnerEndsTheWalkWithTen) {
  DbWriter w = ShopDatabase(2, 2);
  std::string stray = DbWriter::Slot(2, Address(2, 2), 24);
  DbWriter::PutPointer(stray, 6, Address(1, 2), Address(2, 1), 0);  // claims the other city
  w.PutSlot(kStreetFile, 2, stray);
  Mount(w);
  ASSERT_EQ(DbOpen("shop", "o"), kDbOk);
  ASSERT_EQ(DbFirstRecordOfType(10001, -1), kDbOk);
  ASSERT_EQ(DbSetOwnerToCurrent(20001, -1), kDbOk);
  ASSERT_EQ(DbFindFirstMember(20001, -1), kDbOk);
  // Street 1 still leads to the stray, so this step succeeds; the foreign owner is noticed when
  // the walk tries to go on from it.
  ASSERT_EQ(DbFindNextMember(20001, -1), kDbOk);
  EXPECT_EQ(DbFindNextMember(20001, -1), kDbNotOwner);
}

TEST_F(DbTest, TwoDatabasesKeepTheirCurrentRecordsAcrossSwitches) {
  ContainerWriter c;
  for (const auto& [n, b] : ShopDatabase(3, 1, "a").Files()) c.Add(n, b);
  for (const auto& [n, b] : ShopDatabase(5, 1, "b").Files()) c.Add(n, b);
  ASSERT_TRUE(AttachBytes(0, c.Bytes()));
  ASSERT_EQ(DbOpen("a;b", "o"), kDbOk);
  EXPECT_EQ(DbGetDatabaseNumber("b"), 1);
  EXPECT_EQ(DbGetDatabaseNumber("x\\b"), kDbBadDatabase);
  EXPECT_EQ(DbGetDatabaseNumber("abcdefgh"), kDbNameTooLong);
  ASSERT_EQ(DbFirstRecordOfType(10001, -1), kDbOk);
  ASSERT_EQ(DbNextRecordOfType(-1), kDbOk);
  // Works on database 1 for this one call: database 0 stays current, yet database 1 remembers the
  // record found, as the switch below shows.
  ASSERT_EQ(DbLastRecordOfType(10001, 1), kDbOk);
  EXPECT_EQ(Current(), Address(1, 2));  // database 0 again, its record restored
  ASSERT_EQ(DbSetCurrentDatabase(1), kDbOk);
  EXPECT_EQ(Current(), Address(1, 5));
  EXPECT_EQ(DbSetCurrentDatabase(1), kDbOk);
  EXPECT_EQ(DbSetCurrentDatabase(2), kDbBadDatabase);
  uint8_t buffer[56];
  ASSERT_EQ(DbGetInternalTable(9, 0, 1, buffer, 56), kDbOk);
  DbDatabaseEntry entry;
  std::memcpy(&entry, buffer, sizeof entry);
  EXPECT_STREQ(entry.name, "b");
  // Files are numbered through across the open databases: "a" takes 0 to 3, so "b" begins at 4 and
  // its city file, number 1 within "b", is 5. Record addresses keep the number within the
  // database, hence Address(1, 5) above.
  EXPECT_EQ(entry.firstFile, 4);
  int16_t records = 0;
  ASSERT_EQ(DbGetInternalTable(0, 20, 0, {reinterpret_cast<uint8_t*>(&records), 2}, 2), kDbOk);
  EXPECT_EQ(records, 3);
  // Record entries run through as well: "a" holds rows 0 to 2, so row 4 is the second record of
  // "b".
  ASSERT_EQ(DbGetInternalTable(3, 0, 4, buffer, 12), kDbOk);  // b's city record: absolute file
  DbRecordEntry city;
  std::memcpy(&city, buffer, sizeof city);
  EXPECT_EQ(city.file, 5);
  EXPECT_EQ(DbGetInternalTable(12, 0, 0, buffer, 4), kDbBadTableSelector);
  EXPECT_EQ(DbGetInternalTable(3, 0, 99, buffer, 12), kDbBadTableSelector);
}

}  // namespace
}  // namespace ostrel
