// End to end: the map setup notebook and the file manager in the real
// program, headless. A Display switch of Map Setup is in MEMORY.DAT as soon
// as the screen has closed (the program is then killed with SIGKILL and
// Python's struct reads the byte); a job deleted from the file manager is
// gone from the folder with its waypoint and raw data files; "About..."
// shows the program's revision. The labels of Map Setup's Format page keep
// a clear row between their text and the line above them (the tab strip's,
// a field's frame) in English and in Japanese, whose glyphs fill their
// cells.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/gui/text/builtin_fonts.h"
#include "platform/host/png_file.h"
#include "tests/program/live_program.h"
#include "tests/support/memory_dat_layout.h"
#include "tests/support/memory_dat_settings.h"

namespace ostrel {
namespace setup_screens_live {

namespace fs = std::filesystem;
using gui::BuiltInFontId;
using testing::Shows;

using testing::kNavPageIndex;
using testing::kShowMapInfo;
using testing::kShowPositionTips;

// The byte of a settings field as Python's struct reads it from MEMORY.DAT
// (the i32 around it, little-endian).
int StoredByte(const fs::path& memoryDat, uint32_t offset) {
  const std::vector<int> word = testing::StoredInts(memoryDat, offset & ~3u, 1);
  return word.size() == 1 ? int((uint32_t(word[0]) >> (8 * (offset & 3))) & 0xFF) : -1;
}

class SetupScreensLive : public testing::LiveProgram {
 protected:
  void SetUp() override {
    LiveProgram::SetUp();
    ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), kNavPageIndex, int32_t{4}));
    ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), kShowPositionTips, uint8_t{0}));
  }
  // Whether the snapshot has been written whole (the program writes it
  // before it reads the next script line).
  bool ShotComplete(const std::string& name) {
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    return HasShot(name) && host::ReadPng(root_.Path() / "shots" / (name + ".png"), pixels, w, h, nullptr);
  }
};

TEST_F(SetupScreensLive, MapSetupDisplaySwitchIsSavedWhenTheScreenCloses) {
  ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), kShowMapInfo, uint8_t{1}));
  // MENU, "Setup" (five rows down), "Map Setup" (two rows down), the
  // Display tab, "Waypoints" (fourth row), ENTER toggles it, ESC closes.
  auto program = Start(
      "wait 300\nkey 13\nwait 300\nkey 13\nwait 300\nkey 13\nwait 800\nchar m\nwait 200\nkey 0x28\nkey 0x28\nkey 0x28\nkey 0x28\nkey 13\nwait 300\n"
      "key 0x28\nkey 0x28\nkey 13\nwait 300\nkey 0x27\nwait 200\nshot display\nkey 0x28\nkey 0x28\nkey 0x28\n"
      "key 13\nwait 200\nkey 0x1B\nwait 300\nshot closed\nwait 60000\n");
  // The program stays in its last wait; it is killed once the screen has closed.
  for (int i = 0; i < 3000 && !ShotComplete("closed"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(ShotComplete("closed"));
  program->Kill();
  EXPECT_TRUE(Shows(Shot("display"), testing::kWholeScreen, "Waypoints", BuiltInFontId::kArial15));
  EXPECT_EQ(StoredByte(MemoryDat(), kShowMapInfo), 0) << "the switch reached MEMORY.DAT before the kill";
}

TEST_F(SetupScreensLive, FileManagerDeletesAJobWithItsFiles) {
  for (const char* name : {"A.QVJ", "A.QVW", "A.R00"}) {
    root_.WriteFile(fs::path("DaVadero") / name, "job data");
    fs::last_write_time(root_.Internal() / name, fs::file_time_type::clock::now() - std::chrono::hours(24 * 3650));
  }
  root_.WriteFile("DaVadero/AB.QVJ", "another job");
  // MENU, "File Manager" (the top row), left to "Delete", ENTER, a tap on
  // "Yes"; then "About..." (the seventh row of the position-and-trip
  // page's menu, below its "Customize").
  ASSERT_EQ(Run("wait 300\nkey 13\nwait 300\nkey 13\nwait 300\nkey 13\nwait 800\nchar m\nwait 200\nkey 13\nwait 500\nshot files\nkey 0x25\nkey 13\n"
                "wait 300\ntap 100 255\nwait 500\nshot deleted\nkey 0x1B\nwait 300\nchar m\nwait 200\nkey 0x28\n"
                "key 0x28\nkey 0x28\nkey 0x28\nkey 0x28\nkey 0x28\nkey 13\nwait 500\nshot about\nquit\n"),
            0);
  EXPECT_TRUE(Shows(Shot("files"), gui::GuiRect(4, 40, 235, 170), "+A.QVJ", BuiltInFontId::kArial15));
  for (const char* gone : {"A.QVJ", "A.QVW", "A.R00"}) EXPECT_FALSE(fs::exists(root_.Internal() / gone)) << gone;
  EXPECT_TRUE(fs::exists(root_.Internal() / "AB.QVJ"));
  EXPECT_FALSE(Shows(Shot("deleted"), gui::GuiRect(4, 40, 235, 170), "+A.QVJ", BuiltInFontId::kArial15));
  EXPECT_TRUE(Shows(Shot("about"), testing::kWholeScreen, "Rev. 1.44", BuiltInFontId::kArial15));
}

// A row of the Format page's label band (x 12..200, clear of the fields'
// side frames and drop-down buttons): a line (black across it), text ink
// (some black) or blank.
enum class RowKind { kBlank, kInk, kLine };

RowKind KindOfRow(const std::vector<uint32_t>& shot, int y) {
  constexpr int kLeft = 12, kRight = 200;
  int black = 0;
  for (int x = kLeft; x <= kRight; ++x) black += testing::PixelAt(shot, x, y) == 0x000000;
  if (black == kRight - kLeft + 1) return RowKind::kLine;
  return black > 0 ? RowKind::kInk : RowKind::kBlank;
}

TEST_F(SetupScreensLive, MapSetupLabelsKeepClearOfTheLineAboveThem) {
  constexpr int kJapanese = 9;
  const std::string drawn = "until 20000 drawn\n";
  // MENU, "Setup" (five rows down), "Map Setup" (two rows down): the
  // Format page.
  const std::string script = drawn + "key 13\n" + drawn + "key 13\n" + drawn + "key 13\n" + drawn + "char m\n" +
                             drawn + "key 0x28\nkey 0x28\nkey 0x28\nkey 0x28\nkey 13\n" + drawn +
                             "key 0x28\nkey 0x28\nkey 13\n" + drawn + "shot format\nquit\n";
  for (const int language : {0, kJapanese}) {
    SCOPED_TRACE(language);
    ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), testing::kUiLanguage, int32_t{language}));
    ASSERT_EQ(Run(script), 0);
    const std::vector<uint32_t> shot = Shot("format");
    int lines = 0, texts = 0;
    for (int y = 1; y < 250; ++y) {
      const RowKind above = KindOfRow(shot, y - 1), row = KindOfRow(shot, y);
      lines += above != RowKind::kLine && row == RowKind::kLine;
      texts += above == RowKind::kBlank && row == RowKind::kInk;
      EXPECT_FALSE(above == RowKind::kLine && row == RowKind::kInk) << "text touching the line above at row " << y;
    }
    EXPECT_GE(lines, 5) << "the tab strip's line and the fields' frames";
    EXPECT_GE(texts, 4) << "the labels and the fields' texts";
  }
}

}  // namespace setup_screens_live
}  // namespace ostrel
