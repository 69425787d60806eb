/*
 * Covers listing device folders: wildcard matching, the First and Next walk of a FileSearch, the
 * FindData of single entries, and the archive bit. Listed names come back in the device's code
 * page, in an order that ignores case. Clearing the archive bit leaves a record on the host,
 * either in an extended attribute or in a sidecar file, and a later write to the file makes the
 * bit show as set again. The archive tests run once for each form; their fixture picks the form
 * and afterwards restores the attribute form.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <vector>

#include "platform/storage/device_files.h"
#include "platform/storage/device_root.h"
#include "platform/storage/dos_attributes.h"
#include "platform/storage/file_search.h"
#include "tests/support/test_root.h"

namespace ostrel::storage {
namespace {

TEST(MatchesPattern, DeviceWildcardsWithoutCase) {
  struct Case {
    const char* name;
    const char* pattern;
    bool match;
  } cases[] = {
      {"DETAIL00.IMI", "*.IMI", true},   {"detail00.imi", "*.IMI", true},
      {"a.IMI", "*.imi", true},          {"a.IMX", "*.IMI", false},
      {"a.imi.bak", "*.IMI", false},     {"IMI", "*.IMI", false},
      {"a.b", "*.*", true},              {"noext", "*.*", true},
      {"noext", "*", true},              {"noext", "*.", true},
      {"a.b", "*.", false},              {"basemap.vkx", "basemap.*", true},
      {"basemap", "basemap.*", true},    {"detail01.imi", "detail??.imi", true},
      {"detail1.imi", "detail??.imi", false}, {"abc", "a*c", true},
      {"abXbc", "a*bc", true},           {"ab", "a*bc", false},
      {"caf\xE9", "CAF\xC9", true},      {"x", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesPattern(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
  }
}

class FileSearchTest : public ::testing::Test {
 protected:
  FileSearchTest() { SetDeviceRoot(root_.Path()); }

  // First delivers the first match and Next the later ones, so found is valid whenever the loop
  // body runs. A search that finds nothing, or whose path is refused, gives an empty list.
  std::vector<std::string> Names(const std::string& pattern) {
    std::vector<std::string> names;
    FileSearch search;
    FindData found;
    for (bool more = search.First(pattern, found); more; more = search.Next(found)) {
      names.push_back(found.name);
    }
    return names;
  }

  // EXPECT does not leave the helper, so after a failed lookup the caller still gets a FindData,
  // and the failure message names the path.
  FindData Entry(const std::string& devicePath) {
    FindData found;
    EXPECT_TRUE(GetEntryData(devicePath, found)) << devicePath;
    return found;
  }

  ostrel::testing::TestRoot root_;
};

TEST_F(FileSearchTest, FindsMatchesWithoutCaseInNameOrder) {
  root_.WriteFile("DaVadero/b.imi", "1");
  root_.WriteFile("DaVadero/A.IMI", "22");
  root_.WriteFile("DaVadero/c.imx", "333");
  root_.WriteFile("DaVadero/Maps.IMI/inner.imi", "4");
  // Folders match as well as files. The order ignores case: by plain bytes Maps.IMI would come
  // before b.imi, since M is 0x4D and b is 0x62.
  EXPECT_EQ(Names("\\DaVadero\\*.IMI"), (std::vector<std::string>{"A.IMI", "b.imi", "Maps.IMI"}));
  EXPECT_EQ(Names("\\davadero\\*.*"),
            (std::vector<std::string>{"A.IMI", "b.imi", "c.imx", "Maps.IMI"}));
  EXPECT_EQ(Names("\\DaVadero\\maps.imi\\*.*"), (std::vector<std::string>{"inner.imi"}));
}

TEST_F(FileSearchTest, NothingToFindClosesTheSearch) {
  FileSearch search;
  FindData found;
  // The folder is empty and no . or .. entries are reported, so First itself fails. That leaves
  // the search closed, and Next on a closed search just returns false.
  EXPECT_FALSE(search.First("\\DaVadero\\*.*", found));
  EXPECT_FALSE(search.IsOpen());
  EXPECT_FALSE(search.Next(found));
  EXPECT_FALSE(search.First("\\SD Card\\*.*", found));        // no card folder
  EXPECT_FALSE(search.First("\\DaVadero\\..\\*.*", found));   // refused
  EXPECT_FALSE(search.First("*.*", found));                   // no folder at all
}

TEST_F(FileSearchTest, SearchesOnOneFolderDoNotDisturbEachOther) {
  root_.WriteFile("DaVadero/1", "");
  root_.WriteFile("DaVadero/2", "");
  // Each search keeps its own place: b still delivers 2 after a has run to its end.
  FileSearch a, b;
  FindData fa, fb;
  ASSERT_TRUE(a.First("\\DaVadero\\*", fa));
  ASSERT_TRUE(b.First("\\DaVadero\\*", fb));
  EXPECT_EQ(fa.name, "1");
  EXPECT_EQ(fb.name, "1");
  ASSERT_TRUE(a.Next(fa));
  EXPECT_EQ(fa.name, "2");
  EXPECT_FALSE(a.Next(fa));
  // Running out of entries does not close a search, unlike a First that finds nothing.
  EXPECT_TRUE(a.IsOpen());
  ASSERT_TRUE(b.Next(fb));
  EXPECT_EQ(fb.name, "2");
}

TEST_F(FileSearchTest, LeavesOutWhatTheDeviceCannotName) {
  root_.WriteFile("DaVadero/ok.txt", "");
  // The host accepts a colon or a control byte in a name; a device path with either is refused, so
  // listing such a file would offer a name that cannot be opened.
  root_.WriteFile("DaVadero/colon:name", "");
  root_.WriteFile("DaVadero/ctl\x01name", "");
  root_.WriteFile("DaVadero/\xE4\xB8\xAD.txt", "");  // a CJK character: not in the code page
  root_.WriteFile("DaVadero/caf\xC3\xA9.txt", "");
  EXPECT_EQ(Names("\\DaVadero\\*.*"), (std::vector<std::string>{"caf\xE9.txt", "ok.txt"}));
}

TEST_F(FileSearchTest, ReportsSizeTimeAndFolderBits) {
  root_.WriteFile("DaVadero/data.bin", std::string(1234, 'x'));
  std::filesystem::create_directories(root_.Internal() / "sub");
  timespec times[2] = {{951827696, 0}, {951827696, 0}};  // 2000-02-29 12:34:56 UTC
  // utimensat takes the access time first and the write time second; the second is the one checked
  // below.
  ASSERT_EQ(utimensat(AT_FDCWD, (root_.Internal() / "data.bin").c_str(), times, 0), 0);
  FindData file = Entry("\\DaVadero\\DATA.BIN");
  EXPECT_EQ(file.name, "data.bin");
  EXPECT_EQ(file.size, 1234u);
  EXPECT_EQ(file.lastWriteUtc, 951827696);
  EXPECT_EQ(file.attributes & kAttributeDirectory, 0);
  FindData folder = Entry("\\DaVadero\\sub");
  // Compared as a whole, not masked: a plain folder carries the directory bit and no other. Its
  // size is given as 0 whatever the host says.
  EXPECT_EQ(folder.attributes, kAttributeDirectory);
  EXPECT_EQ(folder.size, 0u);
  FindData missing;
  EXPECT_FALSE(GetEntryData("\\DaVadero\\none", missing));
}

// The hidden bit comes from the leading dot and the read-only bit from the missing owner write
// permission. Each file is checked for the other's bit too, so the two cannot be mixed up.
TEST_F(FileSearchTest, ReadOnlyAndHiddenBits) {
  root_.WriteFile("DaVadero/.hidden", "");
  root_.WriteFile("DaVadero/locked", "");
  std::filesystem::permissions(root_.Internal() / "locked", std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  EXPECT_TRUE(Entry("\\DaVadero\\.hidden").attributes & kAttributeHidden);
  EXPECT_FALSE(Entry("\\DaVadero\\.hidden").attributes & kAttributeReadOnly);
  EXPECT_TRUE(Entry("\\DaVadero\\locked").attributes & kAttributeReadOnly);
  EXPECT_FALSE(Entry("\\DaVadero\\locked").attributes & kAttributeHidden);
  EXPECT_EQ(Entry("\\DaVadero\\locked").attributes & kAttributeSystem, 0);
}

// The archive bit in both of its host forms.
class ArchiveBitTest : public FileSearchTest, public ::testing::WithParamInterface<bool> {
 protected:
  ArchiveBitTest() { UseArchiveSidecarForTesting(GetParam()); }
  // The choice of form outlives the fixture, and the extended attribute test at the end of the
  // file relies on the attribute form being back.
  ~ArchiveBitTest() override { UseArchiveSidecarForTesting(false); }

  bool Archived(const char* devicePath) {
    return (Entry(devicePath).attributes & kAttributeArchive) != 0;
  }
};

TEST_P(ArchiveBitTest, ClearedUntilTheFileIsWrittenAgain) {
  root_.WriteFile("DaVadero/raw.r00", "abc");
  // A file without any record counts as not yet archived, so its bit is set.
  EXPECT_TRUE(Archived("\\DaVadero\\raw.r00"));
  ASSERT_TRUE(ClearDeviceArchiveBit("\\DaVadero\\RAW.R00"));
  EXPECT_FALSE(Archived("\\DaVadero\\raw.r00"));
  EXPECT_FALSE(Archived("\\DaVadero\\raw.r00"));  // remembered
  // Written on the host side, past the device functions, so the bit has to be worked out from the
  // file at the next lookup. The temporary stream closes at the end of this statement, and the
  // text is in the file by then.
  std::ofstream(root_.Internal() / "raw.r00", std::ios::app) << "more";
  EXPECT_TRUE(Archived("\\DaVadero\\raw.r00"));
}

TEST_P(ArchiveBitTest, EachFileKeepsItsOwnBit) {
  root_.WriteFile("DaVadero/a", "1");
  root_.WriteFile("DaVadero/b", "2");
  ASSERT_TRUE(ClearDeviceArchiveBit("\\DaVadero\\a"));
  ASSERT_TRUE(ClearDeviceArchiveBit("\\DaVadero\\b"));
  // The record must not pass to a new file that takes over the name, nor may replacing b disturb
  // the record of a.
  std::filesystem::remove(root_.Internal() / "b");
  root_.WriteFile("DaVadero/b", "new file of the old name");
  EXPECT_FALSE(Archived("\\DaVadero\\a"));
  EXPECT_TRUE(Archived("\\DaVadero\\b"));
}

TEST_P(ArchiveBitTest, SidecarIsNeverListed) {
  root_.WriteFile("DaVadero/a", "1");
  ASSERT_TRUE(ClearDeviceArchiveBit("\\DaVadero\\a"));
  // The parameter doubles as the expected answer: the sidecar exists just in the sidecar form. The
  // listing below must hide it in that case as well.
  EXPECT_EQ(std::filesystem::exists(root_.Internal() / std::string(kArchiveSidecarName)),
            GetParam());
  EXPECT_EQ(Names("\\DaVadero\\*"), (std::vector<std::string>{"a"}));
}

TEST_P(ArchiveBitTest, ReadOnlyFileCanBeCleared) {
  root_.WriteFile("DaVadero/locked", "1");
  std::filesystem::permissions(root_.Internal() / "locked", std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  // Linux asks for write permission on the file before an ordinary user may set a user attribute,
  // so a read-only file needs more than the plain call.
  ASSERT_TRUE(ClearDeviceArchiveBit("\\DaVadero\\locked"));
  EXPECT_FALSE(Archived("\\DaVadero\\locked"));
}

TEST_P(ArchiveBitTest, FolderHasNoArchiveBitAndMissingFileFails) {
  std::filesystem::create_directories(root_.Internal() / "sub");
  // A folder has nothing to clear and that counts as success, while a missing file or a refused
  // path is a failure.
  EXPECT_TRUE(ClearDeviceArchiveBit("\\DaVadero\\sub"));
  EXPECT_FALSE(Archived("\\DaVadero\\sub"));
  EXPECT_FALSE(ClearDeviceArchiveBit("\\DaVadero\\none"));
  EXPECT_FALSE(ClearDeviceArchiveBit("\\DaVadero\\..\\x"));
}

// The generator turns the parameter into a readable suffix, so a failing run shows which host form
// it used.
INSTANTIATE_TEST_SUITE_P(HostForms, ArchiveBitTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Sidecar" : "Xattr"; });

TEST_F(FileSearchTest, ArchiveRecordLivesInTheExtendedAttributeWhereSupported) {
  root_.WriteFile("DaVadero/a", "1");
  ASSERT_TRUE(ClearDeviceArchiveBit("\\DaVadero\\a"));
  char value[128];
  ssize_t n = getxattr((root_.Internal() / "a").c_str(), "user.ostrel.archive", value, sizeof value);
  // Without support for user attributes there is nothing to look at, and the test is skipped.
  // Other errors leave n negative and fail the check below. POSIX lets the two error codes differ,
  // so both are tested.
  if (n < 0 && (errno == ENOTSUP || errno == EOPNOTSUPP)) {
    GTEST_SKIP() << "no user extended attributes on the test folder";
  }
  EXPECT_GT(n, 0);
  EXPECT_FALSE(std::filesystem::exists(root_.Internal() / std::string(kArchiveSidecarName)));
}

}  // namespace
}  // namespace ostrel::storage
