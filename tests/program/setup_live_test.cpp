// End to end: the setup menu in the real program, headless, reached as a
// user reaches it (MENU, "Setup"). Choosing "km/m/kph/hectares" on the Units
// page turns the position page's elevation and the large data page's speed
// to the metric glyphs (drawn with our fonts in the snapshots) and leaves
// the seven unit fields in MEMORY.DAT, read back with Python's struct. A
// change of language gives a new setup menu in German over a re-created
// navigation page, on which the pen still chooses a row. Made from the
// menu of a screen above the page (the Find lists over the map page or the
// position-and-trip page), it leaves no screen in the old language: ESC
// from the new menu shows the re-created page in the new one.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/gui/text/builtin_fonts.h"
#include "tests/program/live_program.h"
#include "tests/support/child_process.h"
#include "tests/support/memory_dat_layout.h"
#include "tests/support/memory_dat_settings.h"

namespace ostrel {
namespace setup_live {

using gui::BuiltInFontId;
using testing::ChildProcess;
using testing::Shows;
using testing::StoredInts;
using testing::TextTop;

using testing::kAreaUnit;
using testing::kAreaUnits;
using testing::kDistanceUnits;
using testing::kNavPageIndex;
using testing::kPositionPageFields;
using testing::kShowPositionTips;
using testing::kUiLanguage;

// Unit glyph codes of our fonts.
const std::string kFeet = "\x07", kMetres = "\x08", kMph = "\x04", kKph = "\x06";

using testing::kWholeScreen;
const gui::GuiRect kPositionFields(4, 202, 235, 254);
// The left field of the two (elevation): the speed's "mph" holds an "m".
const gui::GuiRect kElevationField(4, 202, 116, 254);

// MENU (the keypad's 'm'), four rows down to "Setup", ENTER.
const std::string kOpenSetup = "char m\nwait 200\nkey 0x28\nkey 0x28\nkey 0x28\nkey 0x28\nkey 13\nwait 400\n";

// The position-and-trip page with elevation and speed, no tip.
void OnPositionTripPage(const std::filesystem::path& memoryDat) {
  ASSERT_TRUE(testing::PatchMemoryDatSetting(memoryDat, kNavPageIndex, int32_t{4}));
  ASSERT_TRUE(testing::PatchMemoryDatSetting(memoryDat, kShowPositionTips, uint8_t{0}));
  ASSERT_TRUE(testing::PatchMemoryDatSetting(memoryDat, kPositionPageFields, std::array<int32_t, 2>{11, 2}));
}

class SetupLive : public testing::LiveProgram {
 protected:
  void OnPositionTripPage() { setup_live::OnPositionTripPage(MemoryDat()); }
};

TEST_F(SetupLive, MetricUnitsReachThePagesAndMemoryDat) {
  OnPositionTripPage();
  ChildProcess emulator({testing::kEmulator, "--root", Dir(), "--baud", "57600", "--lat", "47.3", "--lon", "8.5",
                         "--speed", "12"});
  ASSERT_FALSE(emulator.ReadLine(testing::kEmulatorStartMs).empty()) << "the emulator maps GPS2: to its pty";
  // ESC on a navigation page steps back to the large data page (3). Units
  // is the eighth row of the setup menu; the factory "mi/feet/mph/acres" is
  // preselected, "km/m/kph/hectares" is the row above it.
  ASSERT_EQ(Run("wait 300\nkey 13\nwait 300\nkey 13\nwait 300\nkey 13\nwait 4000\nshot feet\nkey 0x1B\nwait 1000\nshot mph\nkey 0x6A\nwait 800\n" +
                kOpenSetup + "key 0x28\nkey 0x28\nkey 0x28\nkey 0x28\nkey 0x28\nkey 0x28\nkey 0x28\nkey 13\n"
                "wait 300\nkey 0x26\nkey 13\nwait 300\nshot menu\nkey 0x1B\nwait 1000\nshot metres\nkey 0x1B\n"
                "wait 1000\nshot kph\nquit\n"),
            0);
  const std::vector<uint32_t> feet = Shot("feet");
  ASSERT_TRUE(Shows(feet, kPositionFields, "Elevation", BuiltInFontId::kBArial15)) << "the position-and-trip page";
  EXPECT_TRUE(Shows(feet, kElevationField, kFeet, BuiltInFontId::kBArial19));
  EXPECT_FALSE(Shows(feet, kElevationField, kMetres, BuiltInFontId::kBArial19));
  const std::vector<uint32_t> mph = Shot("mph");
  EXPECT_TRUE(Shows(mph, kWholeScreen, kMph, BuiltInFontId::kBArial32));
  EXPECT_FALSE(Shows(mph, kWholeScreen, kKph, BuiltInFontId::kBArial32));

  EXPECT_TRUE(Shows(Shot("menu"), kWholeScreen, "Setup Menu", BuiltInFontId::kBArial16)) << "back in the menu";
  const std::vector<uint32_t> metres = Shot("metres");
  EXPECT_TRUE(Shows(metres, kElevationField, kMetres, BuiltInFontId::kBArial19));
  EXPECT_FALSE(Shows(metres, kElevationField, kFeet, BuiltInFontId::kBArial19));
  const std::vector<uint32_t> kph = Shot("kph");
  EXPECT_TRUE(Shows(kph, kWholeScreen, kKph, BuiltInFontId::kBArial32));
  EXPECT_FALSE(Shows(kph, kWholeScreen, kMph, BuiltInFontId::kBArial32));

  EXPECT_EQ(StoredInts(MemoryDat(), kDistanceUnits, 5), (std::vector<int>{2, 2, 0, 1, 1}))
      << "distance, speed, elevation units; the two reserved unit fields";
  EXPECT_EQ(StoredInts(MemoryDat(), kAreaUnits, 1), (std::vector<int>{0}));
  EXPECT_EQ(StoredInts(MemoryDat(), kAreaUnit, 1), (std::vector<int>{1})) << "hectares";
}

TEST_F(SetupLive, GermanMenuOverARecreatedPageAndThePenStillChooses) {
  OnPositionTripPage();
  // Where the rows are: the English menu.
  ASSERT_EQ(Run("wait 300\nkey 13\nwait 300\nkey 13\nwait 300\nkey 13\nwait 800\n" + kOpenSetup + "shot english\nquit\n"), 0);
  const int unitsTop = TextTop(Shot("english"), kWholeScreen, "Units", BuiltInFontId::kArial15);
  ASSERT_GT(unitsTop, 0);
  // Language is five rows up (up wraps to the bottom row); German is the
  // third language.
  ASSERT_EQ(Run("wait 300\nkey 13\nwait 300\nkey 13\nwait 300\nkey 13\nwait 800\n" + kOpenSetup +
                "key 0x26\nkey 0x26\nkey 0x26\nkey 0x26\nkey 0x26\nkey 13\nwait 400\nkey 0x28\nkey 0x28\n"
                "key 13\nwait 1000\nshot german\ntap 120 " + std::to_string(unitsTop + 8) +
                "\nwait 300\nkey 13\nwait 500\nshot units\nkey 0x1B\nwait 300\nkey 0x1B\nwait 1000\nshot page\nquit\n"),
            0);
  const std::vector<uint32_t> german = Shot("german");
  EXPECT_TRUE(Shows(german, kWholeScreen, "Setup-Men\xFC", BuiltInFontId::kBArial16));
  EXPECT_TRUE(Shows(german, kWholeScreen, "Speicherort", BuiltInFontId::kArial15));
  EXPECT_EQ(TextTop(german, kWholeScreen, "Einheiten", BuiltInFontId::kArial15), unitsTop);
  EXPECT_FALSE(Shows(german, kWholeScreen, "Storage", BuiltInFontId::kArial15));

  const std::vector<uint32_t> units = Shot("units");
  EXPECT_TRUE(Shows(units, kWholeScreen, "km/m/kmh/ha", BuiltInFontId::kArial15)) << "the tapped row opened";
  EXPECT_FALSE(Shows(units, kWholeScreen, "Speicherort", BuiltInFontId::kArial15));

  const std::vector<uint32_t> page = Shot("page");
  EXPECT_TRUE(Shows(page, kPositionFields, "H\xF6he", BuiltInFontId::kBArial15)) << "the page re-created in German";
  EXPECT_TRUE(Shows(page, kPositionFields, "Geschw.", BuiltInFontId::kBArial15));
  EXPECT_EQ(StoredInts(MemoryDat(), kUiLanguage, 1), (std::vector<int>{2}));
}

// A language change made from the setup menu of a screen above a page: the
// page (1 the map page, 4 the position-and-trip page), the script from it
// to that screen's context menu (its Setup row highlighted), the setup
// menu's top row in the old language, the language rows to move (negative:
// up), the new menu's caption and the page's labels in the new language,
// and the old language's texts of the page and the screens that were open.
struct LanguageFromScreen {
  const char* name;
  int32_t language;  // at the start
  int32_t page;
  std::string toSetupRow;
  const char* storageRow;
  int languageRows;
  const char* newCaption;
  std::vector<const char*> newPage;
  std::vector<const char*> oldTexts;
};

void PrintTo(const LanguageFromScreen& c, std::ostream* os) { *os << c.name; }

std::vector<LanguageFromScreen> LanguageCases() {
  return {
      // MENU, "Gehe zu" (GOTO), the town's group, its streets and roads (the
      // second row); MENU closes the Nearest To choice and opens the
      // search's menu, whose top row is Setup.
      {"FindListsGermanToEnglish", 2, 1,
       "until 20000 map-drawn\nchar m\nuntil 20000 drawn\nkey 0x28\nkey 0x28\nkey 13\nuntil 20000 text Gehe zu\n"
       "key 13\nuntil 20000 text Adresse\nkey 0x28\nkey 13\nuntil 20000 text Position\nchar m\n"
       "until 20000 text Ende\n",
       "Speicherort", -2, "Setup Menu", {"Heading", "Speed"},
       {"Gehe zu", "Adresse", "Suchen nach", "Kurs", "Geschw."}},
      // From the position-and-trip page: MENU, "Database" (two up from the
      // top row), the town's group, its streets and roads, MENU over the
      // Nearest To choice, Setup.
      {"DatabaseListsEnglishToDutch", 0, 4,
       "char m\nuntil 20000 text Menu\nkey 0x26\nkey 0x26\nkey 13\nuntil 20000 text User Waypoint\nkey 13\n"
       "until 20000 text Address\nkey 0x28\nkey 13\nuntil 20000 text Position\nchar m\nuntil 20000 text Exit\n",
       "Storage", 3, "Setupmenu", {"Hoogte", "Snelheid"}, {"Database", "Address", "Find By", "Elevation", "Speed"}},
  };
}

class LanguageChangeLive : public testing::TownCentreProgram,
                           public ::testing::WithParamInterface<LanguageFromScreen> {};

TEST_P(LanguageChangeLive, NoScreenIsLeftInTheOldLanguage) {
  const LanguageFromScreen& c = GetParam();
  if (c.page == 4) {
    OnPositionTripPage(MemoryDat());
  } else {
    ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), kNavPageIndex, c.page));
  }
  ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), kUiLanguage, c.language));
  // Setup, then Language five rows up (up wraps to the bottom row).
  const std::string script =
      std::string(testing::kLaterStart) + c.toSetupRow + "key 13\nuntil 20000 text " + c.storageRow + "\n" +
      testing::KeyPresses("0x26", 5) + "key 13\nuntil 20000 text Deutsch\n" +
      testing::KeyPresses(c.languageRows < 0 ? "0x26" : "0x28", std::abs(c.languageRows)) +
      "key 13\nuntil 20000 text " + c.newCaption + "\nshot menu\nkey 0x1B\nuntil 20000 not text " + c.newCaption +
      "\nuntil 20000 drawn\nshot back\nquit\n";
  ASSERT_EQ(Run(script), 0);

  EXPECT_TRUE(Shows(Shot("menu"), kWholeScreen, c.newCaption, BuiltInFontId::kBArial16)) << "the new menu";
  const std::vector<uint32_t> back = Shot("back");
  for (const char* label : c.newPage)
    EXPECT_TRUE(Shows(back, kWholeScreen, label, BuiltInFontId::kBArial15)) << label << ": the page in the new language";
  for (const char* old : c.oldTexts) {
    for (BuiltInFontId font : {BuiltInFontId::kBArial16, BuiltInFontId::kArial15, BuiltInFontId::kBArial15})
      EXPECT_FALSE(Shows(back, kWholeScreen, old, font)) << old << " is left open";
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, LanguageChangeLive, ::testing::ValuesIn(LanguageCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace setup_live
}  // namespace ostrel
