/*
 * Runs the file counting and file list functions against a test device tree, where files go under
 * DaVadero for root 0 and SD Card for root 2. The tests write files, count or list them by
 * pattern, then compare the records, the table of counts and first indexes per root, and single
 * lookups. The device root is a setting outside the fixture, so it must be set before a storage
 * call is made.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frame/storage/file_list.h"
#include "platform/storage/device_root.h"
#include "tests/support/test_root.h"

namespace ostrel {
namespace {

class FileListTest : public ::testing::Test {
 protected:
  // The body runs after the members are built, so root_ has its path by then although it is
  // declared further down.
  FileListTest() : root_(true) { storage::SetDeviceRoot(root_.Path()); }

  // A 14-byte name fills the field and leaves no terminator, so the length is bounded by the
  // field's size.
  static std::string NameOf(const FileListEntry& entry) {
    return std::string(entry.name, strnlen(entry.name, sizeof entry.name));
  }

  ostrel::testing::TestRoot root_;
};

TEST_F(FileListTest, CountsMatchingFilesWithoutCaseOnRoots0And2) {
  root_.WriteFile("DaVadero/detail00.imi", "1");
  root_.WriteFile("DaVadero/DETAIL01.IMI", "22");
  root_.WriteFile("DaVadero/basemap.vkx", "3");
  root_.WriteFile("DaVadero/folder.imi/x", "");  // a folder is no file
  root_.WriteFile("SD Card/card.Imi", "4444");
  EXPECT_EQ(StorageCountFiles(0, "*.IMI"), 2);
  EXPECT_EQ(StorageCountFiles(2, "*.imi"), 1);
  EXPECT_EQ(StorageCountFiles(5, "*.IMI"), 0);
  EXPECT_EQ(StorageCountFilesInRoot(1, "*.IMI"), 0);
  EXPECT_EQ(StorageCountFilesInRoot(3, "*.IMI"), 0);
  EXPECT_EQ(StorageCountAllFiles("*.IMI"), 3);
  // Two .imi files and basemap.vkx on root 0 plus one on the card make 4; x inside folder.imi is
  // not counted, as the count does not descend.
  EXPECT_EQ(StorageCountAllFiles("*.*"), 4);
  EXPECT_EQ(StorageCountAllFiles("..\\*.*"), 0);
  EXPECT_EQ(StorageCountAllFiles("*.TIF"), 0);
}

TEST_F(FileListTest, BuildsTheListRootByRoot) {
  root_.WriteFile("DaVadero/b.imi", "22");
  root_.WriteFile("DaVadero/a.imi", "1");
  root_.WriteFile("SD Card/c.imi", "333");
  FileList list;
  EXPECT_EQ(BuildFileList(list, "*.IMI"), 3);
  EXPECT_EQ(list.count, 3);
  // Three files give four entries, because the list carries one zeroed record past its count.
  ASSERT_EQ(list.entries.size(), 4u);
  const char* names[] = {"a.imi", "b.imi", "c.imi"};
  const uint32_t sizes[] = {1, 2, 3};
  const int32_t roots[] = {0, 0, 2};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(NameOf(list.entries[i]), names[i]);
    EXPECT_EQ(list.entries[i].size, sizes[i]);
    EXPECT_EQ(list.entries[i].root, roots[i]);
  }
  FileListEntry zero{};
  EXPECT_EQ(std::memcmp(&list.entries[3], &zero, sizeof zero), 0);  // the spare record
  const int16_t counts[] = {2, 0, 1, 0};
  // Each first index is the sum of the counts before it: 0, 0+2, 2+0, 2+1. An empty root still
  // gets one.
  const int16_t firsts[] = {0, 2, 2, 3};
  for (int root = 0; root < 4; ++root) {
    EXPECT_EQ(list.roots.count[root], counts[root]) << root;
    EXPECT_EQ(list.roots.first[root], firsts[root]) << root;
  }
}

TEST_F(FileListTest, NamesOfFourteenBytesFillTheFieldLongerOnesAreLeftOut) {
  root_.WriteFile("DaVadero/abcdefghij.imi", "");    // 14 bytes
  root_.WriteFile("DaVadero/abcdefghijk.imi", "");   // 15 bytes: cannot be held
  root_.WriteFile("DaVadero/abcdefghi.imi", "");     // 13 bytes
  FileList list;
  EXPECT_EQ(BuildFileList(list, "*.imi"), 2);
  EXPECT_EQ(NameOf(list.entries[0]), "abcdefghi.imi");
  EXPECT_EQ(list.entries[0].name[13], '\0');
  // No terminator fits here, so the bytes are compared directly and the zero fields are checked
  // for spill.
  EXPECT_EQ(std::memcmp(list.entries[1].name, "abcdefghij.imi", 14), 0);
  EXPECT_EQ(list.entries[1].zero1, 0);
  EXPECT_EQ(list.entries[1].zero2, 0);
}

TEST_F(FileListTest, ListingStopsAtTheRoomGiven) {
  for (const char* name : {"1.imi", "2.imi", "3.imi"}) root_.WriteFile(std::string("DaVadero/") + name, "");
  // Room for two records against three matching files: the result is what was stored, not what
  // matched.
  FileListEntry entries[2];
  EXPECT_EQ(StorageListFiles(0, "*.imi", entries), 2);
  EXPECT_EQ(StorageListFiles(1, "*.imi", entries), 0);
  FileListRootTable table{};
  EXPECT_EQ(FillFileList(table, "*.imi", entries), 2);
  EXPECT_EQ(table.count[0], 2);
  EXPECT_EQ(table.count[2], 0);
}

TEST_F(FileListTest, ARebuildWithNothingFoundEmptiesTheList) {
  root_.WriteFile("SD Card/old.vkx", "1");
  FileList list;
  ASSERT_EQ(BuildFileList(list, "*.VKX"), 1);
  root_.RemoveCard();
  // The same list object is reused, so the count of 1 from the first build must not survive.
  EXPECT_EQ(BuildFileList(list, "*.VKX"), 0);
  EXPECT_EQ(list.count, 0);
  FileListEntry out{};
  EXPECT_EQ(GetFileListEntry(0, list, out), 0);
  EXPECT_EQ(list.roots.count[2], 0);
}

TEST_F(FileListTest, GetFileListEntryChecksTheIndex) {
  root_.WriteFile("DaVadero/only.imi", "12345");
  FileList list;
  ASSERT_EQ(BuildFileList(list, "*.imi"), 1);
  FileListEntry out;
  // The fill pattern makes a write by a refused lookup visible in the comparison below.
  std::memset(&out, 0x5A, sizeof out);
  FileListEntry untouched = out;
  EXPECT_EQ(GetFileListEntry(1, list, out), 0);  // index == count
  EXPECT_EQ(GetFileListEntry(-1, list, out), 0);
  EXPECT_EQ(std::memcmp(&out, &untouched, sizeof out), 0);
  EXPECT_EQ(GetFileListEntry(0, list, out), 1);
  EXPECT_EQ(NameOf(out), "only.imi");
  EXPECT_EQ(out.size, 5u);
}

}  // namespace
}  // namespace ostrel
