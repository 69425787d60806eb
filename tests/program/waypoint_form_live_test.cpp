// End to end: the entries of the waypoint forms in the real program,
// headless, after a first start at the town centre (45 00.000 N, 016 00.000
// E) with the waypoint HOME stored there. Judged by what the display shows.
//
// - Name and Message, on Mark and on Edit WPT (reached through "Database",
//   "User Waypoint", "Position" and the list's "Edit WPT"), in English,
//   German and Japanese: the entry's title is found whole above its edit
//   field, whose frame starts below the title's line.
// - Location: the longitude shows with its leading zeros after an entry,
//   as before it: on Edit WPT after ENTER, ESC, ESC; on Mark with a
//   longitude typed in (two leading zeros); on the position entry of the
//   setup menu's "Region", "Enter Coord", after both lines confirmed.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "frame/language/font_roles.h"
#include "frame/language/ui_messages_table.h"
#include "frame/texts/text_ids.h"
#include "geodesy/grids/grid_types.h"
#include "platform/gui/text/text_codec.h"
#include "tests/program/live_program.h"
#include "tests/support/memory_dat_layout.h"
#include "tests/support/memory_dat_settings.h"
#include "tests/support/shown_text.h"
#include "ui/base/standard_fonts.h"

namespace ostrel {
namespace waypoint_form_live {

constexpr int kEnglish = 0, kGerman = 2, kJapanese = 9;
constexpr uint32_t kDialogGrey = 0x696969;  // the entry dialog's background
// The entry's title line, and a column of the edit field clear of the
// centred title.
const gui::GuiRect kTitleLine(6, 28, 233, 54);
constexpr int kFieldColumn = 14;
// The forms' Location field.
const gui::GuiRect kLocation(9, 102, 230, 156);

const std::string kDrawn = "until 20000 drawn\n";
// A later start up to the first page, in any language.
const std::string kStart = kDrawn + "key 13\n" + kDrawn + "key 13\n" + kDrawn + "key 13\n" + kDrawn;
// Mark from the page; "Yes" to the question about the missing fix; the
// form opens on "Save".
const std::string kOpenMark = "char M\n" + kDrawn + "key 13\n" + kDrawn;
// From the page: MENU, "Database", "User Waypoint", "Position", the list's
// MENU and its "Edit WPT"; the form opens on "Save".
const std::string kOpenEdit = "char m\n" + kDrawn + "key 0x26\nkey 0x26\nkey 13\n" + kDrawn + "key 0x28\nkey 13\n" +
                              kDrawn + "key 13\n" + kDrawn + "char m\n" + kDrawn + "key 13\n" + kDrawn;
// From "Save": down to Name, and from Name down to Location and Message.
const std::string kSaveToName = "key 0x28\nkey 0x28\n";
const std::string kNameToLocation = "key 0x28\n";
const std::string kNameToMessage = "key 0x28\nkey 0x28\nkey 0x28\n";

bool DoubleByteText() { return true; }

class WaypointFormLive : public testing::TownCentreProgram {
 protected:
  void SetUp() override {
    TownCentreProgram::SetUp();
    if (HasFatalFailure()) return;
    const std::vector<uint8_t> home = testing::UserWaypointBytes("HOME", 45.0, 16.0);
    ASSERT_TRUE(
        testing::PatchMemoryDatRecord(MemoryDat(), testing::kWaypointStore, 0, home.data(), home.size()));
  }
  void TearDown() override { UseFontsOf(kEnglish); }

  static void UseFontsOf(int language) {
    ResetFontAssignment();
    SelectLanguageFonts(language);
    // Its texts are measured as double-byte text while the Japanese fonts
    // are in use (the test's own settings keep English).
    if (language == kJapanese) gui::SetDoubleByteTextProvider(&DoubleByteText);
  }
  // The first row below the title's top at which the edit field's frame
  // shows; -1 when none.
  static int FieldTop(const std::vector<uint32_t>& shot) {
    for (int y = kTitleLine.top; y < gui::kScreenHeight; ++y)
      if (testing::PixelAt(shot, kFieldColumn, y) != kDialogGrey) return y;
    return -1;
  }
  static bool ShowsLongitude(const std::vector<uint32_t>& shot, const std::string& text) {
    return testing::ShowsTextIn(shot, kLocation, text.c_str(), DefaultTextFont());
  }
};

TEST_F(WaypointFormLive, TheNameAndMessageEntriesShowTheirTitleAboveTheField) {
  for (const int language : {kEnglish, kGerman, kJapanese}) {
    SCOPED_TRACE(language);
    ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), testing::kUiLanguage, int32_t{language}));
    ASSERT_EQ(Run(kStart + kOpenMark + kSaveToName + "key 13\n" + kDrawn + "shot mark-name\nkey 27\n" + kDrawn +
                  kNameToMessage + "key 13\n" + kDrawn + "shot mark-message\nkey 27\n" + kDrawn + "key 27\n" +
                  kDrawn + kOpenEdit + kSaveToName + "key 13\n" + kDrawn + "shot edit-name\nkey 27\n" + kDrawn +
                  kNameToMessage + "key 13\n" + kDrawn + "shot edit-message\nquit\n"),
              0);
    UseFontsOf(language);
    const struct {
      const char* shot;
      TextId title;
    } entries[] = {{"mark-name", text::kName},
                   {"mark-message", text::kMessage},
                   {"edit-name", text::kName},
                   {"edit-message", text::kMessage}};
    for (const auto& entry : entries) {
      SCOPED_TRACE(entry.shot);
      const std::vector<uint32_t> shot = Shot(entry.shot);
      const int fieldTop = FieldTop(shot);
      ASSERT_GT(fieldTop, kTitleLine.top) << "the edit field";
      const char* title = LanguageTable()[entry.title.Number()].texts[language];
      EXPECT_TRUE(testing::ShowsTextIn(shot, gui::GuiRect(kTitleLine.left, kTitleLine.top, kTitleLine.right,
                                                          fieldTop - 1),
                                       title, DefaultTextFont()))
          << "the title whole above the field's frame at row " << fieldTop;
      EXPECT_GT(fieldTop, kTitleLine.bottom) << "the field below the title's line";
    }
  }
}

TEST_F(WaypointFormLive, TheLocationShowsItsLeadingZerosAfterAnEntry) {
  // "Region" is two rows up from the setup menu's first, round from its
  // last; "Enter Coord" is the region list's first row and starts line 1.
  const std::string openPositionEntry = "char m\n" + kDrawn + "key 0x28\nkey 0x28\nkey 0x28\nkey 0x28\nkey 13\n" +
                                        kDrawn + "key 0x26\nkey 0x26\nkey 13\n" + kDrawn + "key 13\n" + kDrawn;
  ASSERT_EQ(Run(kStart + kOpenEdit + kSaveToName + kNameToLocation + "shot edit-before\nkey 13\n" + kDrawn +
                "key 27\n" + kDrawn + "key 27\n" + kDrawn + "shot edit-after\nkey 27\n" + kDrawn + "key 27\n" +
                kDrawn + "key 27\n" + kDrawn + kOpenMark + kSaveToName + kNameToLocation + "key 13\n" + kDrawn +
                "key 13\n" + kDrawn + "char 0\nchar 0\nchar 5\nchar 3\nchar 0\nchar 0\nchar 0\nchar 0\nkey 13\n" +
                kDrawn + "shot mark-typed\nkey 27\n" + kDrawn + openPositionEntry +
                "key 13\n" + kDrawn + "key 13\n" + kDrawn + "shot position-entry\nquit\n"),
            0);
  const std::string centre = std::string("016") + kDegreeMark + "00.000E";
  ASSERT_TRUE(ShowsLongitude(Shot("edit-before"), centre)) << "as the builder writes it";
  EXPECT_TRUE(ShowsLongitude(Shot("edit-after"), centre)) << "ENTER, ESC, ESC";
  EXPECT_TRUE(ShowsLongitude(Shot("mark-typed"), std::string("005") + kDegreeMark + "30.000E")) << "typed in";
  // The position entry's lines are centred on the screen.
  EXPECT_TRUE(
      testing::ShowsTextIn(Shot("position-entry"), gui::GuiRect(0, 80, 239, 125), centre.c_str(), DefaultTextFont()))
      << "both lines confirmed";
}

}  // namespace waypoint_form_live
}  // namespace ostrel
