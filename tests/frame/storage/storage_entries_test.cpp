/*
 * Walks the storage roots entry by entry and looks up single names, checking the name, size,
 * attributes and time fields filled into a FileEntry. A walk keeps its place in a StorageWalk
 * object: a call with true starts it and calls with false go on until kStorageNoMoreFiles. File
 * times are set on the host first, then read back both as GPS week and seconds and as calendar
 * fields.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "frame/storage/storage_entries.h"
#include "platform/storage/device_root.h"
#include "platform/storage/dos_attributes.h"
#include "tests/support/maths_constants.h"
#include "tests/support/test_root.h"

namespace ostrel {
namespace {

using testing::kSecondsPerWeek;

// That is 3657 days of 86400 seconds: ten years with two leap days, plus five days.
constexpr int64_t kGpsEpochUnix = 315964800;  // 1980-01-06 00:00:00 UTC

class StorageEntriesTest : public ::testing::Test {
 protected:
  StorageEntriesTest() { storage::SetDeviceRoot(root_.Path()); }

  // Sets access and modification time alike. A failed assertion here leaves this helper, not the
  // calling test.
  void SetTime(const std::filesystem::path& relative, int64_t unixSeconds) {
    timespec times[2] = {{unixSeconds, 0}, {unixSeconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (root_.Path() / relative).c_str(), times, 0), 0);
  }

  // A result other than kStorageOk ends the loop, so an error looks the same as the end of the
  // walk.
  std::vector<std::string> Walk(int root) {
    std::vector<std::string> names;
    StorageWalk walk;
    FileEntry entry{};
    for (StorageError e = StorageFindEntry(walk, entry, true, root); e == kStorageOk;
         e = StorageFindEntry(walk, entry, false, root)) {
      names.emplace_back(entry.name);
    }
    return names;
  }

  ostrel::testing::TestRoot root_;
};

TEST_F(StorageEntriesTest, EmptyFolderAndTheEndOfAWalkGiveNoMoreFiles) {
  StorageWalk walk;
  FileEntry entry{};
  EXPECT_EQ(StorageFindEntry(walk, entry, false, 0), kStorageNoMoreFiles);  // no walk open
  EXPECT_EQ(StorageFindEntry(walk, entry, true, 0), kStorageNoMoreFiles);
  EXPECT_EQ(StorageFindEntry(walk, entry, false, 0), kStorageNoMoreFiles);
  root_.WriteFile("DaVadero/only", "1");
  // The walk that had ended is started afresh through the internal-root variant and sees the file
  // added since.
  EXPECT_EQ(StorageFindInternalEntry(walk, entry, true), kStorageOk);
  EXPECT_STREQ(entry.name, "only");
  EXPECT_EQ(StorageFindInternalEntry(walk, entry, false), kStorageNoMoreFiles);
  EXPECT_EQ(StorageFindInternalEntry(walk, entry, false), kStorageNoMoreFiles);
}

TEST_F(StorageEntriesTest, WalksEveryEntryOfTheRootIncludingFolders) {
  root_.WriteFile("DaVadero/b.qvj", "22");
  root_.WriteFile("DaVadero/A.DAT", "1");
  root_.WriteFile("DaVadero/maps/inner.imi", "3");
  root_.AddCard();
  root_.WriteFile("SD Card/card.imi", "4");
  // inner.imi is absent because a walk lists the folder itself without going into it.
  EXPECT_EQ(Walk(0), (std::vector<std::string>{"A.DAT", "b.qvj", "maps"}));
  EXPECT_EQ(Walk(2), (std::vector<std::string>{"card.imi"}));
  EXPECT_EQ(Walk(5), (std::vector<std::string>{"card.imi"}));  // the best root: the card
}

TEST_F(StorageEntriesTest, WalksOnTwoObjectsRunIndependently) {
  root_.WriteFile("DaVadero/1", "");
  root_.WriteFile("DaVadero/2", "");
  root_.WriteFile("DaVadero/3", "");
  StorageWalk a, b;
  FileEntry ea{}, eb{};
  ASSERT_EQ(StorageFindEntry(a, ea, true, 0), kStorageOk);
  ASSERT_EQ(StorageFindEntry(a, ea, false, 0), kStorageOk);
  ASSERT_EQ(StorageFindEntry(b, eb, true, 0), kStorageOk);
  // Walk a stood on "2" when b started at "1"; a place shared between them would give "2" here
  // instead of "3".
  ASSERT_EQ(StorageFindEntry(a, ea, false, 0), kStorageOk);
  EXPECT_STREQ(ea.name, "3");
  EXPECT_STREQ(eb.name, "1");
  // Starting again restarts only this walk.
  ASSERT_EQ(StorageFindEntry(a, ea, true, 0), kStorageOk);
  EXPECT_STREQ(ea.name, "1");
  ASSERT_EQ(StorageFindEntry(b, eb, false, 0), kStorageOk);
  EXPECT_STREQ(eb.name, "2");
}

TEST_F(StorageEntriesTest, FileTimeInGpsAndCalendarTerms) {
  struct Case {
    int64_t unix;
    int16_t month, day, yearSince1900;
    const char* timeText;
  } cases[] = {
      {951827696, 2, 29, 100, "123456.00"},   // 2000-02-29 12:34:56
      {kGpsEpochUnix, 1, 6, 80, "000000.00"}, // the GPS epoch
      {1704067199, 12, 31, 123, "235959.00"}, // 2023-12-31 23:59:59
      {4107542400, 3, 1, 200, "000000.00"},   // 2100-03-01: 2100 is no leap year
  };
  root_.WriteFile("DaVadero/t.dat", "x");
  for (const Case& c : cases) {
    SetTime("DaVadero/t.dat", c.unix);
    FileEntry entry{};
    ASSERT_EQ(StorageGetEntry("t.dat", entry, 0), kStorageOk);
    // GPS time has no leap seconds: whole weeks and seconds since the epoch.
    int64_t sinceEpoch = c.unix - kGpsEpochUnix;
    // For the first case 951827696 - 315964800 = 635862896, which is week 1051 and second 218096:
    // two days and 12:34:56 into the week. The week number is not wrapped at 1024.
    EXPECT_EQ(entry.gpsWeek, sinceEpoch / kSecondsPerWeek) << c.unix;
    EXPECT_EQ(entry.gpsSeconds, sinceEpoch % kSecondsPerWeek) << c.unix;
    EXPECT_EQ(entry.month, c.month) << c.unix;
    EXPECT_EQ(entry.day, c.day) << c.unix;
    EXPECT_EQ(entry.yearSince1900, c.yearSince1900) << c.unix;
    EXPECT_STREQ(entry.timeText, c.timeText) << c.unix;
  }
}

TEST_F(StorageEntriesTest, TimesBeforeTheGpsEpochAreHeldAtTheEpoch) {
  root_.WriteFile("DaVadero/old", "x");
  // Unix time 0 would give a negative week. The calendar fields are held as well, so the year
  // reads 80 and not 70.
  SetTime("DaVadero/old", 0);  // 1970
  FileEntry entry{};
  ASSERT_EQ(StorageGetEntry("old", entry, 0), kStorageOk);
  EXPECT_EQ(entry.gpsWeek, 0);
  EXPECT_EQ(entry.gpsSeconds, 0u);
  EXPECT_EQ(entry.yearSince1900, 80);
}

TEST_F(StorageEntriesTest, NamedEntrySizeAndAttributes) {
  root_.WriteFile("DaVadero/Data.Bin", std::string(4321, 'x'));
  std::filesystem::create_directories(root_.Internal() / "folder");
  FileEntry entry{};
  // The lookup ignores case, but the entry carries the name as it is spelled on the medium.
  ASSERT_EQ(StorageGetEntry("DATA.BIN", entry, 0), kStorageOk);
  EXPECT_STREQ(entry.name, "Data.Bin");
  EXPECT_EQ(entry.size, 4321u);
  EXPECT_EQ(entry.attributes, storage::kAttributeArchive);
  ASSERT_EQ(StorageGetEntry("folder", entry, 0), kStorageOk);
  EXPECT_EQ(entry.attributes, storage::kAttributeDirectory);
  EXPECT_EQ(StorageGetEntry("missing", entry, 0), kStorageNoMoreFiles);
  // An empty name and one that leaves the root give the same result as a file that does not exist.
  EXPECT_EQ(StorageGetEntry("", entry, 0), kStorageNoMoreFiles);
  EXPECT_EQ(StorageGetEntry("..\\x", entry, 0), kStorageNoMoreFiles);
}

TEST(FillFileEntry, SaturatesHugeSizesAndTerminatesLongNames) {
  storage::FindData found;
  found.name = std::string(300, 'n');
  // 5 GiB is 5368709120, above the 32-bit limit of 4294967295; plain truncation would give
  // 1073741824.
  found.size = 5ull << 30;
  found.lastWriteUtc = 951827696;
  FileEntry entry;
  // With no zero bytes beforehand, the terminator found by strlen below must have been written by
  // FillFileEntry.
  std::memset(&entry, 0x55, sizeof entry);
  FillFileEntry(found, entry);
  EXPECT_EQ(entry.size, 0xFFFFFFFFu);
  EXPECT_EQ(std::strlen(entry.name), sizeof entry.name - 1);
}

}  // namespace
}  // namespace ostrel
