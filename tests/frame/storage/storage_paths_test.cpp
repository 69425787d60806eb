/*
 * Checks how a file name and a root number become a device path with backslashes. Roots 0 and 2
 * name their folders directly, while other numbers resolve to the card if its folder exists and to
 * the internal folder if not. Names that are not plain give an empty path.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "frame/storage/storage_paths.h"
#include "platform/storage/device_root.h"
#include "tests/support/test_root.h"

namespace ostrel {
namespace {

class StoragePathsTest : public ::testing::Test {
 protected:
  StoragePathsTest() { storage::SetDeviceRoot(root_.Path()); }
  ostrel::testing::TestRoot root_;
};

TEST_F(StoragePathsTest, NamedRootsAndTheBestRoot) {
  EXPECT_EQ(BuildStoragePath("MEMORY.DAT", 0), "DaVadero\\MEMORY.DAT");
  EXPECT_EQ(BuildStoragePath("MEMORY.DAT", 2), "SD Card\\MEMORY.DAT");  // named even when absent
  // Numbers outside the range, 6 and -1, are treated like the best root and not refused.
  for (int root : {1, 3, 4, 5, 6, -1}) {
    EXPECT_EQ(BuildStoragePath("MEMORY.DAT", root), "DaVadero\\MEMORY.DAT") << root;
  }
  root_.AddCard();
  for (int root : {1, 3, 4, 5}) {
    EXPECT_EQ(BuildStoragePath("MEMORY.DAT", root), "SD Card\\MEMORY.DAT") << root;
  }
  EXPECT_EQ(BuildStoragePath("MEMORY.DAT", 0), "DaVadero\\MEMORY.DAT");
}

TEST_F(StoragePathsTest, EmptyNameGivesTheRootAlone) {
  EXPECT_EQ(BuildStoragePath("", 0), "DaVadero");
  EXPECT_EQ(BuildStoragePath("", 2), "SD Card");
  EXPECT_EQ(BuildStoragePath("", 5), "DaVadero");
}

TEST_F(StoragePathsTest, WithoutAnyRootFolderThePathHangsOffTheTop) {
  std::filesystem::remove_all(root_.Internal());
  // With no folder to resolve to, the root part is empty and just the separator and the name
  // remain.
  EXPECT_EQ(BuildStoragePath("MEMORY.DAT", 5), "\\MEMORY.DAT");
  EXPECT_EQ(BuildStoragePath("", 3), "\\");
  EXPECT_FALSE(ResolveStorageRoot(1));
}

TEST_F(StoragePathsTest, NamesThatAreNotPlainAreRefused) {
  for (const char* name : {"..", "..\\MEMORY.DAT", "sub\\x", "/etc/passwd", "C:x", "a\x01", ".",
                           "*.DAT", "a/b"}) {
    // An empty path means the name was refused; an empty name is different and gives the root
    // alone.
    EXPECT_EQ(BuildStoragePath(name, 0), "") << name;
  }
}

TEST_F(StoragePathsTest, RootExistence) {
  EXPECT_TRUE(StorageRootExists(0));
  EXPECT_FALSE(StorageRootExists(2));
  root_.AddCard();
  EXPECT_TRUE(StorageRootExists(2));
  // Existence is answered for the named roots 0 and 2, so 5 is false here even though it resolves
  // to a folder.
  for (int root : {1, 3, 4, 5}) EXPECT_FALSE(StorageRootExists(root)) << root;
  root_.RemoveCard();
  EXPECT_FALSE(StorageRootExists(2));
  EXPECT_EQ(ResolveStorageRoot(5), std::optional<int>(0));
}

TEST(BaseMapFileName, CopiesTheDefaultNameWithItsTerminator) {
  // "basemap.vkx" has 11 characters and needs 12 bytes with its terminator; 11 bytes are refused
  // and left untouched.
  std::array<char, 12> exact;
  exact.fill('#');
  EXPECT_EQ(GetBaseMapFileName(exact), 1);
  EXPECT_STREQ(exact.data(), "basemap.vkx");
  std::array<char, 11> small;
  small.fill('#');
  EXPECT_EQ(GetBaseMapFileName(small), 0);
  EXPECT_EQ(small[0], '#');
}

}  // namespace
}  // namespace ostrel
