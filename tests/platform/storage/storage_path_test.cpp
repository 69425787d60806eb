/*
 * Pins down how device paths become host paths. MapDevicePath gives an empty result for a path it
 * refuses; otherwise it yields a host path in which parts that exist take the host's spelling and
 * new ones keep the caller's. The fixture makes its TestRoot the device root, so expected paths
 * are built from Internal() and Card(). FolderListings serves to show that repeated lookups do not
 * list a folder again, and the last test checks single names and patterns without any folder.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/storage/device_path.h"
#include "platform/storage/device_root.h"
#include "platform/storage/folder_index.h"
#include "tests/support/test_root.h"

namespace ostrel::storage {
namespace {

class DevicePathTest : public ::testing::Test {
 protected:
  DevicePathTest() : root_(true) { SetDeviceRoot(root_.Path()); }
  ostrel::testing::TestRoot root_;
};

TEST_F(DevicePathTest, MapsBothRootsInEitherSpelling) {
  // This test writes no files, so the table also shows that mapping does not need the entry to
  // exist: sub/x.txt maps although sub was never made. A trailing backslash after the root adds
  // nothing.
  struct Case {
    const char* device;
    std::filesystem::path host;
  } cases[] = {
      {"\\DaVadero\\MEMORY.DAT", root_.Internal() / "MEMORY.DAT"},
      {"DaVadero\\MEMORY.DAT", root_.Internal() / "MEMORY.DAT"},
      {"\\SD Card\\detail00.imi", root_.Card() / "detail00.imi"},
      {"sd card\\detail00.imi", root_.Card() / "detail00.imi"},
      {"\\DaVadero", root_.Internal()},
      {"\\DaVadero\\", root_.Internal()},
      {"DAVADERO\\sub\\x.txt", root_.Internal() / "sub" / "x.txt"},
      // Trailing dots and blanks do not count, as on the device.
      {"\\DaVadero\\README.", root_.Internal() / "README"},
      {"\\DaVadero\\sub. \\x.txt", root_.Internal() / "sub" / "x.txt"},
  };
  for (const Case& c : cases) {
    auto host = MapDevicePath(c.device);
    // ASSERT rather than EXPECT, because the next line dereferences the result.
    ASSERT_TRUE(host) << c.device;
    EXPECT_EQ(*host, c.host) << c.device;
  }
}

TEST_F(DevicePathTest, RefusesNamesThatLeaveTheRootOrCannotExistOnTheDevice) {
  // The root and its two backslashes take 10 characters, so this path has 260.
  const std::string tooLong = "\\DaVadero\\" + std::string(250, 'a');
  // The cases cover names made of dots and blanks, forward slashes, colons, control bytes up to
  // 0x7F, empty parts, wildcards and paths that start with neither root. The name " . " fails
  // because trailing dots and blanks are dropped and nothing remains.
  const char* refused[] = {
      "",
      "\\",
      "\\DaVadero\\..",
      "\\DaVadero\\..\\registry.txt",
      "DaVadero\\sub\\..\\..\\x",
      "\\DaVadero\\.",
      "\\DaVadero\\...",
      "\\DaVadero\\ . ",
      "\\DaVadero\\a/b",
      "\\DaVadero\\..%2f/x",
      "/etc/passwd",
      "\\/etc/passwd",
      "\\DaVadero\\/etc/passwd",
      "C:\\DaVadero\\x",
      "\\DaVadero\\C:x",
      "\\DaVadero\\x\x01y",
      "\\DaVadero\\x\ny",
      "\\DaVadero\\x\x7Fy",
      "\\DaVadero\\\\x",
      "\\\\DaVadero\\x",
      "\\DaVadero\\*.*",
      "\\DaVadero\\a?b",
      "\\DaVadero\\a|b",
      "\\DaVadero\\a\"b",
      "\\DaVadero\\a<b>",
      "\\Windows\\x",
      "registry.txt",
      "\\registry.txt",
      "..\\DaVadero\\x",
      tooLong.c_str(),
  };
  for (const char* path : refused) {
    EXPECT_FALSE(MapDevicePath(path)) << "accepted: " << path;
  }
}

TEST_F(DevicePathTest, LongestDevicePathIsAccepted) {
  std::string longest = "\\DaVadero\\" + std::string(kMaxDevicePath - 10, 'a');
  // Guards the 10 above: if the root's name changed length, the path would no longer sit exactly
  // on the limit.
  ASSERT_EQ(longest.size(), kMaxDevicePath);
  EXPECT_TRUE(MapDevicePath(longest));
}

TEST_F(DevicePathTest, FindsExistingEntriesWithoutCase) {
  // Folder and file parts are both matched without case, and the result carries the host's
  // spelling of each.
  root_.WriteFile("DaVadero/MEMORY.DAT", "x");
  root_.WriteFile("DaVadero/Maps/Detail00.IMI", "y");
  EXPECT_EQ(*MapDevicePath("\\DaVadero\\memory.dat"), root_.Internal() / "MEMORY.DAT");
  EXPECT_EQ(*MapDevicePath("\\DaVadero\\MAPS\\detail00.imi"),
            root_.Internal() / "Maps" / "Detail00.IMI");
  // A new name keeps its spelling.
  EXPECT_EQ(*MapDevicePath("\\DaVadero\\New.Txt"), root_.Internal() / "New.Txt");
}

TEST_F(DevicePathTest, ExactSpellingWinsOverACaseTwin) {
  // This needs a host folder that tells case apart; elsewhere the second write would go into the
  // first file. With both twins present a match without case alone would be ambiguous.
  root_.WriteFile("DaVadero/a.txt", "lower");
  root_.WriteFile("DaVadero/A.TXT", "upper");
  EXPECT_EQ(*MapDevicePath("\\DaVadero\\A.TXT"), root_.Internal() / "A.TXT");
  EXPECT_EQ(*MapDevicePath("\\DaVadero\\a.txt"), root_.Internal() / "a.txt");
}

// After the first lookup in a folder, names made, renamed or removed there
// by anyone are followed without listing the folder again; a folder put in
// the place of another is listed afresh.
TEST_F(DevicePathTest, LookupsFollowChangesWithoutListingTheFolderAgain) {
  namespace fs = std::filesystem;
  root_.WriteFile("DaVadero/Jobs/Old.Job", "x");
  const fs::path jobs = root_.Internal() / "Jobs";
  EXPECT_EQ(*MapDevicePath("\\DaVadero\\Jobs\\OLD.JOB"), jobs / "Old.Job");
  // Taken after the first lookup, which may have listed the folders. The count has to stay the
  // same through the creation, rename and removal that follow.
  const uint64_t listings = FolderListings();
  root_.WriteFile("DaVadero/Jobs/New.Job", "y");
  EXPECT_EQ(*MapDevicePath("\\DaVadero\\Jobs\\NEW.JOB"), jobs / "New.Job");
  fs::rename(jobs / "Old.Job", jobs / "Renamed.Job");
  // Nothing has this name any more, so the caller's spelling comes back as for a new file; a stale
  // index would still answer Old.Job.
  EXPECT_EQ(*MapDevicePath("\\DaVadero\\Jobs\\OLD.JOB"), jobs / "OLD.JOB");
  EXPECT_EQ(*MapDevicePath("\\DaVadero\\Jobs\\renamed.job"), jobs / "Renamed.Job");
  fs::remove(jobs / "New.Job");
  EXPECT_EQ(*MapDevicePath("\\DaVadero\\Jobs\\NEW.JOB"), jobs / "NEW.JOB");
  EXPECT_EQ(FolderListings(), listings);
  // The path stays the same but the folder is another one, so names must now come from its own
  // contents. The listing count is no longer compared, since a new listing is expected here.
  fs::remove_all(jobs);
  root_.WriteFile("DaVadero/Jobs/Other.Job", "z");
  EXPECT_EQ(*MapDevicePath("\\DaVadero\\Jobs\\OTHER.JOB"), jobs / "Other.Job");
  EXPECT_EQ(*MapDevicePath("\\DaVadero\\Jobs\\NEW.JOB"), jobs / "NEW.JOB");
}

TEST_F(DevicePathTest, CodePageNamesBecomeUtf8HostNames) {
  // 0xE9 is e-acute in the device's code page; its case twin is 0xC9.
  EXPECT_EQ(*MapDevicePath("\\DaVadero\\caf\xE9.txt"), root_.Internal() / "caf\xC3\xA9.txt");
  // C3 89 is the capital letter in UTF-8, so matching without case has to reach beyond ASCII: the
  // request with E9 finds this file.
  root_.WriteFile("DaVadero/CAF\xC3\x89.TXT", "z");
  EXPECT_EQ(*MapDevicePath("\\DaVadero\\caf\xE9.txt"), root_.Internal() / "CAF\xC3\x89.TXT");
  // 0x81 is unassigned in the code page.
  EXPECT_FALSE(MapDevicePath("\\DaVadero\\x\x81.txt"));
}

// IsValidName judges one part of a path, so a backslash fails it. A pattern may also hold * and ?,
// but a separator or a bare .. is still refused.
TEST(DeviceNames, PlainNamesAndPatterns) {
  EXPECT_TRUE(IsValidName("MEMORY.DAT"));
  EXPECT_TRUE(IsValidName("R___A24.123"));
  EXPECT_TRUE(IsValidName(".hidden"));
  EXPECT_FALSE(IsValidName("a\\b"));
  EXPECT_FALSE(IsValidName(""));
  EXPECT_FALSE(IsValidName("*.IMI"));
  EXPECT_TRUE(IsValidPattern("*.IMI"));
  EXPECT_TRUE(IsValidPattern("detail??.imi"));
  EXPECT_FALSE(IsValidPattern("..\\*.*"));
  EXPECT_FALSE(IsValidPattern(".."));
}

}  // namespace
}  // namespace ostrel::storage
