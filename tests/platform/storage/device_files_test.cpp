/*
 * Exercises opening, deleting, folder checks and room queries through backslash device paths, and
 * compares the outcome with what the host folder of a TestRoot holds. The base fixture makes its
 * own TestRoot the device root, so a path under \DaVadero lands in that root's internal folder.
 * Two derived fixtures also override the reported room, one with fixed numbers and one counted
 * from the files, and take the override back in their destructors.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/storage/device_files.h"
#include "platform/storage/device_root.h"
#include "platform/storage/small_volume.h"
#include "platform/storage/volume_space.h"
#include "tests/support/test_root.h"

namespace ostrel::storage {
namespace {

class DeviceFilesTest : public ::testing::Test {
 protected:
  // root_ is a member, so it is built before this body runs and its path is ready. googletest
  // makes a new fixture for each test, so the device root moves to a new folder each time.
  DeviceFilesTest() { SetDeviceRoot(root_.Path()); }

  // The stream decides, not the reported reason: an open that succeeds counts as kNone. The file
  // is closed at once, so a table of cases leaves no handle open.
  OpenFailure FailureOf(const char* path, const char* mode) {
    OpenFailure failure = OpenFailure::kNone;
    std::FILE* f = OpenDeviceFile(path, mode, &failure);
    if (f) std::fclose(f);
    return f ? OpenFailure::kNone : failure;
  }

  // The file is written first, while it still can be. Only the owner's write bit is then taken
  // away; the path starts at the root above both device folders, hence the DaVadero/ prefix.
  void MakeReadOnly(const char* relative) {
    root_.WriteFile(relative, "keep");
    std::filesystem::permissions(root_.Path() / relative, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
  }

  ostrel::testing::TestRoot root_;
};

TEST_F(DeviceFilesTest, OpensWritesAndReadsBackThroughDevicePaths) {
  std::FILE* out = OpenDeviceFile("\\DaVadero\\Memory.Dat", "wb");
  ASSERT_NE(out, nullptr);
  std::fputs("hello", out);
  EXPECT_TRUE(FlushToMedium(out));
  std::fclose(out);
  EXPECT_EQ(root_.ReadFile("DaVadero/Memory.Dat"), "hello");
  // Read back in another case and without the leading backslash, so the lookup has to find the
  // entry made above.
  std::FILE* in = OpenDeviceFile("DaVadero\\MEMORY.DAT", "rb");
  ASSERT_NE(in, nullptr);
  char buffer[8] = {};
  EXPECT_EQ(std::fread(buffer, 1, sizeof buffer, in), 5u);
  std::fclose(in);
}

TEST_F(DeviceFilesTest, TellsWhyAnOpenFailed) {
  std::filesystem::create_directories(root_.Internal() / "folder");
  MakeReadOnly("DaVadero/locked");
  // kNameInUse stands for a name that exists but cannot be opened that way: a folder, or a
  // read-only file in a writing mode. kNameRefused comes from the path's own form, and kOther from
  // a missing file, parent folder or card.
  struct Case {
    const char* path;
    const char* mode;
    OpenFailure failure;
  } cases[] = {
      {"\\DaVadero\\folder", "rb", OpenFailure::kNameInUse},
      {"\\DaVadero\\folder", "wb", OpenFailure::kNameInUse},
      {"\\DaVadero\\locked", "wb", OpenFailure::kNameInUse},
      {"\\DaVadero\\locked", "ab", OpenFailure::kNameInUse},
      {"\\DaVadero\\locked", "r+b", OpenFailure::kNameInUse},
      {"\\DaVadero\\locked", "rb", OpenFailure::kNone},
      {"\\DaVadero\\..\\x", "wb", OpenFailure::kNameRefused},
      {"\\DaVadero\\a:b", "wb", OpenFailure::kNameRefused},
      {"\\DaVadero\\missing", "rb", OpenFailure::kOther},
      {"\\DaVadero\\nofolder\\x", "wb", OpenFailure::kOther},
      {"\\SD Card\\x", "wb", OpenFailure::kOther},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FailureOf(c.path, c.mode), c.failure) << c.path << " " << c.mode;
  }
  // A "wb" open that got through would have cut the file to nothing, so the old text shows that
  // the refusals came first.
  EXPECT_EQ(root_.ReadFile("DaVadero/locked"), "keep");
}

TEST_F(DeviceFilesTest, DeletesFilesOnly) {
  root_.WriteFile("DaVadero/old.txt", "x");
  std::filesystem::create_directories(root_.Internal() / "folder");
  MakeReadOnly("DaVadero/locked");
  EXPECT_TRUE(DeleteDeviceFile("\\DaVadero\\OLD.TXT"));
  EXPECT_FALSE(std::filesystem::exists(root_.Internal() / "old.txt"));
  // A second delete fails: a missing file is not reported as deleted.
  EXPECT_FALSE(DeleteDeviceFile("\\DaVadero\\old.txt"));
  EXPECT_FALSE(DeleteDeviceFile("\\DaVadero\\folder"));
  // On a POSIX host removing a file depends on the folder's permissions, not the file's, so the
  // read-only refusal has to come from the storage code.
  EXPECT_FALSE(DeleteDeviceFile("\\DaVadero\\locked"));
  EXPECT_FALSE(DeleteDeviceFile("\\DaVadero\\..\\DaVadero\\locked"));
  EXPECT_TRUE(std::filesystem::exists(root_.Internal() / "locked"));
}

TEST_F(DeviceFilesTest, FolderTest) {
  EXPECT_TRUE(IsDeviceFolder("\\DaVadero"));
  EXPECT_FALSE(IsDeviceFolder("\\SD Card"));
  root_.AddCard();
  EXPECT_TRUE(IsDeviceFolder("\\sd card"));
  root_.WriteFile("DaVadero/file", "");
  EXPECT_FALSE(IsDeviceFolder("\\DaVadero\\file"));
}

class VolumeSpaceTest : public DeviceFilesTest {
 protected:
  // The override outlives the fixture object; clearing it here also covers a test that left early
  // through a failed ASSERT.
  ~VolumeSpaceTest() override { SetVolumeSpaceForTesting(std::nullopt); }
};

TEST_F(VolumeSpaceTest, AgreesWithTheHostIn64Bits) {
  VolumeSpace space;
  ASSERT_TRUE(GetVolumeSpace("\\DaVadero", space));
  std::filesystem::space_info host = std::filesystem::space(root_.Internal());
  EXPECT_EQ(space.total, host.capacity);
  // Other processes write meanwhile; the free room agrees within 256 MiB.
  const uint64_t slack = 256ull << 20;
  // The slack is added on either side, never subtracted, because unsigned numbers would wrap on a
  // nearly full disk.
  EXPECT_LE(space.free, host.available + slack);
  EXPECT_GE(space.free + slack, host.available);
  EXPECT_LE(space.free, space.total);
}

TEST_F(VolumeSpaceTest, FailsWithZerosWhereThereIsNoFolder) {
  // Starts at 1 and 1 so that the zeros below can only come from the failed call.
  VolumeSpace space{1, 1};
  EXPECT_FALSE(GetVolumeSpace("\\SD Card", space));
  EXPECT_EQ(space.total, 0u);
  EXPECT_EQ(space.free, 0u);
  EXPECT_FALSE(GetVolumeSpace("\\DaVadero\\..", space));
}

TEST_F(VolumeSpaceTest, TestOverrideIsReportedForExistingFolders) {
  // Both numbers lie above 4 GiB, so a cut to 32 bits would show: 6 GiB would turn into 2 GiB and
  // 5 GiB into 1 GiB.
  SetVolumeSpaceForTesting(VolumeSpace{6ull << 30, 5ull << 30});
  VolumeSpace space;
  ASSERT_TRUE(GetVolumeSpace("\\DaVadero", space));
  EXPECT_EQ(space.total, 6ull << 30);
  EXPECT_EQ(space.free, 5ull << 30);
  // The override replaces the numbers, not the check that the folder exists.
  EXPECT_FALSE(GetVolumeSpace("\\SD Card", space));
}

// The small volume of the tests: free room is the capacity less the files'
// whole blocks; a stream keeps to it (what fits is stored, the rest fails
// as on a full medium), appends and seeks as any other, commits to the
// medium; deleting a file gives its room back.
class SmallVolumeTest : public DeviceFilesTest {
 protected:
  ~SmallVolumeTest() override { SimulateSmallVolumeForTesting(std::nullopt); }
  // Dereferences the optional unchecked, so a simulated volume must be switched on before this is
  // called.
  static uint64_t Free() { return SmallVolumeSpaceNow()->free; }
};

TEST_F(SmallVolumeTest, FillsAsFilesGrowAndRefusesWhatDoesNotFit) {
  root_.WriteFile("DaVadero/old.bin", std::string(5000, 'o'));  // two blocks
  // Files already there count against the capacity: 10 blocks less the 2 of old.bin leave 8.
  SimulateSmallVolumeForTesting(10 * kSmallVolumeBlock);
  EXPECT_EQ(Free(), 8 * kSmallVolumeBlock);
  VolumeSpace space;
  ASSERT_TRUE(GetVolumeSpace("\\DaVadero", space));
  EXPECT_EQ(space.total, 10 * kSmallVolumeBlock);
  EXPECT_EQ(space.free, 8 * kSmallVolumeBlock);

  std::FILE* out = OpenDeviceFile("\\DaVadero\\new.bin", "wb");
  ASSERT_NE(out, nullptr);
  const std::string block(kSmallVolumeBlock, 'n');
  for (int i = 0; i < 3; ++i) ASSERT_EQ(std::fwrite(block.data(), 1, block.size(), out), block.size());
  // Flushed before counting, as stdio may still hold written bytes in its buffer. Three new blocks
  // take the free room from 8 to 5.
  ASSERT_TRUE(FlushToMedium(out));
  EXPECT_EQ(Free(), 5 * kSmallVolumeBlock);
  ASSERT_EQ(std::fseek(out, 100, SEEK_SET), 0);
  ASSERT_EQ(std::fwrite("rewritten", 1, 9, out), 9u);
  ASSERT_TRUE(FlushToMedium(out));
  EXPECT_EQ(Free(), 5 * kSmallVolumeBlock) << "writing within the file takes no room";
  // Six blocks against five free: five are stored, so new.bin ends at 3 + 5 = 8 blocks and fwrite
  // returns a short count.
  const std::string tooMuch(6 * kSmallVolumeBlock, 'x');
  std::fseek(out, 0, SEEK_END);
  EXPECT_LT(std::fwrite(tooMuch.data(), 1, tooMuch.size(), out), tooMuch.size()) << "the medium is full";
  std::fclose(out);
  EXPECT_EQ(Free(), 0u);
  EXPECT_EQ(std::filesystem::file_size(root_.Internal() / "new.bin"), 8 * kSmallVolumeBlock);
  EXPECT_EQ(root_.ReadFile("DaVadero/new.bin").substr(100, 9), "rewritten");

  std::FILE* more = OpenDeviceFile("\\DaVadero\\old.bin", "ab");
  ASSERT_NE(more, nullptr);
  // No block is free, but old.bin has 5000 bytes in two blocks of 4096, and 8192 - 5000 = 3192.
  EXPECT_EQ(std::fwrite(block.data(), 1, 3192, more), 3192u) << "the last block's rest still fits";
  EXPECT_TRUE(FlushToMedium(more));
  // One byte more would need a third block. fputs may just fill the buffer, so the failure is read
  // from FlushToMedium.
  std::fputs("!", more);
  EXPECT_FALSE(FlushToMedium(more));
  std::fclose(more);
  EXPECT_EQ(std::filesystem::file_size(root_.Internal() / "old.bin"), 2 * kSmallVolumeBlock);

  ASSERT_TRUE(DeleteDeviceFile("\\DaVadero\\new.bin"));
  EXPECT_EQ(Free(), 8 * kSmallVolumeBlock);
  SimulateSmallVolumeForTesting(std::nullopt);
  EXPECT_FALSE(SmallVolumeSpaceNow().has_value());
}

}  // namespace
}  // namespace ostrel::storage
