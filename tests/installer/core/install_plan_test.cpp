// The install step before the manager starts: the folder beside the
// application manager, the files written into it, the command line, and the
// message of each failure.
#include <gtest/gtest.h>

#include "installer/core/install_plan.h"
#include "tests/installer/installer_fakes.h"

namespace ostrel::installer {
namespace {

using testing::Bytes;
using testing::FixedLocator;
using testing::MemoryFiles;
using testing::MemoryResources;

// Drives PrepareInstall with resources, a manager locator and a file system held in memory, then
// checks the returned plan together with the folders and files left behind. A plan with message 0
// carries the manager's path and the command line that starts it. A failed plan carries a message
// instead, with the folder as caption when making or filling that folder failed.
const Bytes kIni = testing::TextResource("[CEAppManager]\r\nVersion = 1.0\r\n");
// CR LF, a zero, 0x1A and a byte above 0x7F could be altered or cut short by text-mode writing or
// C string handling, so an equal result shows that the cabinet is copied byte for byte.
const Bytes kCabinet = {'\r', '\n', 0x00, 0x1A, 0x80};

// One row of the table. Message 0 means success; in a failing row the folder is only the expected
// caption, empty when the manager's path names no folder, and no command line is expected.
struct PlanCase {
  const char* name;
  std::wstring manager;
  std::string product;
  int message;
  std::wstring folder;  // the folder made (or the caption of message 3)
  std::wstring command_line;
};

std::wstring Repeat(wchar_t c, size_t n) { return std::wstring(n, c); }

TEST(InstallPlanTest, FolderArgumentAndCommandLine) {
  // This is 3 + 230 = 233 characters. "\Plenvo" makes 240, "\Plenvo1.44.CAB" makes 255, and the
  // ".tmp" name used while writing makes 259, which with the closing zero is exactly MAX_PATH,
  // 260. One more D in the last row goes over.
  const std::wstring deep = L"C:\\" + Repeat(L'D', 230);  // its folder with the cabinet just fits
  // The folder is the manager's path with its file name replaced by the product, so a drive root
  // keeps a single backslash. Both paths are quoted because either may hold blanks. A product name
  // is cut at 80 characters: 81 P's give the same folder as 80.
  const PlanCase cases[] = {
      {"path with blanks", L"C:\\Program Files\\CE Stub\\CEAPPMGR.EXE", "Plenvo", 0,
       L"C:\\Program Files\\CE Stub\\Plenvo",
       L"\"C:\\Program Files\\CE Stub\\CEAPPMGR.EXE\" \"C:\\Program Files\\CE Stub\\Plenvo\\install.ini\""},
      {"drive root", L"C:\\CEAPPMGR.EXE", "Plenvo", 0, L"C:\\Plenvo",
       L"\"C:\\CEAPPMGR.EXE\" \"C:\\Plenvo\\install.ini\""},
      {"no backslash", L"CEAPPMGR.EXE", "Plenvo", kNoApplicationManagerMessage, L"", L""},
      {"product of 80 characters", L"C:\\CE\\CEAPPMGR.EXE", std::string(80, 'P'), 0,
       L"C:\\CE\\" + Repeat(L'P', 80),
       L"\"C:\\CE\\CEAPPMGR.EXE\" \"C:\\CE\\" + Repeat(L'P', 80) + L"\\install.ini\""},
      {"product of 81 characters", L"C:\\CE\\CEAPPMGR.EXE", std::string(81, 'P'), 0,
       L"C:\\CE\\" + Repeat(L'P', 80),
       L"\"C:\\CE\\CEAPPMGR.EXE\" \"C:\\CE\\" + Repeat(L'P', 80) + L"\\install.ini\""},
      {"longest folder that fits", deep + L"\\CEAPPMGR.EXE", "Plenvo", 0, deep + L"\\Plenvo",
       L"\"" + deep + L"\\CEAPPMGR.EXE\" \"" + deep + L"\\Plenvo\\install.ini\""},
      {"folder beyond MAX_PATH", deep + L"D\\CEAPPMGR.EXE", "Plenvo", kNoFolderMessage,
       deep + L"D\\Plenvo", L""},
  };
  for (const PlanCase& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryResources resources = testing::PackageResources(kIni, kCabinet);
    // This text names the folder only: the cabinet is expected as Plenvo1.44.CAB even when the
    // folder is 80 P's.
    resources.PutText(kProductTextType, kFolderProductId, c.product);
    MemoryFiles files;
    InstallPlan plan = PrepareInstall(resources, FixedLocator(c.manager), files);
    EXPECT_EQ(plan.message, c.message);
    EXPECT_EQ(plan.command_line, c.command_line);
    if (c.message == 0) {
      EXPECT_EQ(plan.manager_path, c.manager);
      // Comparing the whole set also shows that no other folder was made.
      EXPECT_EQ(files.folders, std::set<std::wstring>{c.folder});
      EXPECT_EQ(files.files[c.folder + L"\\install.ini"], kIni);
      EXPECT_EQ(files.files[c.folder + L"\\Plenvo1.44.CAB"], kCabinet);
    } else {
      EXPECT_EQ(plan.caption, c.folder);
      // Both failing rows must end with no folder made and no file written.
      EXPECT_TRUE(files.folders.empty());
      EXPECT_TRUE(files.written.empty());
    }
  }
}

// Each test gets a new fixture, so it starts with complete resources and no files, spoils one part
// and then calls Prepare. Passing nullopt as the manager stands for none being found.
class InstallPlanFailureTest : public ::testing::Test {
 protected:
  InstallPlan Prepare(std::optional<std::wstring> manager = kManager) {
    return PrepareInstall(resources_, FixedLocator(std::move(manager)), files_);
  }

  static inline const std::wstring kManager = L"C:\\Program Files\\CE Stub\\CEAPPMGR.EXE";
  static inline const std::wstring kFolder = L"C:\\Program Files\\CE Stub\\Plenvo";
  MemoryResources resources_ = testing::PackageResources(kIni, kCabinet);
  MemoryFiles files_;
};

TEST_F(InstallPlanFailureTest, NoApplicationManager) {
  InstallPlan plan = Prepare(std::nullopt);
  EXPECT_EQ(plan.message, kNoApplicationManagerMessage);
  EXPECT_EQ(plan.caption, L"");
  EXPECT_TRUE(files_.folders.empty());
}

TEST_F(InstallPlanFailureTest, ExistingFolderIsUsedAndItsFilesReplaced) {
  files_.folders.insert(kFolder);
  files_.files[kFolder + L"\\install.ini"] = testing::BytesOf("older");
  files_.files[kFolder + L"\\Plenvo1.44.CAB"] = testing::BytesOf("older cabinet");
  InstallPlan plan = Prepare();
  EXPECT_EQ(plan.message, 0);
  EXPECT_EQ(files_.files[kFolder + L"\\install.ini"], kIni);
  EXPECT_EQ(files_.files[kFolder + L"\\Plenvo1.44.CAB"], kCabinet);
  // Two entries mean that the old files were replaced under their own names and no temporary file
  // was left beside them.
  EXPECT_EQ(files_.files.size(), 2u);
}

TEST_F(InstallPlanFailureTest, FileInPlaceOfTheFolder) {
  // A file already holds the folder's name, so the folder cannot be made.
  files_.files[kFolder] = testing::BytesOf("a plain file");
  InstallPlan plan = Prepare();
  EXPECT_EQ(plan.message, kNoFolderMessage);
  EXPECT_EQ(plan.caption, kFolder);
  EXPECT_EQ(plan.command_line, L"");
}

TEST_F(InstallPlanFailureTest, WriteFailureStopsBeforeTheStartAndLeavesNothingHalfWritten) {
  // The cabinet is written under a .tmp name first. Failing that write shows that neither the
  // final nor the temporary name survives, and the empty command line keeps the manager from being
  // started.
  files_.failing_writes.insert(kFolder + L"\\Plenvo1.44.CAB.tmp");
  InstallPlan plan = Prepare();
  EXPECT_EQ(plan.message, kWriteFailedMessage);
  EXPECT_EQ(plan.caption, kFolder);
  EXPECT_EQ(plan.command_line, L"");
  EXPECT_EQ(files_.files.count(kFolder + L"\\Plenvo1.44.CAB"), 0u);
  EXPECT_EQ(files_.files.count(kFolder + L"\\Plenvo1.44.CAB.tmp"), 0u);
}

TEST_F(InstallPlanFailureTest, MissingInformation) {
  // No install.ini at all: nothing to hand to the manager.
  resources_.Drop(kFileContentType, 1);
  resources_.Drop(kFileNameType, 1);
  resources_.Drop(kFileContentType, 2);
  // The second file's name is still there, but with both contents gone this counts as missing
  // information and not as a write error.
  InstallPlan plan = Prepare();
  EXPECT_EQ(plan.message, kMissingInformationMessage);
  EXPECT_EQ(plan.caption, L"");

  // No product name for the folder.
  resources_ = testing::PackageResources(kIni, kCabinet);
  resources_.Drop(kProductTextType, kFolderProductId);
  // Starts again with no files, so that nothing from the first call can affect the check that a
  // missing product name is noticed before a folder is made.
  files_ = MemoryFiles();
  plan = Prepare();
  EXPECT_EQ(plan.message, kMissingInformationMessage);
  EXPECT_TRUE(files_.folders.empty());
}

TEST_F(InstallPlanFailureTest, MissingNameOfAFileIsAWriteError) {
  // The content stays and only its name goes. The failure therefore comes while the folder is
  // being filled, and the caption names that folder.
  resources_.Drop(kFileNameType, 2);
  InstallPlan plan = Prepare();
  EXPECT_EQ(plan.message, kWriteFailedMessage);
  EXPECT_EQ(plan.caption, kFolder);
}

}  // namespace
}  // namespace ostrel::installer
