/*
 * Runs the device file functions against a temporary host folder: opening with a reason for
 * failure, deleting, telling folders from files and asking for a volume's room. The fixture makes
 * its TestRoot the device root before each test, so what a device path did can be checked on the
 * host through Internal() and ReadFile. The volume tests add an override of the reported room,
 * which their fixture removes at the end.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/storage/device_files.h"
#include "platform/storage/device_root.h"
#include "platform/storage/volume_space.h"
#include "tests/support/test_root.h"

namespace ostrel::storage {
namespace {

class DeviceFilesTest : public ::testing::Test {
 protected:
  // The storage code finds its root through this call, so it has to come before any device path is
  // used; root_ is already built at this point.
  DeviceFilesTest() { SetDeviceRoot(root_.Path()); }

  // Folds both outcomes into one value so that a table can list them: kNone if a stream came back,
  // else the reason given. Opening has its usual effects, so a "wb" that succeeds empties the
  // file.
  OpenFailure FailureOf(const char* path, const char* mode) {
    OpenFailure failure = OpenFailure::kNone;
    std::FILE* f = OpenDeviceFile(path, mode, &failure);
    if (f) std::fclose(f);
    return f ? OpenFailure::kNone : failure;
  }

  // Leaves a file that can be read but not written by its owner, with a known text by which a
  // caller can tell whether it was touched.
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
  // ReadFile takes the host spelling, so this also shows that a new file keeps the case it was
  // created with.
  EXPECT_EQ(root_.ReadFile("DaVadero/Memory.Dat"), "hello");
  std::FILE* in = OpenDeviceFile("DaVadero\\MEMORY.DAT", "rb");
  ASSERT_NE(in, nullptr);
  char buffer[8] = {};
  // Eight bytes are asked for and five arrive, so the file holds nothing after the text.
  EXPECT_EQ(std::fread(buffer, 1, sizeof buffer, in), 5u);
  std::fclose(in);
}

TEST_F(DeviceFilesTest, TellsWhyAnOpenFailed) {
  std::filesystem::create_directories(root_.Internal() / "folder");
  MakeReadOnly("DaVadero/locked");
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
  // Three cases above tried to open this file for writing, and none may have changed it.
  EXPECT_EQ(root_.ReadFile("DaVadero/locked"), "keep");
}

TEST_F(DeviceFilesTest, DeletesFilesOnly) {
  root_.WriteFile("DaVadero/old.txt", "x");
  std::filesystem::create_directories(root_.Internal() / "folder");
  MakeReadOnly("DaVadero/locked");
  EXPECT_TRUE(DeleteDeviceFile("\\DaVadero\\OLD.TXT"));
  EXPECT_FALSE(std::filesystem::exists(root_.Internal() / "old.txt"));
  EXPECT_FALSE(DeleteDeviceFile("\\DaVadero\\old.txt"));
  EXPECT_FALSE(DeleteDeviceFile("\\DaVadero\\folder"));
  EXPECT_FALSE(DeleteDeviceFile("\\DaVadero\\locked"));
  // The path would lead back to the same file if .. were followed, yet it is refused.
  EXPECT_FALSE(DeleteDeviceFile("\\DaVadero\\..\\DaVadero\\locked"));
  EXPECT_TRUE(std::filesystem::exists(root_.Internal() / "locked"));
}

TEST_F(DeviceFilesTest, FolderTest) {
  EXPECT_TRUE(IsDeviceFolder("\\DaVadero"));
  EXPECT_FALSE(IsDeviceFolder("\\SD Card"));
  root_.AddCard();
  // The card becomes a folder once it exists on the host, and its name is matched without case.
  EXPECT_TRUE(IsDeviceFolder("\\sd card"));
  root_.WriteFile("DaVadero/file", "");
  EXPECT_FALSE(IsDeviceFolder("\\DaVadero\\file"));
}

class VolumeSpaceTest : public DeviceFilesTest {
 protected:
  // Without this the fixed numbers would stay in force for tests that ask for the real room.
  ~VolumeSpaceTest() override { SetVolumeSpaceForTesting(std::nullopt); }
};

TEST_F(VolumeSpaceTest, AgreesWithTheHostIn64Bits) {
  VolumeSpace space;
  ASSERT_TRUE(GetVolumeSpace("\\DaVadero", space));
  std::filesystem::space_info host = std::filesystem::space(root_.Internal());
  // The capacity does not move while other programs write, so it is compared exactly, unlike the
  // free room.
  EXPECT_EQ(space.total, host.capacity);
  // Other processes write meanwhile; the free room agrees within 256 MiB.
  const uint64_t slack = 256ull << 20;
  EXPECT_LE(space.free, host.available + slack);
  EXPECT_GE(space.free + slack, host.available);
  EXPECT_LE(space.free, space.total);
}

TEST_F(VolumeSpaceTest, FailsWithZerosWhereThereIsNoFolder) {
  // Nonzero to begin with, to prove that a failed call overwrites both fields.
  VolumeSpace space{1, 1};
  EXPECT_FALSE(GetVolumeSpace("\\SD Card", space));
  EXPECT_EQ(space.total, 0u);
  EXPECT_EQ(space.free, 0u);
  EXPECT_FALSE(GetVolumeSpace("\\DaVadero\\..", space));
}

TEST_F(VolumeSpaceTest, TestOverrideIsReportedForExistingFolders) {
  // 6 and 5 GiB do not fit in 32 bits, so a narrowed value anywhere on the way would fail the
  // checks.
  SetVolumeSpaceForTesting(VolumeSpace{6ull << 30, 5ull << 30});
  VolumeSpace space;
  ASSERT_TRUE(GetVolumeSpace("\\DaVadero", space));
  EXPECT_EQ(space.total, 6ull << 30);
  EXPECT_EQ(space.free, 5ull << 30);
  EXPECT_FALSE(GetVolumeSpace("\\SD Card", space));
}

}  // namespace
}  // namespace ostrel::storage
