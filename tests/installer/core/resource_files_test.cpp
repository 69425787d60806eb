// Writing the package's files: through a temporary name, replacing older
// files, and leaving nothing half-written behind on a failure.
#include <gtest/gtest.h>

#include "installer/core/resource_files.h"
#include "tests/installer/installer_fakes.h"

namespace ostrel::installer {
namespace {

using testing::Bytes;
using testing::MemoryFiles;
using testing::MemoryResources;

// The two paths below join this folder to the names that PackageResources stores under ids 1 and
// 2.
const std::wstring kFolder = L"C:\\Program Files\\CE Stub\\Plenvo";
const std::wstring kIniPath = kFolder + L"\\install.ini";
const std::wstring kCabinetPath = kFolder + L"\\Plenvo1.44.CAB";

// The members are initialised in the order they are declared, so ini_ and cabinet_ must stay above
// resources_, which is built from them.
class ResourceFilesTest : public ::testing::Test {
 protected:
  // MemoryFiles refuses to write into a folder it does not hold, so without this each write would
  // fail.
  void SetUp() override { files_.folders.insert(kFolder); }

  Bytes ini_ = testing::TextResource("[CEAppManager]\r\n");
  // Zeros, a line end, 0x1A and 0xFF would show a copy that stops at a zero or treats the bytes as
  // text.
  Bytes cabinet_ = Bytes{0x00, '\r', '\n', 0x1A, 0xFF, 0x00};
  MemoryResources resources_ = testing::PackageResources(ini_, cabinet_);
  MemoryFiles files_;
};

TEST_F(ResourceFilesTest, WritesEachFileThroughItsTemporaryName) {
  // The flag starts as the opposite of what is expected, here and in the other tests, so a call
  // that never sets it fails.
  bool error = true;
  EXPECT_EQ(WriteResourceFile(resources_, files_, 1, kFolder, error), 1);
  EXPECT_FALSE(error);
  EXPECT_EQ(WriteResourceFile(resources_, files_, 2, kFolder, error), 1);
  EXPECT_FALSE(error);
  // Only the temporary names are written to; the final ones appear through Replace. Comparing the
  // whole map also proves that no temporary file stays behind.
  EXPECT_EQ(files_.written, (std::vector<std::wstring>{kIniPath + L".tmp", kCabinetPath + L".tmp"}));
  EXPECT_EQ(files_.files, (std::map<std::wstring, Bytes>{{kIniPath, ini_}, {kCabinetPath, cabinet_}}));
}

TEST_F(ResourceFilesTest, EndOfTheListIsNoError) {
  bool error = true;
  // The package holds contents 1 and 2, so id 3 ends the list. The result is 0 for a failure too;
  // only the flag tells them apart.
  EXPECT_EQ(WriteResourceFile(resources_, files_, 3, kFolder, error), 0);
  EXPECT_FALSE(error);
  EXPECT_TRUE(files_.written.empty());
}

TEST_F(ResourceFilesTest, ReplacesAnOlderFile) {
  files_.files[kCabinetPath] = testing::BytesOf("an older cabinet, longer than the new one");
  bool error = true;
  EXPECT_EQ(WriteResourceFile(resources_, files_, 2, kFolder, error), 1);
  EXPECT_FALSE(error);
  EXPECT_EQ(files_.files[kCabinetPath], cabinet_);
  EXPECT_EQ(files_.files.size(), 1u);
}

TEST_F(ResourceFilesTest, MissingOrEmptyNameIsAnError) {
  for (bool empty : {false, true}) {
    // The content of id 2 stays in place in both rounds, so a lost name must not pass for the end
    // of the list.
    if (empty) {
      resources_.PutText(kFileNameType, 2, "");
    } else {
      resources_.Drop(kFileNameType, 2);
    }
    bool error = false;
    EXPECT_EQ(WriteResourceFile(resources_, files_, 2, kFolder, error), 0);
    EXPECT_TRUE(error) << empty;
    EXPECT_TRUE(files_.written.empty()) << empty;
  }
}

TEST_F(ResourceFilesTest, FailedWriteLeavesNoPartialFile) {
  files_.files[kCabinetPath] = testing::BytesOf("older");
  // The fake keeps the first half of the bytes under this path before it fails, so the map below
  // matches only if WriteResourceFile removes them.
  files_.failing_writes.insert(kCabinetPath + L".tmp");
  bool error = false;
  EXPECT_EQ(WriteResourceFile(resources_, files_, 2, kFolder, error), 0);
  EXPECT_TRUE(error);
  // The older file stays as it was; the half-written temporary is gone.
  EXPECT_EQ(files_.files, (std::map<std::wstring, Bytes>{{kCabinetPath, testing::BytesOf("older")}}));
}

TEST_F(ResourceFilesTest, FinalNameTakenByAFolderIsAnErrorWithoutLeftovers) {
  // Writing the temporary file succeeds here; it is Replace that refuses, and the finished
  // temporary must then be removed.
  files_.folders.insert(kIniPath);
  bool error = false;
  EXPECT_EQ(WriteResourceFile(resources_, files_, 1, kFolder, error), 0);
  EXPECT_TRUE(error);
  EXPECT_TRUE(files_.files.empty());
}

TEST_F(ResourceFilesTest, PathBeyondTheLimitIsRefusedBeforeWriting) {
  // kMaxPath - 1 characters with the temporary ending fit; one more does not.
  std::wstring name_that_fits(kMaxPath - 1 - kFolder.size() - 1 - 4, L'n');
  // The folder has 31 characters, the backslash 1 and the ending 4, so the longest name is
  // kMaxPath - 37 characters.
  resources_.PutText(kFileNameType, 2, std::string(name_that_fits.size(), 'n'));
  bool error = true;
  EXPECT_EQ(WriteResourceFile(resources_, files_, 2, kFolder, error), 1);
  EXPECT_FALSE(error);
  EXPECT_EQ((kFolder + L"\\" + name_that_fits + L".tmp").size(), kMaxPath - 1);

  resources_.PutText(kFileNameType, 2, std::string(name_that_fits.size() + 1, 'n'));
  // Forgets the accepted write, so that the check below speaks of the refused one alone.
  files_.written.clear();
  EXPECT_EQ(WriteResourceFile(resources_, files_, 2, kFolder, error), 0);
  EXPECT_TRUE(error);
  EXPECT_TRUE(files_.written.empty());
}

}  // namespace
}  // namespace ostrel::installer
