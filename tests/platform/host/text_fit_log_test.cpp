// The text-fit check's log file: what a run writes is what the reader gets
// back (texts of any bytes, boxes, the bitmap mark), and a damaged log is
// refused rather than half read.
#include <gtest/gtest.h>

#include "platform/host/text_fit_log.h"
#include "tests/support/test_root.h"

namespace ostrel::host {
namespace {

// Everything is compared field by field after a round trip through the file, so the writer's
// escaping and the reader's decoding are tested as a pair.
TEST(TextFitLog, WhatIsWrittenIsReadBack) {
  testing::TestRoot root;
  const auto path = root.Path() / "fit.txt";
  // Chosen to strain the format: a line feed, a tab, a backslash and bytes beyond ASCII in a text,
  // negative ink coordinates, and the bitmap mark both off and on.
  const gui::CutText cuts[] = {
      {"FileManagerScreen", "Free: 4 KB", gui::GuiRect(8, 176, 231, 240), gui::GuiRect(9, 236, 176, 247), false},
      {"MapNoticesScreen", "Database Copyright\nNotices \\ \t\xF4\x82\xA0", gui::GuiRect(1, 3, 238, 37),
       gui::GuiRect(-15, 13, 256, 30), false},
      {"CompassCardPage", "N", gui::GuiRect(0, 0, 19, 15), gui::GuiRect(2, 0, 30, 12), true},
  };
  gui::OverlapText overlaps[2];
  overlaps[0] = {"PositionPage", "12:01:15", "\x95\xBD\x8B\xCF\x89\xBB", gui::GuiRect(10, 120, 90, 136),
                 gui::GuiRect(10, 136, 60, 152), false};
  // The other text equals the screen's name and the last box has equal corners, so neither may be
  // mistaken for a missing or repeated field.
  overlaps[1] = {"SatelliteStatusPage", "09", "SatelliteStatusPage", gui::GuiRect(90, 130, 104, 143),
                 gui::GuiRect(95, 131, 95, 131), true};
  {
    // The inner scope destroys the log before the file is read, so the reader meets a finished
    // file.
    TextFitLogFile log(path);
    ASSERT_TRUE(log.Ok());
    log.ScreenDrawn("FileManagerScreen");
    log.TextCut(cuts[0]);
    // Tabs separate the fields of a line, so one inside a name has to be escaped to come back
    // whole.
    log.ScreenDrawn("Odd\tname");
    log.TextCut(cuts[1]);
    log.TextCut(cuts[2]);
    log.TextDrawn("AboutScreen", "   Size:  0 bytes");
    log.TextDrawn("RegionScreen", "Europe\t \xE9");
    log.TextOverlapped(overlaps[0]);
    log.TextOverlapped(overlaps[1]);
  }
  gui::TextFitRecorder read;
  ASSERT_TRUE(ReadTextFitLog(path, read));
  // Only names given to ScreenDrawn appear, in order; MapNoticesScreen occurs in a cut and is not
  // added.
  EXPECT_EQ(read.screens, (std::vector<std::string>{"FileManagerScreen", "Odd\tname"}));
  ASSERT_EQ(read.cuts.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(read.cuts[i].screen, cuts[i].screen) << i;
    EXPECT_EQ(read.cuts[i].text, cuts[i].text) << i;
    EXPECT_EQ(read.cuts[i].box, cuts[i].box) << i;
    EXPECT_EQ(read.cuts[i].ink, cuts[i].ink) << i;
    EXPECT_EQ(read.cuts[i].toBitmap, cuts[i].toBitmap) << i;
  }
  ASSERT_EQ(read.texts.size(), 2u);
  EXPECT_EQ(read.texts[0].screen, "AboutScreen");
  // Leading and doubled blanks must survive, so the reader may not trim or split a text at blanks.
  EXPECT_EQ(read.texts[0].text, "   Size:  0 bytes");
  EXPECT_EQ(read.texts[1].screen, "RegionScreen");
  EXPECT_EQ(read.texts[1].text, "Europe\t \xE9");
  ASSERT_EQ(read.overlaps.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(read.overlaps[i].screen, overlaps[i].screen) << i;
    EXPECT_EQ(read.overlaps[i].text, overlaps[i].text) << i;
    EXPECT_EQ(read.overlaps[i].other, overlaps[i].other) << i;
    EXPECT_EQ(read.overlaps[i].ink, overlaps[i].ink) << i;
    EXPECT_EQ(read.overlaps[i].place, overlaps[i].place) << i;
    EXPECT_EQ(read.overlaps[i].covered, overlaps[i].covered) << i;
  }
}

TEST(TextFitLog, ADamagedLogIsRefused) {
  testing::TestRoot root;
  gui::TextFitRecorder read;
  EXPECT_FALSE(ReadTextFitLog(root.Path() / "missing.txt", read));
  // Each log has a single faulty line: a box of three numbers, an \x escape with one digit, an
  // unknown escape \q, an unknown record word, or a line that ends before its last field.
  for (const char* bad : {"cut\tA\t1 2 3\t1 2 3 4\tx\n", "cut\tA\t1 2 3 4\t1 2 3 4\tbad \\x4\n",
                          "cut\tA\t1 2 3 4\t1 2 3 4\tt\\q\n", "shot\tA\n", "screen\n", "text\tA\n",
                          "text\tA\tb\\x4\n", "overlap\tA\t1 2 3 4\t1 2 3 4\tx\n",
                          "covered\tA\t1 2 3 4\t1 2 3\tx\tB\n", "covered\tA\t1 2 3 4\t1 2 3 4\tx\n"}) {
    root.WriteFile("bad.txt", bad);
    EXPECT_FALSE(ReadTextFitLog(root.Path() / "bad.txt", read)) << bad;
  }
  // The folder does not exist and is not created; the failure is reported through Ok().
  EXPECT_FALSE(TextFitLogFile(root.Path() / "no" / "such" / "folder.txt").Ok());
}

}  // namespace
}  // namespace ostrel::host
