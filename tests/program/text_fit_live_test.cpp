// End to end: no text of the program is drawn past its box or the screen, in
// any of the ten languages. For each language a fresh demonstration root
// goes through its first start in that language and then walks the screens
// that the demonstration and the live tests reach (text_fit_walk.script:
// data collection, marking, the address search, the map page with its
// cursor, details, profiles and the horizontal profile strip, the
// navigation pages and their menus, the route list with a route whose ends'
// names are too long for its row (stored, active and reversed) and its
// editor, the simulator's route, the Find By lists with the question about
// deleting a waypoint that a route uses, the file manager, About, the tips,
// the alarms, every page of the setup menu with the user grid wizard's
// projections, the poor-coverage alarm and the power-off countdown), with
// the receiver emulator silent for the part that needs no fix and again,
// as a receiver that lost its sky view, at the end. The walk waits for
// what it needs (the screen drawn, the map drawn, a periodic step), never a
// fixed time. A second walk (text_fit_menus.script) goes down through
// every menu, the setup menu and each of its pages (their lists and
// fields, Map Setup's drop-down lists) and pages through every tip, one
// row or page at a time, so that each row is drawn once it scrolls into
// view. The program runs with the kit's text-fit check on
// (--check-texts): every text drawn with a glyph pixel past its widget's box
// or the screen is logged with its screen, box and place. The ten runs share
// nothing and run side by side.
//
// The test fails on every logged text, naming language, screen, text (in
// UTF-8), its box and where it was drawn, or the text that overlaps or
// touches it or where it was painted over, and when a language's walk missed
// one of the screens it must reach or one of its waits ran out (the walk
// went astray there). The same walks judge every text the screens drew in
// the language's own words (see "Every text in the language's own words"
// below): the log holds each text a screen drew, once.
//
// The log holds only what the program drew: a script's "until ... text"
// waits draw their words in every font (some wider than the screen) to look
// for them, and none of that is logged, whichever screen is on top.
#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "frame/language/ui_messages_table.h"
#include "frame/texts/text_ids.h"
#include "ui/region/startup_region_table.h"
#include "platform/gui/text/text_codec.h"
#include "platform/host/text_fit_log.h"
#include "tests/program/live_program.h"

namespace ostrel {
namespace text_fit_live {

namespace fs = std::filesystem;

constexpr int kLanguages = 10;
const char* const kLanguageNames[kLanguages] = {"English", "French",  "German",     "Dutch",   "Finnish",
                                                "Spanish", "Italian", "Portuguese", "Swedish", "Japanese"};

// The screens the walk reaches in every language.
const char* const kScreens[] = {
    "MapNoticesScreen",   "LanguageScreen",        "DisclaimerScreen",  "NotInitialisedScreen",
    "SatelliteStatusPage", "RegionScreen",         "PositionEntryScreen", "NewFeatureScreen",
    "MessageBoxWindow",   "WelcomeScreen",         "JobFileListScreen", "JobNameScreen",
    "YesNoWindow",        "WaypointMarkScreen",    "TextEntryDialog",   "IconChooserScreen",
    "ContextMenu",        "FindSourceListScreen",  "GroupCategoryScreen", "StreetAddressScreen",
    "FindByNameDialog",   "NameResultScreen",      "MapPage",           "MapPickListPopup",
    "ObjectDetailsScreen", "ElevationProfileScreen", "MapCustomizeMenu", "CompassCardPage",
    "LargeDataPage",      "PositionTripPage",      "CustomizePopup",    "ChoiceWindow",
    "PositionPage",       "RouteListScreen",       "RouteEditScreen",   "MapSearchScreen",
    "NearestToChooser",   "RoadViewPage",          "HeadingRosePage",   "SpeedometerPage",
    "FileManagerScreen",  "AboutScreen",           "SetupMenuScreen",   "StoragePage",
    "MapSelectionScreen", "MapListScreen",         "MapSetupScreen",    "NavScreensPage",
    "GridSelectionScreen", "UserGridWizard",       "ProjectionVariantChoice", "CoordSystemScreen",
    "UserDatumScreen",    "TimeFormatPage",        "UnitsPage",         "AlarmsSetupScreen",
    "AlarmDistancePicker", "PdopEntryScreen",      "NorthReferencePage", "BeeperPage",
    "ClearMemoryPage",    "SimulateScreen",        "RouteLegListScreen", "FeatureLoggingScreen",
    "AttributeChoiceScreen", "NumericAttributeScreen", "PowerOffAlarmWindow", "SubcategoryScreen",
    "TipsScreen",         "TipPageScreen",         "AlarmsScreen",      "AlarmOnOffPicker",
    "AlarmWindow",
};

// The screens the second walk (text_fit_menus.script) reaches in every
// language: the menus, the pages they belong to, the setup menu and its
// pages, the tips.
const char* const kMenuWalkScreens[] = {
    "WaypointMarkScreen", "ContextMenu",       "MapPage",         "CompassCardPage",  "LargeDataPage",
    "PositionTripPage",   "PositionPage",      "RoadViewPage",    "HeadingRosePage",  "SpeedometerPage",
    "RouteListScreen",    "MapSearchScreen",   "SetupMenuScreen", "StoragePage",      "MapSelectionScreen",
    "NavScreensPage",     "GridSelectionScreen", "CoordSystemScreen", "TimeFormatPage", "UnitsPage",
    "AlarmsSetupScreen",  "NorthReferencePage", "BeeperPage",     "ClearMemoryPage",  "BaudRatePage",
    "ElevModeScreen",     "ContrastScreen",    "MapSetupScreen",  "SimulateScreen",   "RouteEditScreen",
    "TipsScreen",         "TipPageScreen",
};

std::string ReadWalk(const char* name) {
  std::ifstream in(std::string(OSTREL_SOURCE_DIR) + "/tests/program/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A text of the language's code page (Latin-1, or code page 932 for
// Japanese) in UTF-8, for the report.
std::string Utf8(const std::string& text, int language) {
  iconv_t cd = iconv_open("UTF-8", language == kLanguages - 1 ? "CP932" : "CP1252");
  if (cd == iconv_t(-1)) return text;
  std::string in = text, out(text.size() * 4 + 4, '\0');
  char* from = in.data();
  char* to = out.data();
  size_t left = in.size(), room = out.size();
  while (left > 0 && iconv(cd, &from, &left, &to, &room) == size_t(-1)) {
    *to++ = '?';
    --room;
    ++from;
    --left;
  }
  iconv_close(cd);
  out.resize(out.size() - room);
  for (char& c : out) {
    if (c == '\n') c = '|';
  }
  return out;
}

std::string RectText(const gui::GuiRect& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
}

// Which edge of the box (and of the screen) the glyphs pass.
std::string Edges(const gui::CutText& cut) {
  std::string edges;
  const auto add = [&](bool past, const char* name) {
    if (past) edges += (edges.empty() ? "" : ", ") + std::string(name);
  };
  add(cut.ink.left < cut.box.left, "left");
  add(cut.ink.right > cut.box.right, "right");
  add(cut.ink.top < cut.box.top, "top");
  add(cut.ink.bottom > cut.box.bottom, "bottom");
  const bool offScreen = cut.ink.left < 0 || cut.ink.top < 0 || cut.ink.right >= gui::kScreenWidth ||
                         cut.ink.bottom >= gui::kScreenHeight;
  return edges + (cut.toBitmap ? " of its bitmap" : offScreen ? " of the screen" : " of its box");
}

struct LanguageRun {
  std::unique_ptr<testing::TestRoot> root;
  std::unique_ptr<testing::ChildProcess> emulator;
  std::unique_ptr<testing::ChildProcess> program;
};

// Starts the walk after a first start in each language, all side by side,
// each on a fresh demonstration root with the job DEMO and the text-fit
// check on. With `emulator` a receiver emulator sends no fixes while the
// walk needs "no fix" (the first start, data collection and Mark): the walk
// touches receiver.start after them, and receiver.lost when the receiver is
// to lose its sky view.
void StartWalks(const std::string& walk, bool emulator, std::vector<LanguageRun>& runs) {
  runs.resize(kLanguages);
  for (int language = 0; language < kLanguages; ++language) {
    LanguageRun& run = runs[size_t(language)];
    run.root = std::make_unique<testing::TestRoot>();
    const std::string dir = run.root->Path().string();
    ASSERT_EQ(testing::ChildProcess({testing::kMakeDemoRoot, dir}, false).Wait(), 0);
    ASSERT_EQ(testing::ChildProcess({testing::kMakeDemoRoot, "--job", "DEMO", dir}, false).Wait(), 0);
    if (emulator) {
      run.emulator = std::make_unique<testing::ChildProcess>(std::vector<std::string>{
          testing::kEmulator, "--root", dir, "--baud", "57600", "--lat", "45", "--lon", "16", "--speed", "0", "--sats",
          "10", "--sbas", "2", "--hold", dir + "/receiver.start", "--lose", dir + "/receiver.lost"});
      ASSERT_FALSE(run.emulator->ReadLine(testing::kEmulatorStartMs).empty()) << "the emulator maps GPS2: to its pty";
    }
    run.root->WriteFile("walk.txt", testing::FirstStartScript("4500000", "01600000", "00787", language) + walk);
    // Its standard error names a wait of the walk that ran out.
    const std::string command = "exec '" + std::string(OSTREL_BINARY) + "' --root '" + dir +
                                "' --headless --script '" + dir + "/walk.txt' --shots '" + dir +
                                "/shots' --check-texts '" + dir + "/fit.txt' 2>'" + dir + "/errors.txt'";
    run.program = std::make_unique<testing::ChildProcess>(std::vector<std::string>{"/bin/sh", "-c", command}, false);
  }
}

// Waits for the walks and fails on every logged text, naming language,
// screen, text (in UTF-8), its box and where it was drawn; on a screen of
// `screens` that a walk did not reach; on a wait of a walk that ran out.
template <size_t N>
void ExpectEveryTextInItsBox(std::vector<LanguageRun>& runs, const char* const (&screens)[N]) {
  std::string report;
  for (int language = 0; language < int(runs.size()); ++language) {
    LanguageRun& run = runs[size_t(language)];
    const char* name = kLanguageNames[language];
    EXPECT_EQ(run.program->Wait(), 0) << name;
    const std::string errors = run.root->ReadFile("errors.txt");
    EXPECT_EQ(errors.find("did not come"), std::string::npos) << name << ": a wait of the walk ran out:\n" << errors;
    gui::TextFitRecorder fit;
    ASSERT_TRUE(host::ReadTextFitLog(run.root->Path() / "fit.txt", fit)) << name;
    const std::set<std::string> reached(fit.screens.begin(), fit.screens.end());
    for (const char* screen : screens) {
      EXPECT_TRUE(reached.count(screen)) << name << ": the walk did not reach " << screen;
    }
    std::set<std::string> told;  // each text once per screen
    for (const gui::CutText& cut : fit.cuts) {
      if (!told.insert(cut.screen + '\t' + cut.text).second) continue;
      report += std::string(name) + ", " + cut.screen + ": \"" + Utf8(cut.text, language) + "\" drawn at " +
                RectText(cut.ink) + " past the " + Edges(cut) + " " + RectText(cut.box) + "\n";
    }
    for (const gui::OverlapText& o : fit.overlaps) {
      if (!told.insert(o.screen + '\t' + o.text + '\t' + o.other).second) continue;
      report += std::string(name) + ", " + o.screen + ": \"" + Utf8(o.text, language) + "\" drawn at " +
                RectText(o.ink) +
                (o.covered ? " painted over by its " + o.other + " at " + RectText(o.place)
                           : " overlapped or touched by \"" + Utf8(o.other, language) + "\" at " + RectText(o.place)) +
                "\n";
    }
  }
  EXPECT_TRUE(report.empty()) << "texts drawn past their box or the screen, overlapped or painted over:\n" << report;
}

// ---- Every text in the language's own words ------------------------------
//
// Under a language other than English no screen shows an English text that
// the language says otherwise: a catalogue text in English (or a line of
// one) where the language's own text of that number differs and the
// language has no text of those words, or one of the fixed English texts of
// the screens' layout (the region list, the about screen, the address
// block line, the language list's "Japanese"...) that docs/languages.md
// does not list as staying English. The screens drawn before the language
// is chosen (the map set's notices and the language list of the first
// start) are drawn in English and are left out, and so is a text that the
// run's data holds (the map set's layers and categories, the job's feature
// library, the stored waypoints): those are the data's words, whatever the
// language.

const char* const kBeforeTheChoice[] = {"MapNoticesScreen", "LanguageScreen"};

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The lines of a catalogue text as the screens draw them: broken where a
// text box breaks ("\n", "$"), without their blanks around; formats and
// lines with fewer than two letters are left out.
void AddLines(const char* text, std::set<std::string>& out) {
  std::string line;
  const auto flush = [&] {
    const std::string t = Trimmed(line);
    line.clear();
    if (t.find('%') != std::string::npos) return;
    if (std::count_if(t.begin(), t.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }) >= 2)
      out.insert(t);
  };
  for (const char* p = text; *p; ++p) {
    if (*p == '\n' || *p == '$') {
      flush();
    } else {
      line += *p;
    }
  }
  flush();
}

// The English catalogue lines that are not the language's own words.
std::set<std::string> ForeignEnglishLines(int language) {
  std::set<std::string> own, english;
  for (int n = 0; n < kUiMessageCount; ++n) {
    const LanguageTableRecord& r = LanguageTable()[n];
    AddLines(r.texts[language], own);
    if (std::string(r.texts[0]) != r.texts[language]) AddLines(r.texts[0], english);
  }
  for (const std::string& line : own) english.erase(line);
  return english;
}

struct FixedText {
  std::string text;
  bool prefix;  // also the texts that begin with it
};

// The fixed English texts the screens draw besides the catalogue.
std::vector<FixedText> FixedEnglishTexts() {
  std::vector<FixedText> fixed = {
      {"Mixed address block", false}, {"Undef address block", false}, {"Plenvo", false},
      {"Rev.", true},                 {"No Base Map", false},         {"Size:", true},
      {"# of Maps:", true},           {"Japanese", false},            {"Perimeter:", true},
      {"Ctnl PT", false},             {"Waypoint Projection", false}, {"Dist", false},
  };
  for (int i = 0; i <= kRegionCount; ++i) fixed.push_back({Trimmed(GetRegionRecord(i)->name), false});
  return fixed;
}

// The texts docs/languages.md lists as staying English: in its section of
// them, the backquoted texts of each bullet before the bullet's first colon.
std::vector<std::string> ListedEnglishTexts() {
  std::ifstream in(std::string(OSTREL_SOURCE_DIR) + "/docs/languages.md");
  std::vector<std::string> listed;
  bool inSection = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("## ", 0) == 0) inSection = line == "## Texts that stay English in every language";
    if (!inSection || line.rfind("- `", 0) != 0) continue;
    const std::string names = line.substr(0, line.find("`:") + 1);
    for (size_t open = names.find('`'); open != std::string::npos; open = names.find('`', open)) {
      const size_t close = names.find('`', open + 1);
      if (close == std::string::npos) break;
      listed.push_back(names.substr(open + 1, close - open - 1));
      open = close + 1;
    }
  }
  return listed;
}

bool StartsWith(const std::string& text, const std::string& head) { return text.rfind(head, 0) == 0; }

// The bytes of every file of the root's data folder, one after the other.
std::string DataBytes(const fs::path& root) {
  std::string bytes;
  std::error_code error;
  for (const auto& entry : fs::recursive_directory_iterator(root / "DaVadero", error)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    bytes.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    bytes += '\0';
  }
  return bytes;
}

// Judges the texts the walks' screens drew in each language (the walks have
// ended) against the language's own words, naming language, screen and
// text.
void ExpectEveryTextTheLanguagesOwn(std::vector<LanguageRun>& runs) {
  const std::vector<FixedText> fixed = FixedEnglishTexts();
  const std::vector<std::string> listed = ListedEnglishTexts();
  EXPECT_FALSE(listed.empty()) << "docs/languages.md lists the texts that stay English";
  std::string report;
  for (int language = 1; language < int(runs.size()); ++language) {
    const std::set<std::string> foreign = ForeignEnglishLines(language);
    gui::TextFitRecorder fit;
    if (!host::ReadTextFitLog(runs[size_t(language)].root->Path() / "fit.txt", fit)) continue;
    const std::string data = DataBytes(runs[size_t(language)].root->Path());
    std::set<std::string> told;
    for (const gui::TextFitRecorder::DrawnText& drawn : fit.texts) {
      if (std::find(std::begin(kBeforeTheChoice), std::end(kBeforeTheChoice), drawn.screen) !=
          std::end(kBeforeTheChoice)) {
        continue;
      }
      const std::string text = Trimmed(drawn.text);
      const bool isListed = std::any_of(listed.begin(), listed.end(), [&](const std::string& l) {
        return !l.empty() && StartsWith(text, l);
      });
      if (isListed) continue;
      const bool isFixed = std::any_of(fixed.begin(), fixed.end(), [&](const FixedText& f) {
        return f.prefix ? StartsWith(text, f.text) : text == f.text;
      });
      if (!isFixed && !foreign.count(text)) continue;
      if (!isFixed && data.find(text) != std::string::npos) continue;
      if (!told.insert(drawn.screen + '\t' + text).second) continue;
      report += std::string(kLanguageNames[language]) + ", " + drawn.screen + ": \"" + Utf8(text, language) + "\"" +
                (isFixed ? " (a fixed English text)" : " (the English catalogue text)") + "\n";
    }
  }
  EXPECT_TRUE(report.empty()) << "texts not in the language's own words (nor listed in docs/languages.md):\n"
                              << report;
}

// The walk of the script after a first start in each language: every text
// in its box and in the language's own words, and every screen of
// `screens` reached.
template <size_t N>
void WalkInEveryLanguage(const char* script, bool emulator, const char* const (&screens)[N]) {
  const std::string walk = ReadWalk(script);
  ASSERT_FALSE(walk.empty()) << "the walk's script " << script;
  std::vector<LanguageRun> runs;
  StartWalks(walk, emulator, runs);
  if (::testing::Test::HasFatalFailure()) return;
  ExpectEveryTextInItsBox(runs, screens);
  ExpectEveryTextTheLanguagesOwn(runs);
}

TEST(TextFitLive, NoTextIsDrawnPastItsBoxOnAnyScreenInAnyLanguage) {
  WalkInEveryLanguage("text_fit_walk.script", true, kScreens);
}

TEST(TextFitLive, EveryMenuSetupRowAndTipFitsInAnyLanguage) {
  WalkInEveryLanguage("text_fit_menus.script", false, kMenuWalkScreens);
}

TEST(TextFitLive, AScriptsTextWaitsAreNotLoggedAsTextsOfTheProgram) {
  testing::TestRoot root;
  const std::string dir = root.Path().string();
  ASSERT_EQ(testing::ChildProcess({testing::kMakeDemoRoot, dir}, false).Wait(), 0);
  // The splash, the map set's notices (a wait for a text that never comes
  // while they are on top), the language list.
  root.WriteFile("waits.txt",
                 "until 30000 pixel 120 160 4682B4\nkey 13\nuntil 20000 text Invented demo town\n"
                 "until 500 text Zebra crossing\nkey 13\nuntil 20000 text Language\nquit\n");
  const std::string command = "exec '" + std::string(OSTREL_BINARY) + "' --root '" + dir + "' --headless --script '" +
                              dir + "/waits.txt' --check-texts '" + dir + "/fit.txt' 2>'" + dir + "/errors.txt'";
  ASSERT_EQ(testing::ChildProcess({"/bin/sh", "-c", command}, false).Wait(), 0);
  const std::string errors = root.ReadFile("errors.txt");
  EXPECT_NE(errors.find("'text Zebra crossing' did not come"), std::string::npos) << errors;
  EXPECT_EQ(errors.find("Invented demo town"), std::string::npos) << "the notices came:\n" << errors;
  EXPECT_EQ(errors.find("'text Language'"), std::string::npos) << "the language list came:\n" << errors;
  gui::TextFitRecorder fit;
  ASSERT_TRUE(host::ReadTextFitLog(root.Path() / "fit.txt", fit));
  const std::set<std::string> screens(fit.screens.begin(), fit.screens.end());
  EXPECT_TRUE(screens.count("MapNoticesScreen")) << "the program's own texts are checked";
  EXPECT_TRUE(screens.count("LanguageScreen"));
  for (const gui::CutText& cut : fit.cuts) ADD_FAILURE() << cut.screen << ": \"" << cut.text << "\" logged as cut";
}

// ---- A language change from the setup menu --------------------------------
//
// The setup menu's Language row changes the language under the menu and the
// page beneath it, which are made anew in the new language; Clear Memory's
// "Reset default" changes it back to English on the way to the navigation
// pages. Leaving Japanese, whose 16-pixel glyphs make a low caption bar,
// the old menu must not be drawn again in the new language's Latin fonts,
// whose 19-pixel glyphs reach past that bar: nothing is drawn past its box,
// whichever way the user came into the menu, and the screen shows the new
// language's menu, its title whole above the caption's white rule (the
// Japanese glyphs fill their cell to its last row).

constexpr int kJapanese = kLanguages - 1;
const gui::GuiRect kCaption(0, 0, 239, 21);

// From a navigation page: MENU, "Setup" (the fifth row).
const std::string kOpenSetup = "char m\nuntil 20000 drawn\n" + testing::KeyPresses("0x28", 4) +
                               "key 13\nuntil 20000 drawn\n";
// From the setup menu (its first row highlighted): "Language", the
// language `rows` below (negative: above) the current one, ENTER.
std::string ChangeLanguage(int rows) {
  return testing::KeyPresses("0x28", 14) + "key 13\nuntil 20000 drawn\n" +
         testing::KeyPresses(rows < 0 ? "0x26" : "0x28", std::abs(rows)) +
         "key 13\nuntil 20000 drawn\nuntil 20000 step\nuntil 20000 drawn\n";
}
// From the setup menu: "Clear Memory", "Reset default" and Yes (the left
// button of the question), on to the navigation pages.
const std::string kResetDefault = testing::KeyPresses("0x28", 12) + "key 13\nuntil 20000 drawn\n" +
                                  testing::KeyPresses("0x28", 3) + "key 13\nuntil 20000 drawn\ntap 79 247\n" +
                                  "until 20000 drawn\nuntil 20000 step\nuntil 20000 drawn\n";

struct LanguageChangeCase {
  const char* name;
  int firstLanguage;   // of the first start
  std::string script;  // from the first page after a later start
  int endLanguage;     // the setup menu's caption shown at the end (-1: none)
  int cutLanguage;     // the code page a cut text is told in: its language
};

void PrintTo(const LanguageChangeCase& c, std::ostream* os) { *os << c.name; }

std::vector<LanguageChangeCase> LanguageChangeCases() {
  return {
      {"FromAJapanesePageMenuToEnglish", kJapanese, kOpenSetup + ChangeLanguage(-9) + "shot end\n", 0, kJapanese},
      {"IntoJapaneseByALanguageChangeThenToGerman", 0,
       kOpenSetup + ChangeLanguage(9) + "shot japanese\n" + ChangeLanguage(-7) + "shot end\n", 2, kJapanese},
      {"FromEnglishToFrenchAndIntoJapanese", 0, kOpenSetup + ChangeLanguage(1) + ChangeLanguage(8) + "shot end\n",
       kJapanese, 1},
      {"ResetDefaultFromAJapaneseSetupMenu", kJapanese, kOpenSetup + kResetDefault + "shot end\n", -1, kJapanese},
  };
}

bool JapaneseText() { return true; }

// Whether the shot's caption shows the setup menu's title of the language.
bool ShowsSetupMenuTitle(const std::vector<uint32_t>& shot, int language) {
  const char* title = LanguageTable()[text::kSetupMenu.Number()].texts[language];
  if (language != kJapanese) return testing::Shows(shot, kCaption, title, gui::BuiltInFontId::kBArial16);
  gui::SetDoubleByteTextProvider(&JapaneseText);
  const bool shown = testing::Shows(shot, kCaption, title, gui::BuiltInFontId::kJapanese16);
  gui::SetDoubleByteTextProvider(nullptr);
  return shown;
}

class LanguageChangeFitLive : public testing::DemoRootProgram,
                              public ::testing::WithParamInterface<LanguageChangeCase> {
 protected:
  // Runs the script with the text-fit check on; the texts drawn past their
  // box, as the report names them.
  std::string RunChecked(const std::string& script, int language) {
    root_.WriteFile("checked.txt", script + "quit\n");
    const std::string command = "exec '" + std::string(OSTREL_BINARY) + "' --root '" + Dir() +
                                "' --headless --script '" + Dir() + "/checked.txt' --shots '" + Dir() +
                                "/shots' --check-texts '" + Dir() + "/fit.txt' 2>'" + Dir() + "/errors.txt'";
    EXPECT_EQ(testing::ChildProcess({"/bin/sh", "-c", command}, false).Wait(), 0);
    const std::string errors = root_.ReadFile("errors.txt");
    EXPECT_EQ(errors.find("did not come"), std::string::npos) << "a wait ran out:\n" << errors;
    gui::TextFitRecorder fit;
    EXPECT_TRUE(host::ReadTextFitLog(root_.Path() / "fit.txt", fit));
    std::string report;
    for (const gui::CutText& cut : fit.cuts)
      report += cut.screen + ": \"" + Utf8(cut.text, language) + "\" drawn at " + RectText(cut.ink) + " past the " +
                Edges(cut) + " " + RectText(cut.box) + "\n";
    return report;
  }
};

TEST_P(LanguageChangeFitLive, NothingIsDrawnPastItsBoxAndTheNewMenuShows) {
  const LanguageChangeCase& c = GetParam();
  ASSERT_EQ(Run(testing::FirstStartScript("4500000", "01600000", "00787", c.firstLanguage) + "quit\n"), 0);
  EXPECT_EQ(RunChecked(testing::kLaterStart + c.script, c.cutLanguage), "");
  if (HasShot("japanese")) {
    EXPECT_TRUE(ShowsSetupMenuTitle(Shot("japanese"), kJapanese)) << "the menu in Japanese";
  }
  const std::vector<uint32_t> end = Shot("end");
  if (c.endLanguage >= 0) {
    EXPECT_TRUE(ShowsSetupMenuTitle(end, c.endLanguage)) << "the new menu's caption";
  } else {
    EXPECT_FALSE(ShowsSetupMenuTitle(end, kJapanese)) << "the navigation pages, the menu gone";
    EXPECT_FALSE(ShowsSetupMenuTitle(end, 0));
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, LanguageChangeFitLive, ::testing::ValuesIn(LanguageChangeCases()),
                         [](const ::testing::TestParamInfo<LanguageChangeCase>& info) { return info.param.name; });

}  // namespace text_fit_live
}  // namespace ostrel
