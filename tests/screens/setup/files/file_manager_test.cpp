// The file manager and the copy to the SD card through the real kit, with the
// program's English fonts and texts, over a device root of fixture files
// with set modification times.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "frame/storage/storage_files.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/core/text_fit_check.h"
#include "platform/storage/device_root.h"
#include "platform/storage/dos_attributes.h"
#include "screens/setup/files/copy_to_sd_screen.h"
#include "screens/setup/files/file_manager_screen.h"
#include "tests/screens/nav/nav_screen_kit.h"
#include "tests/support/child_process.h"
#include "tests/support/test_root.h"
#include "ui/dialogs/message_box.h"
#include "ui/base/standard_fonts.h"
#include "ui/dialogs/yes_no_dialog.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using testing::NavScreenTest;

// The filter compares whole extensions without regard to case, so "lib.qvf" passes while "X.QV"
// and "Z.QVJX", one letter short and one letter over, do not. Raw data has two further shapes:
// names like "R123.001" or "o7.123", and an extension of R with two digits, so "ORIG.R07" passes
// and "ORIG.R7" does not.
TEST(DataFileFilterTest, AcceptsWholeExtensionsAndRawNames) {
  struct Case {
    const char* name;
    bool withWaypoints;
    bool accepted;
  };
  const Case cases[] = {
      {"JOB.QVJ", false, true},    {"lib.qvf", false, true},    {"detail01.imi", false, true},
      {"basemap.vkx", false, true}, {"ortho.tif", false, true},  {"A.I", false, false},
      {"X.QV", false, false},      {"Y.F", false, false},       {"Z.QVJX", false, false},
      {"R123.001", false, true},   {"o7.123", false, true},     {"X123.001", false, false},
      {"ORIG.R07", false, true},   {"ORIG.R7", false, false},   {"NOEXT", false, false},
      {"JOB.QVW", false, false},   {"JOB.QVW", true, true},     {"MEMORY.DAT", true, false},
  };
  // The name is streamed into the message, since the line number of a failure is the same for
  // every row of the table.
  for (const Case& c : cases) {
    EXPECT_EQ(IsDataOrMapFile(c.name, c.withWaypoints), c.accepted) << c.name;
  }
  // Companions must share the job's whole stem, compared without regard to case. "AB.QVJ" merely
  // starts like "A.QVJ" and belongs to a different job; a prefix comparison would mix the two.
  EXPECT_TRUE(IsJobCompanion("a.r00", "A.QVJ"));
  EXPECT_FALSE(IsJobCompanion("AB.QVJ", "A.QVJ"));
}

// Gives each test its own device root, filled through Put before Open builds the screen that lists
// it. Tests then either ask the screen directly or queue keys and taps with Play, and check both
// the rows and the files left on disk.
class FileManagerTest : public NavScreenTest {
 protected:
  // root_ is declared at the end of the class but is still constructed before this body runs, so
  // its path is ready here.
  FileManagerTest() { storage::SetDeviceRoot(root_.Path()); }

  // A file of n bytes whose last write lies `age` hours in the past.
  void Put(const fs::path& folder, const std::string& name, size_t n, int age) {
    const fs::path path = folder / name;
    // The fill letter comes from the length of the name: "A.QVJ" has 5 characters and is filled
    // with 'f', "AB.QVJ" has 6 and gets 'g'. A mix-up of these two files therefore shows in
    // SameBytes; names of equal length get the same letter.
    std::ofstream(path, std::ios::binary) << std::string(n, char('a' + name.size() % 26));
    // The temporary stream above is closed at the end of its statement. The time has to be set
    // after that, because a later flush would replace it with the present.
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(age));
  }
  FileManagerScreen* Open(int root, int row = 0) {
    auto* screen = new FileManagerScreen(root, 0, row);
    desktop_->Add(screen, true);
    RunLoop();
    return screen;
  }
  // Row ids start at 7, so entry 0 is row 7 and entry 2 is row 9. An empty list still counts one
  // entry, the "No Files" row.
  static std::vector<std::string> Names(const FileManagerScreen* screen) {
    std::vector<std::string> names;
    for (int k = 0; k < screen->EntryCount(); ++k) names.push_back(screen->RowName(k + 7));
    return names;
  }
  static bool SameBytes(const fs::path& a, const fs::path& b) {
    testing::ChildProcess cmp({"/usr/bin/cmp", "-s", a.string(), b.string()}, false);
    // cmp exits with 0 only for equal contents; a difference or a missing file gives another
    // status, so a copy that was never made also yields false.
    return cmp.Wait() == 0;
  }
  // Free bytes of the folder as Python's os.statvfs gives them.
  static uint64_t PythonFree(const fs::path& folder) {
    // A second opinion on the free space that does not go through the program's own code. f_bavail
    // counts the blocks open to ordinary users, and f_frsize is the unit it is counted in.
    testing::ChildProcess python({"/usr/bin/python3", "-c",
                                  "import os,sys; s=os.statvfs(sys.argv[1]); print(s.f_bavail*s.f_frsize)",
                                  folder.string()});
    return std::stoull(python.ReadLine(10000));
  }
  // Returns a step for Play instead of tapping at once, because the question does not exist until
  // an earlier step has opened it. The tap goes to the middle of the Yes button. A failed ASSERT
  // in here leaves only this step, not the test.
  std::function<void()> Yes() {
    return [this] {
      auto* question = TopAs<YesNoWindow>();
      ASSERT_NE(question, nullptr);
      const gui::GuiRect r = question->yesButton->Rect();
      PushTap((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };
  }

  testing::TestRoot root_{true};
};

TEST_F(FileManagerTest, ListsTheRootsFilesOldestFirstWithTheirArchiveMarkers) {
  Put(root_.Internal(), "NEW.QVJ", 10, 1);
  Put(root_.Internal(), "OLD.IMI", 20, 30);
  Put(root_.Internal(), "MID.R00", 30, 5);
  Put(root_.Internal(), "MEMORY.DAT", 40, 2);
  Put(root_.Internal(), "A.I", 5, 3);
  // A folder whose name passes the filter: it must stay out of the list all the same.
  fs::create_directory(root_.Internal() / "DIR.QVJ");
  // Freshly written files show "+", the mark of a set archive attribute. Clearing it for one file
  // gives the expected list both signs.
  ASSERT_TRUE(StorageClearArchiveAttribute("OLD.IMI", 0));
  FileManagerScreen* screen = Open(0);
  EXPECT_EQ(Names(screen), (std::vector<std::string>{"-OLD.IMI", "+MID.R00", "+NEW.QVJ"}));
  EXPECT_TRUE(ShowsText(gui::GuiRect(0, 0, 239, 319), "-OLD.IMI", ListRowFont()));
  EXPECT_TRUE(ShowsText(gui::GuiRect(0, 0, 239, 319), "Internal Memory", DefaultTextFont()));
  EXPECT_TRUE(screen->Button(FileManagerScreen::kCopyId)->IsEnabled());
}

TEST_F(FileManagerTest, EmptyRootShowsNoFilesWithTheActionsDisabled) {
  FileManagerScreen* screen = Open(2);
  EXPECT_TRUE(screen->HasNoFiles());
  EXPECT_EQ(Names(screen), (std::vector<std::string>{"No Files"}));
  for (uint16_t id : {FileManagerScreen::kDeleteId, FileManagerScreen::kDeleteAllId, FileManagerScreen::kCopyId}) {
    EXPECT_FALSE(screen->Button(id)->IsEnabled()) << id;
  }
  EXPECT_TRUE(ShowsText(gui::GuiRect(0, 0, 239, 319), "SD Card", DefaultTextFont()));
}

TEST_F(FileManagerTest, ArrowKeysFollowTheFocusTableAndCopyIsOffOnTheCard) {
  // With a file present the list is not empty, so the disabled Copy checked below comes from the
  // root being the card.
  Put(root_.Card(), "C.QVJ", 10, 1);
  FileManagerScreen* screen = Open(2);
  EXPECT_FALSE(screen->Button(FileManagerScreen::kCopyId)->IsEnabled());
  gui::GuiWidget* done = screen->Button(FileManagerScreen::kDoneId);
  desktop_->SetFocus(done);
  Key(gui::kKeyLeft);  // Copy on internal memory; nothing on the card
  EXPECT_EQ(desktop_->Focus(), done);
  Key(gui::kKeyUp);
  EXPECT_EQ(desktop_->Focus(), screen->Button(FileManagerScreen::kDeleteAllId));
  Key(gui::kKeyLeft);
  EXPECT_EQ(desktop_->Focus(), screen->Button(FileManagerScreen::kDeleteId));
  Key(gui::kKeyDown);  // Copy on internal memory only
  EXPECT_EQ(desktop_->Focus(), screen->Button(FileManagerScreen::kDeleteId));
  Key(gui::kKeyRight);
  Key(gui::kKeyRight);
  EXPECT_EQ(desktop_->Focus(), screen->List()->Current());
  Key(gui::kKeyEsc);
  EXPECT_EQ(TopAs<FileManagerScreen>(), nullptr);
}

TEST_F(FileManagerTest, InfoGivesJobSizeWithItsRawFilesAndTheFreeSpace) {
  // The oldest of the accepted files, so it takes the first row, the one whose information the
  // screen shows on opening.
  Put(root_.Internal(), "A.QVJ", 1024, 3);
  Put(root_.Internal(), "A.R00", 2048, 2);
  Put(root_.Internal(), "A.QVW", 4096, 2);   // not counted: only the job and its raw data
  Put(root_.Internal(), "AB.R01", 8192, 2);  // another job's
  // Free space changes while the test runs, so it is read on both sides of opening the screen, and
  // the two values form the limits checked below.
  const uint64_t before = PythonFree(root_.Internal());
  FileManagerScreen* screen = Open(0);
  const uint64_t after = PythonFree(root_.Internal());
  const std::string info = screen->InfoText();
  EXPECT_NE(info.find("+A.QVJ\nModified: "), std::string::npos) << info;
  // 1024 + 2048 = 3072 bytes, which is 3.00 KB. Counting the .QVW as well would give 7.00, and
  // taking in AB.R01 on top of that 15.00.
  EXPECT_NE(info.find("Size: 3.00 KB"), std::string::npos) << info;
  unsigned long long freeKb = 0;
  ASSERT_EQ(std::sscanf(info.substr(info.find("Free: ")).c_str(), "Free: %llu KB", &freeKb), 1);
  // Rounds to the nearest KB: 1536 bytes are 1.5, plus 0.5 makes 2.
  const auto kb = [](uint64_t bytes) { return static_cast<unsigned long long>(double(bytes) / 1024.0 + 0.5); };
  // Other programs write to the same disk meanwhile: a margin of 256 MiB,
  // far below the blocks reserved for root that f_bfree would add.
  constexpr unsigned long long kMarginKb = 256 * 1024;
  // The margin is added on the left rather than subtracted on the right, where an unsigned value
  // would wrap round on a nearly full disk.
  EXPECT_GE(freeKb + kMarginKb, std::min(kb(before), kb(after)));
  EXPECT_LE(freeKb, std::max(kb(before), kb(after)) + kMarginKb);
}

// The box under the list shows its four lines whole, the free room last.
TEST_F(FileManagerTest, TheInformationBoxShowsItsFourLinesWhole) {
  Put(root_.Internal(), "A.QVJ", 1024, 3);
  gui::TextFitRecorder fit;
  // Set before the screen opens, so that its first drawing is already recorded.
  gui::SetTextFitSink(&fit);
  FileManagerScreen* screen = Open(0);
  const gui::GuiRect box(4, 171, 235, 246);
  std::string info = screen->InfoText();
  std::vector<std::string> lines;
  // Splits at the line feeds. For "a\nb" it takes "a", goes on at 2, finds no further line feed,
  // takes "b" and stops. A line feed at the end would add an empty line and break the count of
  // four.
  for (size_t at = 0; at != std::string::npos;) {
    const size_t end = info.find('\n', at);
    lines.push_back(info.substr(at, end == std::string::npos ? end : end - at));
    at = end == std::string::npos ? end : end + 1;
  }
  ASSERT_EQ(lines.size(), 4u) << info;
  EXPECT_EQ(lines[3].rfind("Free: ", 0), 0u) << lines[3];
  for (const std::string& line : lines) EXPECT_TRUE(ShowsText(box, line.c_str(), ListRowFont())) << line;
  EXPECT_TRUE(fit.cuts.empty()) << fit.cuts.front().text;
  gui::SetTextFitSink(nullptr);
}

// The buttons' texts ("Suppr. tout" ...) and the information box show whole
// in every language.
TEST_F(FileManagerTest, NothingIsCutInAnyLanguage) {
  Put(root_.Internal(), "A.QVJ", 1024, 3);
  testing::EveryLanguage([&](int) {
    FileManagerScreen* screen = Open(0);
    // Draws at once, while this language is still set; the screen is then destroyed so that the
    // next language builds its own.
    desktop_->DrawInvalid();
    screen->Destroy();
    RunLoop();
  });
}

TEST_F(FileManagerTest, SizesAbove4GiBAndLongNamesStayRight) {
  const std::string longName = std::string(246, 'L') + ".QVJ";
  Put(root_.Internal(), longName, 10, 5);
  // 5 GiB are 5368709120 bytes, or 5242880 KB. A size kept in 32 bits would wrap to 1 GiB and read
  // 1048576 KB. The ull matters too, as 5 << 30 does not fit an int.
  fs::resize_file(root_.Internal() / longName, 5ull << 30);  // sparse, as truncate makes it
  FileManagerScreen* screen = Open(0);
  ASSERT_EQ(screen->EntryCount(), 1);
  const std::string info = screen->InfoText();
  EXPECT_LT(info.size(), FileManagerScreen::kInfoSize);
  EXPECT_NE(info.find("Size: 5242880.00 KB"), std::string::npos) << info;
  // The last line must survive a name of 250 characters; text cut at the end of a full buffer
  // would lose it first.
  EXPECT_NE(info.find("Free: "), std::string::npos) << info;
  EXPECT_EQ(info.rfind("+LLL", 0), 0u);
}

TEST_F(FileManagerTest, DeletingAJobTakesItsCompanionsUpToTheFirstMissingRawFile) {
  // A.R02 is left out on purpose: raw files are followed by number from R00, so the gap ends the
  // deletion and A.R03 stays.
  for (const char* name : {"A.QVJ", "A.QVW", "A.R00", "A.R01", "A.R03", "AB.QVJ", "AB.R00"}) {
    Put(root_.Internal(), name, 10, 1);
  }
  // Makes the job the oldest file, which puts it on row 7, where the delete acts.
  fs::last_write_time(root_.Internal() / "A.QVJ", fs::file_time_type::clock::now() - std::chrono::hours(50));
  FileManagerScreen* screen = Open(0);
  ASSERT_EQ(screen->RowName(7), "+A.QVJ");
  desktop_->SetFocus(screen->Button(FileManagerScreen::kDeleteId));
  Play({K(gui::kKeyEnter), Yes()});
  for (const char* gone : {"A.QVJ", "A.QVW", "A.R00", "A.R01"}) EXPECT_FALSE(fs::exists(root_.Internal() / gone)) << gone;
  for (const char* kept : {"A.R03", "AB.QVJ", "AB.R00"}) EXPECT_TRUE(fs::exists(root_.Internal() / kept)) << kept;
  auto* rebuilt = TopAs<FileManagerScreen>();
  ASSERT_NE(rebuilt, nullptr);
  EXPECT_NE(rebuilt, screen);
  EXPECT_EQ(Names(rebuilt).size(), 3u);
}

TEST_F(FileManagerTest, AFileTheProgramHoldsOpenIsNotDeleted) {
  Put(root_.Internal(), "OPEN.IMI", 10, 2);
  Put(root_.Internal(), "FREE.TIF", 10, 1);
  // Opened in lower case although the file is "OPEN.IMI": the storage has to recognise the open
  // file whatever the case of its name.
  StorageFile* held = StorageOpenRead("open.imi", 0);
  ASSERT_NE(held, nullptr);
  FileManagerScreen* screen = Open(0);
  // Row 7 is OPEN.IMI, the older of the two files. The result 0 means that nothing was deleted.
  EXPECT_EQ(screen->DeleteFile(7), 0);
  EXPECT_TRUE(fs::exists(root_.Internal() / "OPEN.IMI"));
  screen->Button(FileManagerScreen::kDeleteAllId)->SendSignal(gui::kSignalClicked);
  bool reported = false;
  // The message box must be examined while it is up, so the finding is kept in a flag and Esc then
  // closes the box.
  Play({Yes(), [&] {
          auto* box = TopAs<MessageBoxWindow>();
          reported = box && ShowsText(gui::GuiRect(0, 0, 239, 319), "delete file", DefaultTextFont());
          PushKey(gui::kKeyEsc);
        }});
  EXPECT_TRUE(reported);
  EXPECT_TRUE(fs::exists(root_.Internal() / "OPEN.IMI"));
  // One refused file does not keep "Delete all" from removing the others.
  EXPECT_FALSE(fs::exists(root_.Internal() / "FREE.TIF"));
  EXPECT_EQ(Names(screen), (std::vector<std::string>{"+OPEN.IMI"}));
  StorageClose(held);
}

TEST_F(FileManagerTest, NewFilesCopiesOnlyChangedFilesAndClearsTheirMarkers) {
  Put(root_.Internal(), "A.QVJ", 100, 3);
  Put(root_.Internal(), "AB.QVJ", 200, 2);
  Put(root_.Internal(), "OLD.IMI", 300, 4);
  Put(root_.Internal(), "NOTES.TXT", 10, 1);
  ASSERT_TRUE(StorageClearArchiveAttribute("OLD.IMI", 0));
  FileManagerScreen* screen = Open(0);
  desktop_->SetFocus(screen->Button(FileManagerScreen::kCopyId));
  // Enter on Copy opens the choice, and two steps down lead to the entry for new files.
  Play({K(gui::kKeyEnter), K(gui::kKeyDown), K(gui::kKeyDown), K(gui::kKeyEnter)});
  EXPECT_TRUE(SameBytes(root_.Internal() / "A.QVJ", root_.Card() / "A.QVJ"));
  EXPECT_TRUE(SameBytes(root_.Internal() / "AB.QVJ", root_.Card() / "AB.QVJ"));
  EXPECT_FALSE(fs::exists(root_.Card() / "OLD.IMI"));
  EXPECT_FALSE(fs::exists(root_.Card() / "NOTES.TXT"));
  auto* rebuilt = TopAs<FileManagerScreen>();
  ASSERT_NE(rebuilt, nullptr);
  // The order is still by age, 4, 3 and 2 hours, so neither copying nor clearing a marker touches
  // the modification time of the source.
  EXPECT_EQ(Names(rebuilt), (std::vector<std::string>{"-OLD.IMI", "-A.QVJ", "-AB.QVJ"}));
  EXPECT_EQ(CopyFilesToSdCard(nullptr, true), 0);  // nothing new: nothing copied, no error
}

TEST_F(FileManagerTest, SelectedJobCopiesItsOwnFilesOnly) {
  for (const char* name : {"A.QVJ", "A.QVW", "A.R00", "AB.QVJ", "AB.R00"}) Put(root_.Internal(), name, 50, 1);
  // The result counts the files copied: the job, its .QVW and its one raw file.
  EXPECT_EQ(CopyFilesToSdCard("A.QVJ", false), 3);
  for (const char* name : {"A.QVJ", "A.QVW", "A.R00"}) EXPECT_TRUE(SameBytes(root_.Internal() / name, root_.Card() / name));
  EXPECT_FALSE(fs::exists(root_.Card() / "AB.QVJ"));
  EXPECT_FALSE(fs::exists(root_.Card() / "AB.R00"));
  // A raw file chosen by itself brings nothing along, not even the job it belongs to.
  EXPECT_EQ(CopyFilesToSdCard("AB.R00", false), 1);
  EXPECT_TRUE(HasRoomOnSdCard(false));  // no map container open: the card's own room decides
}

TEST_F(FileManagerTest, AFailedCopyLeavesNoPartialFileAndIsReported) {
  Put(root_.Internal(), "A.QVJ", 1000, 3);             // copied first (directory order)
  Put(root_.Internal(), "B.IMI", 3 * 1024 * 1024, 2);  // fails half-way on a full medium
  Put(root_.Card(), "B.IMI", 77, 1);                   // an older copy on the card stays as it was
  FileManagerScreen* screen = Open(0);
  desktop_->SetFocus(screen->Button(FileManagerScreen::kCopyId));
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Writing past the file size limit raises SIGXFSZ, which by default ends the process. Ignored,
  // it lets the write fail with an error instead, so this must come before the limit is lowered.
  auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // With 1 MiB allowed, the 1000 bytes of A.QVJ go through and the 3 MiB of B.IMI fail part of the
  // way. Only the soft limit is lowered, so it can be raised again afterwards.
  small.rlim_cur = 1024 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  bool reported = false;
  Play({K(gui::kKeyEnter), K(gui::kKeyEnter), [&] {
          reported = TopAs<MessageBoxWindow>() &&
                     ShowsText(gui::GuiRect(0, 0, 239, 319), "Cannot copy file(s)", DefaultTextFont());
          PushKey(gui::kKeyEsc);
        }});
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);
  EXPECT_TRUE(reported);
  EXPECT_TRUE(SameBytes(root_.Internal() / "A.QVJ", root_.Card() / "A.QVJ"));
  // The 77 bytes of the earlier copy are still there, so the new data did not go straight into the
  // file of that name.
  EXPECT_EQ(fs::file_size(root_.Card() / "B.IMI"), 77u);
  EXPECT_FALSE(fs::exists(root_.Card() / std::string(kStorageCopyTempName)));
  EXPECT_NE(TopAs<FileManagerScreen>(), nullptr);
}

TEST_F(FileManagerTest, CopyWithoutCardSaysSo) {
  Put(root_.Internal(), "A.QVJ", 10, 1);
  root_.RemoveCard();
  FileManagerScreen* screen = Open(0);
  desktop_->SetFocus(screen->Button(FileManagerScreen::kCopyId));
  bool reported = false;
  Play({K(gui::kKeyEnter), [&] {
          reported = ShowsText(gui::GuiRect(0, 0, 239, 319), "No SD card.", DefaultTextFont());
          PushKey(gui::kKeyEsc);
        }});
  EXPECT_TRUE(reported);
  // The very same screen is still on top: without a card nothing is rebuilt.
  EXPECT_EQ(TopAs<FileManagerScreen>(), screen);
}

}  // namespace
}  // namespace ostrel
