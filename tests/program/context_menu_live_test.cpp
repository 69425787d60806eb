// End to end: the context menu in the real program, headless. On the
// position-and-trip page MENU shows the menu's rows top to bottom in the
// list font, Up wraps to "Tips" (the bottom row), MENU returns to the top
// row, ESC closes, and "Exit" (four rows up) ends the program at once with exit code 0 and MEMORY.DAT
// written. "Customize" walks the fields of the position-and-trip page and,
// with a route uploaded over the PC link and made active, of the large data
// page under its "To:" caption; Python's struct reads the chosen kinds back
// from MEMORY.DAT.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gui/text/builtin_fonts.h"
#include "tests/program/live_program.h"
#include "tests/support/memory_dat_layout.h"
#include "tests/support/memory_dat_settings.h"
#include "tests/support/pc_peer.h"
#include "tests/support/pty_pair.h"

namespace ostrel {
namespace context_menu_live {

namespace fs = std::filesystem;
using gui::BuiltInFontId;
using testing::Shows;
using testing::StoredInts;
using testing::TextTop;

using testing::kActiveRoute;
using testing::kLargeDataPageFields;
using testing::kNavigationMode;
using testing::kNavPageIndex;
using testing::kPositionPageFields;
using testing::kShowPositionTips;

const gui::GuiRect kMenuRect(46, 48, 193, 271);
const std::vector<std::string> kPageRows = {"File Manager", "Mark", "GOTO", "Routes", "Setup", "Customize",
                                            "About...", "Exit", "Alarms", "Database", "Tips"};
using testing::kHighlightBlue;

// The rows' tops in the menu, in kPageRows order.
std::vector<int> RowTops(const std::vector<uint32_t>& shot) {
  std::vector<int> tops;
  for (const std::string& row : kPageRows) tops.push_back(TextTop(shot, kMenuRect, row, BuiltInFontId::kArial15));
  return tops;
}

int BlueIn(const std::vector<uint32_t>& shot, int top, int bottom) {
  int n = 0;
  for (int y = top; y <= bottom; ++y) {
    for (int x = kMenuRect.left; x <= kMenuRect.right; ++x) n += (shot[size_t(y * 240 + x)] & 0xFFFFFF) == kHighlightBlue;
  }
  return n;
}

// The index of the highlighted row: the one whose line is most blue.
int HighlightedRow(const std::vector<uint32_t>& shot, const std::vector<int>& tops) {
  int best = -1, most = 0;
  for (size_t i = 0; i < tops.size(); ++i) {
    if (tops[i] < 0) continue;
    const int blue = BlueIn(shot, tops[i], tops[i] + 12);
    if (blue > most) {
      most = blue;
      best = int(i);
    }
  }
  return best;
}

class ContextMenuLive : public testing::LiveProgram {
 protected:
  void OnPage(int32_t index) {
    ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), kNavPageIndex, index));
    ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), kShowPositionTips, uint8_t{0}));
  }
};

TEST_F(ContextMenuLive, MenuRowsKeysAndExit) {
  OnPage(4);
  const auto before = fs::last_write_time(MemoryDat());
  // MENU is the keypad's 'm'. After "Exit" the program must be gone before
  // the last shot.
  ASSERT_EQ(Run("wait 300\nkey 13\nwait 300\nkey 13\nwait 300\nkey 13\nwait 800\nchar m\nwait 300\nshot menu\nkey 0x26\nwait 200\nshot wrapped\n"
                "char m\nwait 200\nshot top\nkey 0x1B\nwait 300\nshot closed\nchar m\nwait 200\nkey 0x26\n"
                "key 0x26\nkey 0x26\nkey 0x26\nwait 200\nkey 13\nwait 1000\nshot still\n"),
            0)
      << "exit code 0";
  EXPECT_FALSE(HasShot("still")) << "\"Exit\" ended the program at once";
  EXPECT_GT(fs::last_write_time(MemoryDat()), before) << "MEMORY.DAT written at the end";
  EXPECT_FALSE(fs::exists(root_.Internal() / "MEMORY.DAT.tmp"));

  const std::vector<uint32_t> menu = Shot("menu");
  EXPECT_TRUE(Shows(menu, gui::GuiRect(46, 48, 193, 75), "Menu", BuiltInFontId::kBArial16));
  const std::vector<int> tops = RowTops(menu);
  for (size_t i = 0; i < tops.size(); ++i) {
    ASSERT_GE(tops[i], 0) << kPageRows[i];
    if (i > 0) {
      EXPECT_GT(tops[i], tops[i - 1]) << kPageRows[i] << " below " << kPageRows[i - 1];
    }
  }
  EXPECT_EQ(HighlightedRow(menu, tops), 0) << "the top row";
  EXPECT_EQ(TextTop(menu, testing::kWholeScreen, "Trip Odometer", BuiltInFontId::kBArial15), -1)
      << "the menu covers the odometer's label";

  EXPECT_EQ(HighlightedRow(Shot("wrapped"), tops), 10) << "Up on the top row wraps to \"Tips\"";
  EXPECT_EQ(HighlightedRow(Shot("top"), tops), 0) << "MENU returns to the top row";
  const std::vector<uint32_t> closed = Shot("closed");
  EXPECT_EQ(TextTop(closed, kMenuRect, "File Manager", BuiltInFontId::kArial15), -1) << "ESC closed the menu";
  EXPECT_TRUE(Shows(closed, gui::GuiRect(4, 261, 235, 315), "Trip Odometer", BuiltInFontId::kBArial15));
}

TEST_F(ContextMenuLive, CustomizeWalksThePositionTripFields) {
  OnPage(4);
  // Customize is six rows down; each field takes the row below its kind.
  ASSERT_EQ(Run("wait 300\nkey 13\nwait 300\nkey 13\nwait 300\nkey 13\nwait 800\nchar m\nwait 200\nkey 0x28\nkey 0x28\nkey 0x28\nkey 0x28\nkey 0x28\n"
                "wait 200\nkey 13\nwait 300\nkey 13\nwait 300\nshot popup\nkey 0x28\nkey 13\nwait 300\n"
                "key 13\nwait 300\nkey 0x28\nkey 13\nwait 300\nkey 0x1B\nwait 300\nshot done\nquit\n"),
            0);
  EXPECT_TRUE(Shows(Shot("popup"), gui::GuiRect(10, 12, 229, 40), "Customize", BuiltInFontId::kBArial16));
  EXPECT_EQ(StoredInts(MemoryDat(), kPositionPageFields, 2), (std::vector<int>{5, 3})) << "Heading->VMG, Speed->Heading";
  const std::vector<uint32_t> done = Shot("done");
  EXPECT_TRUE(Shows(done, gui::GuiRect(4, 202, 116, 254), "VMG", BuiltInFontId::kBArial15));
  EXPECT_TRUE(Shows(done, gui::GuiRect(122, 202, 235, 254), "Heading", BuiltInFontId::kBArial15));
}

// Waits until the program answers on the PC port, then uploads two
// waypoints and a route between them.
void UploadRoute(testing::PtyPair& pty) {
  testing::PcPeer peer(pty);
  bool answered = false;
  // Acknowledgements on, and a version request to see that the link took it.
  for (int attempt = 0; attempt < 60 && !answered; ++attempt) {
    ASSERT_TRUE(peer.SendSentence("PZTLCMD,HANDON"));
    ASSERT_TRUE(peer.SendSentence("PZTLCMD,VER"));
    while (std::optional<std::string> line = peer.ReadLine(500)) {
      if (line->rfind("$PZTLVER,", 0) == 0) answered = true;
    }
  }
  ASSERT_TRUE(answered) << "the PC link serves the port";
  peer.Flush();
  for (const char* body : {"PZTLWPL,3330.000,N,08645.000,W,0000150,M,HOME,,a",
                           "PZTLWPL,3331.000,N,08646.000,W,0000160,M,TOWER,,b", "PZTLRTE,1,1,c,01,HOME,a,TOWER,b"}) {
    ASSERT_TRUE(peer.SendSentence(body));
    bool acknowledged = false;
    while (std::optional<std::string> line = peer.ReadLine(testing::kPcAnswerMs)) {
      if (line->rfind("$PZTLCSM,", 0) == 0) {
        acknowledged = true;
        break;
      }
    }
    ASSERT_TRUE(acknowledged) << body;
  }
}

TEST_F(ContextMenuLive, LargeDataPageShowsTheDestinationAndWalksItsFourFields) {
  testing::PtyPair pty;
  ASSERT_TRUE(pty.Ok());
  ASSERT_TRUE(MapPcPort(pty.SlavePath()));
  {
    // The upload takes well under a second; the run then ends in order and
    // saves the stores.
    std::unique_ptr<testing::ChildProcess> program = Start("wait 300\nkey 13\nwait 300\nkey 13\nwait 300\nkey 13\nwait 8000\nquit\n");
    UploadRoute(pty);
    ASSERT_EQ(program->Wait(), 0);
  }
  // The route becomes the one navigated, and the large data page current.
  ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), kNavigationMode, uint32_t{0}));
  ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), kActiveRoute, int16_t{0}));
  OnPage(3);

  // Customize is five rows down from the top; four fields, then the first
  // once more, each taking the row below its kind.
  ASSERT_EQ(Run("wait 300\nkey 13\nwait 300\nkey 13\nwait 300\nkey 13\nwait 800\nshot page\nchar m\nwait 200\nkey 0x28\nkey 0x28\nkey 0x28\nkey 0x28\nkey 0x28\n"
                "wait 200\nkey 13\nwait 300\n"
                "key 13\nwait 300\nkey 0x28\nkey 13\nwait 300\n"
                "key 13\nwait 300\nkey 0x28\nkey 13\nwait 300\n"
                "key 13\nwait 300\nkey 0x28\nkey 13\nwait 300\n"
                "key 13\nwait 300\nkey 0x28\nkey 13\nwait 300\n"
                "key 13\nwait 300\nkey 0x28\nkey 13\nwait 300\nkey 0x1B\nwait 300\nshot done\nquit\n"),
            0);
  const std::vector<uint32_t> page = Shot("page");
  EXPECT_TRUE(Shows(page, gui::GuiRect(0, 0, 239, 22), "To:TOWER", BuiltInFontId::kBArial16));
  EXPECT_TRUE(Shows(page, gui::GuiRect(2, 20, 237, 95), "Bearing", BuiltInFontId::kBArial15));
  // 0 -> 1 -> 2 (the first field twice), 3 -> 5, 2 -> 3, 1 -> 2.
  EXPECT_EQ(StoredInts(MemoryDat(), kLargeDataPageFields, 4), (std::vector<int>{2, 5, 3, 2}));
  const std::vector<uint32_t> done = Shot("done");
  EXPECT_TRUE(Shows(done, gui::GuiRect(2, 20, 237, 95), "Speed", BuiltInFontId::kBArial15));
  EXPECT_TRUE(Shows(done, gui::GuiRect(2, 90, 237, 165), "VMG", BuiltInFontId::kBArial15));
}

}  // namespace context_menu_live
}  // namespace ostrel
