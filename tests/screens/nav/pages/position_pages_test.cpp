// The position pages through the real kit: their lines, the status
// precedence, the Left/Right page switch, the customize walk of the
// position-and-trip page, the trip odometer and the tip.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "comm/receiver/state/receiver_decode_state.h"
#include "frame/language/font_roles.h"
#include "frame/language/ui_language.h"
#include "frame/language/ui_messages.h"
#include "frame/settings/settings_store.h"
#include "frame/window/main_window.h"
#include "frame/window/tick_counter.h"
#include "frame/base/status_flags.h"
#include "navigation/format/grid_defaults.h"
#include "geodesy/grids/grid_format.h"
#include "navigation/fix/averaging_start_time.h"
#include "navigation/format/nav_field_format.h"
#include "navigation/format/unit_format_tables.h"
#include "frame/time/gps_clock.h"
#include "screens/common/screen_messages.h"
#include "screens/nav/menu/choice_window.h"
#include "screens/nav/menu/context_menu.h"
#include "screens/nav/menu/customize_popup.h"
#include "screens/nav/pages/nav_page_switching.h"
#include "screens/nav/pages/position_pages.h"
#include "tests/screens/nav/nav_screen_kit.h"
#include "screens/nav/pages/data_field_box.h"
#include "tests/support/maths_constants.h"
#include "ui/base/program_messages.h"
#include "platform/gui/core/text_fit_check.h"
#include "ui/base/standard_fonts.h"

namespace ostrel {
namespace {
namespace position_pages_test {

using testing::NavScreenTest;
using testing::kDeg;

// Opens the two position pages on a fixed clock, feeds them fixes, status flags and keys, and
// checks their lines, stored settings and windows. FixAt and the base fixture share one week and
// second, so times and dates come out the same in each run. Most expected texts are built with the
// program's own formatters, which makes these tests of what a line shows rather than of the
// conversions. The customize and tip fixtures add their own starting state. Lines are filled by a
// tick, so a test ticks after opening a page before it reads live values.
constexpr int16_t kWeek = 2300;
// Half of the 604800 seconds in a week, so the moment is noon in the middle of the GPS week, far
// from a week rollover.
constexpr double kSeconds = 302400.0;

// Takes degrees and stores radians. The empty braces leave sbas and differential at zero, so the
// result is an uncorrected fix until the caller sets them.
PositionFix FixAt(double latDeg, double lonDeg) {
  PositionFix fix{};
  fix.latitude = latDeg * kDeg;
  fix.longitude = lonDeg * kDeg;
  fix.secondsOfWeek = kSeconds;
  fix.week = kWeek;
  fix.fixMode = 3;
  fix.valid = 1;
  return fix;
}

class PositionPageTest : public NavScreenTest {
 protected:
  // Tick counter and GPS clock are fixed before a page opens, because the time and date lines and
  // the averaging time depend on them.
  PositionPageTest() {
    SetTickCounter(1000);
    StoreGpsClock(kSeconds, kWeek);
  }
  // Returns null when the top window is not a Page. It neither ticks nor runs the loop, so the
  // caller first sees the page with its initial texts.
  template <typename Page>
  Page* Open(int32_t index) {
    WriteSetting(setting::NavPageIndex, index);
    OpenCurrentNavigationPage();
    return TopAs<Page>();
  }
  // Returning a std::string makes EXPECT_EQ compare the characters and not the pointers, and the
  // copy stays valid when the line changes later.
  static std::string Text(gui::GuiPrompt* line) { return line->Text(); }
};

// ---- lines and status ------------------------------------------------------

TEST_F(PositionPageTest, WithoutAFixTheGridDefaultShowsAndTheStatusIsThePositionError) {
  // Two different grids are chosen so that a mix-up of the primary and secondary lines would show.
  WriteSetting(setting::PrimaryGridType, int32_t{1});    // UTM
  WriteSetting(setting::SecondaryGridType, int32_t{5});  // OSGB
  auto* page = Open<PositionPage>(5);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Text(page->Line(PositionPage::kPrimary1)), "") << "lines start empty";
  Tick();
  for (const bool secondary : {false, true}) {
    GridDefaultRecord record{};
    const int32_t grid = secondary ? 5 : 1;
    // No fix has been stored, so the page has to fall back on the grid's default position. The
    // same steps are repeated here to get the two lines it should show.
    GetGridDefaultPosition(grid, secondary ? 4 : 3, record);
    char line1[20] = {}, line2[20] = {};
    uint16_t count = 0;
    FormatPositionInGrid(record.position.latitude, record.position.longitude, grid, secondary ? 4 : 3, line1, line2,
                         count);
    EXPECT_EQ(Text(page->Line(secondary ? PositionPage::kSecondary1 : PositionPage::kPrimary1)), line1);
    EXPECT_EQ(Text(page->Line(secondary ? PositionPage::kSecondary2 : PositionPage::kPrimary2)), line2);
  }
  char epe[kFieldTextSize] = {};
  // Without a fix no status applies, and the line falls through to the position error text.
  FormatEpeField(epe, 20);
  EXPECT_EQ(Text(page->Line(PositionPage::kStatus)), epe);
  EXPECT_EQ(Text(page->Line(PositionPage::kPrimaryDatum)), "WGS84  UTM");
  EXPECT_EQ(Text(page->Line(PositionPage::kSecondaryDatum)), "NAD27  OSGB");
  EXPECT_TRUE(ShowsText(page->Line(PositionPage::kPrimaryDatum)->Rect(), "WGS84  UTM", DefaultTextFont()));
}

TEST_F(PositionPageTest, LinesSitWhereThePageLaysThemOut) {
  auto* page = Open<PositionPage>(5);
  const int hL = gui::FontHeight(DataFieldValueFont());
  const int hS = gui::FontHeight(DefaultTextFont());
  // Lines two rows less than a font height apart, or more where their
  // glyphs would meet: the default font's descenders reach its 19th row and
  // its brackets its 3rd, so its lines lie a row further apart.
  const int pL = gui::LinePitch(DataFieldValueFont(), hL - 2);
  const int pS = gui::LinePitch(DefaultTextFont(), hS - 2);
  // These two pin the pitches themselves. Otherwise a change in the fonts would move both the page
  // and the expected tops below, and go unnoticed.
  EXPECT_EQ(pL, hL - 2);
  EXPECT_EQ(pS, hS - 1);
  std::vector<int> tops;
  for (int i = 0; i < PositionPage::kLineCount; ++i) tops.push_back(page->Line(i)->Rect().top);
  const int y = 10;
  // Two lines at the large pitch come first, then, two rows lower, five at the small pitch. The
  // last three hang from the fixed row 214, so the fonts of the upper lines do not move them.
  const std::vector<int> expected = {y,
                                     y + pL,
                                     y + 2 * pL + 2,
                                     y + 2 * pL + 2 + pS,
                                     y + 2 * pL + 2 + 2 * pS,
                                     y + 2 * pL + 2 + 3 * pS,
                                     y + 2 * pL + 2 + 4 * pS,
                                     214,
                                     214 + pL,
                                     214 + 2 * pL + 4};
  EXPECT_EQ(tops, expected);
  EXPECT_EQ(page->Line(PositionPage::kPrimary1)->Font(), DataFieldValueFont());
  EXPECT_EQ(page->Line(PositionPage::kTime)->Font(), DefaultTextFont());
}

// With averaging running the date line holds its label ("Averaging",
// "Mittelung", "\x95\xBD\x8B\xCF\x89\xBB"): in English, German and Japanese no line
// of either page touches, overlaps or hides part of another (the kit's
// text-fit check looks), nor is any cut.
TEST_F(PositionPageTest, NoLineTouchesAnotherInAnyLanguage) {
  for (const int language : {0, 2, 9}) {
    SCOPED_TRACE("language " + std::to_string(language));
    WriteSetting(setting::UiLanguage, int32_t(language));
    // Storing the language is not enough: the texts and the fonts are each loaded by a call of
    // their own.
    LoadUiMessages();
    SelectLanguageFonts(language);
    // Both flags are needed, or the averaging label would not appear and the crowded case would go
    // untested.
    StatusFlags().store(kStatusReceiverPosition | kStatusReceiverFix);
    PositionFix fix = FixAt(48.1, 11.5);
    fix.sbas = 1;
    StoreFix(fix);
    SetAveragingStartTime(int32_t(kSeconds) - 65);
    for (const int index : {5, 4}) {
      gui::TextFitRecorder fit;
      // The recorder is in place before the page opens, so it sees everything drawn for this page
      // and nothing from the one before.
      gui::SetTextFitSink(&fit);
      NavPageScreen* page = index == 5 ? static_cast<NavPageScreen*>(Open<PositionPage>(index))
                                       : static_cast<NavPageScreen*>(Open<PositionTripPage>(index));
      ASSERT_NE(page, nullptr);
      Tick();
      desktop_->DrawInvalid();
      gui::SetTextFitSink(nullptr);
      for (const gui::OverlapText& o : fit.overlaps)
        ADD_FAILURE() << o.screen << ": \"" << o.text << "\" " << (o.covered ? "painted over by " : "touched by \"")
                      << o.other;
      for (const gui::CutText& c : fit.cuts) ADD_FAILURE() << c.screen << ": \"" << c.text << "\" cut";
      // Guards against an empty pass: with no text recorded, the lists of overlaps and cuts would
      // be empty as well.
      EXPECT_FALSE(fit.texts.empty());
      page->Destroy();
      // Running the desktop after Destroy lets the old page go before the next one is opened.
      desktop_->Execute();
    }
  }
  // Averaging, language, texts and fonts are global, so they are put back to English and not
  // averaging for the tests that follow.
  SetAveragingStartTime(kNotAveraging);
  WriteSetting(setting::UiLanguage, int32_t{0});
  LoadUiMessages();
  SelectLanguageFonts(0);
}

// One row of the precedence table: the state to set up and the two lines it should give. The sbas
// and differential values reach the page only when fix is true, since they are stored as part of
// the fix.
struct StatusCase {
  const char* name;
  uint32_t flags;
  bool fix;
  uint8_t sbas, differential;
  bool averaging;
  std::string status;  // "" : the position error text
  std::string date;    // "" : the date of the clock
};

// GoogleTest names a failing case by this, not by its bytes (the padding
// and unused buffers among them are set by nobody).
void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }

class StatusPrecedenceTest : public PositionPageTest, public ::testing::WithParamInterface<StatusCase> {};

// Sets flags, fix and averaging before the page opens, then reads the status and date lines after
// one tick. An empty expectation is replaced by the text the formatter gives at that moment.
TEST_P(StatusPrecedenceTest, FirstMatchWins) {
  const StatusCase& c = GetParam();
  StatusFlags().store(c.flags);
  if (c.fix) {
    PositionFix fix = FixAt(48.1, 11.5);
    fix.sbas = c.sbas;
    fix.differential = c.differential;
    StoreFix(fix);
  }
  // The start lies 65 seconds before the fixed clock, which is why the averaging row expects
  // "00:01:05".
  SetAveragingStartTime(c.averaging ? int32_t(kSeconds) - 65 : kNotAveraging);
  auto* page = Open<PositionPage>(5);
  Tick();
  std::string status = c.status;
  if (status.empty()) {
    char epe[kFieldTextSize] = {};
    FormatEpeField(epe, 20);
    status = epe;
  }
  EXPECT_EQ(Text(page->Line(PositionPage::kStatus)), status);
  if (!c.date.empty()) {
    EXPECT_EQ(Text(page->Line(PositionPage::kDate)), c.date);
  } else {
    char clock[kLocalTimeTextSize] = {};
    FormatLocalTimeNow(clock);
    // The formatter puts time and date in one buffer, and the date is the string that starts at
    // this offset.
    EXPECT_EQ(Text(page->Line(PositionPage::kDate)), clock + kLocalTimeDateOffset);
  }
}

// Averaging, WAAS and DGPS show only with both bits set. The rows with the position bit alone
// expect the error text instead.
constexpr uint32_t kBoth = kStatusReceiverPosition | kStatusReceiverFix;

// The order proved is simulator, averaging, WAAS, DGPS, then the position error. Rows also set
// states of lower rank, so that a wrong order shows: the first has everything on and must still
// read "Simulate", with the clock's date and not the averaging label.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatusPrecedenceTest,
    ::testing::Values(StatusCase{"simulator over all", kStatusSimulation | kBoth, true, 1, 1, true, "Simulate", ""},
                      StatusCase{"simulator without a fix", kStatusSimulation, false, 0, 0, false, "Simulate", ""},
                      StatusCase{"averaging", kBoth, true, 1, 0, true, "00:01:05", "WAAS Avg."},
                      StatusCase{"averaging without a valid position", kStatusReceiverPosition, true, 1, 0, true,
                                 "", ""},
                      StatusCase{"sbas", kBoth, true, 1, 1, false, "WAAS", ""},
                      StatusCase{"dgps", kBoth, true, 0, 1, false, "DGPS", ""},
                      StatusCase{"corrected but position not valid", kStatusReceiverPosition, true, 1, 1, false, "",
                                 ""},
                      StatusCase{"no fix", kBoth, false, 1, 1, false, "", ""},
                      StatusCase{"plain fix", kBoth, true, 0, 0, false, "", ""}),
    [](const auto& info) {
      std::string name = info.param.name;
      // GoogleTest accepts only letters, digits and underscores in these names, so "plain fix"
      // becomes "plain_fix". The cast is needed because isalnum is undefined for negative char
      // values.
      for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return name;
    });

TEST_F(PositionPageTest, DatumLineIsCutAtNineteenBytesOnACharacterBoundary) {
  // A user-grid name that starts with one byte and goes on in two-byte
  // characters: byte 19 would split one.
  std::vector<const char*> texts(kUiMessageCount, nullptr);
  const std::string name = "a\x83\x86\x81\x5B\x83\x55\x81\x5B\x92\xE8\x8B\x60";
  // The table holds bare pointers, so name has to live until the messages have been emptied again
  // below.
  texts[317] = name.c_str();
  FillUiMessages(texts);
  // Language 9 is Japanese, which makes the page treat these bytes as two-byte text when it cuts
  // the line.
  WriteSetting(setting::UiLanguage, int32_t{9});
  WriteSetting(setting::PrimaryGridType, int32_t{10});
  auto* page = Open<PositionPage>(5);
  Tick();
  const std::string line = Text(page->Line(PositionPage::kPrimaryDatum));
  FillUiMessages({});
  // "WGS84  " takes 7 bytes and the whole name 13, which makes 20. One byte too many costs the
  // entire last character, so 7 + 11 = 18 remain.
  EXPECT_EQ(line, "WGS84  " + name.substr(0, 11)) << "18 bytes: five whole two-byte characters";
}

// ---- position-and-trip page ------------------------------------------------

TEST_F(PositionPageTest, TripPageShowsItsFieldsOdometerAndInitialStatus) {
  auto* page = Open<PositionTripPage>(4);
  ASSERT_NE(page, nullptr);
  // There has been no tick yet, so this is the text the page is built with, not a formatted error.
  EXPECT_EQ(Text(page->Line(PositionTripPage::kStatus)), "EPE ---");
  EXPECT_EQ(page->FieldBox(0)->Rect(), gui::GuiRect(4, 202, 116, 254));
  EXPECT_EQ(page->FieldBox(1)->Rect(), gui::GuiRect(122, 202, 235, 254));
  EXPECT_EQ(page->OdometerBox()->Rect(), gui::GuiRect(4, 261, 235, 315));
  EXPECT_TRUE(ShowsText(page->FieldBox(0)->HeaderPrompt()->Rect(), "Heading", GlobalTextFont()));
  EXPECT_TRUE(ShowsText(page->FieldBox(1)->HeaderPrompt()->Rect(), "Speed", GlobalTextFont()));
  EXPECT_TRUE(ShowsText(page->OdometerBox()->HeaderPrompt()->Rect(), "Trip Odometer", GlobalTextFont()));
  EXPECT_TRUE(ShowsText(page->Line(PositionTripPage::kStatus)->Rect(), "EPE ---", DefaultTextFont()));
  EXPECT_EQ(page->Line(PositionTripPage::kPrimary1)->Rect().top, 10);
  EXPECT_EQ(page->Line(PositionTripPage::kTime)->Rect().top, 94);
}

TEST_F(PositionPageTest, TripPageWithDamagedFieldKindsShowsNoValueAndKeepsItsLabels) {
  // One kind lies above the valid range and one below it, so both ends of the check are exercised.
  WriteSetting(setting::PositionPageFields, std::array<int32_t, 2>{1000, -5});
  auto* page = Open<PositionTripPage>(4);
  Tick();
  EXPECT_STREQ(page->FieldBox(0)->ValuePrompt()->Text(), "");
  EXPECT_STREQ(page->FieldBox(1)->ValuePrompt()->Text(), "");
  // "header" is the text the box starts with. It stays because a damaged kind has no row to take a
  // label from.
  EXPECT_STREQ(page->FieldBox(0)->HeaderPrompt()->Text(), "header") << "no row: the label stays";
  page->Message(gui::GuiMessage(kMsgCustomizeFields));
  Key(gui::kKeyEnter);
  ASSERT_NE(TopAs<CustomizePopup>(), nullptr);
  EXPECT_EQ(TopAs<CustomizePopup>()->HighlightedRow(), 1) << "the top row";
  // Enter accepts the highlighted top row, which is Bearing, and ESC leaves the mode. The damaged
  // kind is thereby replaced by 0.
  RunWithKeys({gui::kKeyEnter, gui::kKeyEsc});
  EXPECT_EQ(ReadSetting(setting::PositionPageFields)[0], 0);
  EXPECT_STREQ(page->FieldBox(0)->HeaderPrompt()->Text(), "Bearing");
}

// A distance in metres, the unit system to show it in and the expected text. In the cases below,
// units 0 gives nautical miles, 1 statute miles and 2 kilometres.
struct OdometerCase {
  double metres;
  int32_t units;
  std::string text;
};

// Distances are converted to the big unit and then held in range: 2.0e7 m is 20000 km and shows as
// 9999.90, while -5 m shows as zero. NaN needs its own case because it fails every ordinary
// comparison, and it must come out as zero too.
TEST(TripOdometerTest, HeldToZeroTo9999Point9InTheBigUnit) {
  const std::vector<OdometerCase> cases = {
      {2.0e7, 2, std::string("9999.90") + glyph::kKilometres},
      {9999.9e3, 2, std::string("9999.90") + glyph::kKilometres},
      {1234.5, 2, std::string("0001.23") + glyph::kKilometres},
      {-5.0, 2, std::string("0000.00") + glyph::kKilometres},
      {1609.344, 1, std::string("0001.00") + glyph::kMiles},
      {1852.0, 0, std::string("0001.00") + glyph::kNauticalMiles},
      {std::nan(""), 2, std::string("0000.00") + glyph::kKilometres},
  };
  for (const OdometerCase& c : cases) {
    char text[kFieldTextSize] = {};
    FormatTripOdometer(c.metres, c.units, text);
    EXPECT_EQ(text, c.text) << c.metres;
  }
}

// ---- Left / Right ----------------------------------------------------------

struct SwitchCase {
  // In these masks 0x0008 belongs to page 4 and 0x0010 to page 5; the remaining bits must come
  // through unchanged.
  uint16_t mask;
  int32_t from;
  int key;
  uint16_t maskAfter;
};

// Left and Right do the same thing: they go to the other page, set its bit and clear the bit of
// the page left. From page 4, 0x01EF becomes 0x01F7. With both bits on, 0x01FF also becomes
// 0x01F7, and an empty mask gains just the bit of the new page.
TEST_F(PositionPageTest, LeftAndRightSwapTheTwoPagesInTheMask) {
  const std::vector<SwitchCase> cases = {
      {0x01EF, 4, gui::kKeyRight, 0x01F7}, {0x01F7, 5, gui::kKeyLeft, 0x01EF}, {0x01EF, 4, gui::kKeyLeft, 0x01F7},
      {0x01F7, 5, gui::kKeyRight, 0x01EF}, {0x01FF, 4, gui::kKeyRight, 0x01F7}, {0x0000, 5, gui::kKeyLeft, 0x0008},
  };
  for (const SwitchCase& c : cases) {
    WriteSetting(setting::NavPageMask, c.mask);
    // The base class is asked for because the case decides which of the two pages opens.
    Open<NavPageScreen>(c.from);
    Key(c.key);
    const int32_t to = c.from == 4 ? 5 : 4;
    EXPECT_EQ(ReadSetting(setting::NavPageMask), c.maskAfter) << c.mask << " from " << c.from;
    EXPECT_EQ(ReadSetting(setting::NavPageIndex), to);
    ASSERT_EQ(Windows().size(), 1u) << "the old page is gone";
    EXPECT_TRUE(to == 4 ? TopAs<PositionTripPage>() != nullptr : TopAs<PositionPage>() != nullptr);
    // The page must go before the next case, or the check for a single window would count it as
    // well.
    desktop_->TopWindow()->Destroy();
    RunLoop();
  }
  // Switching pages rewrites the mask and the index, and the settings' check word has to match
  // afterwards.
  EXPECT_TRUE(CheckWordValid());
}

TEST_F(PositionPageTest, MenuOpensTheContextMenuOfEachPage) {
  Open<PositionTripPage>(4);
  Key(gui::kKeyMenu);
  ASSERT_NE(TopAs<ContextMenu>(), nullptr);
  EXPECT_EQ(TopAs<ContextMenu>()->TypeCode(), 7);
  // ESC closes the menu alone. Right then moves on to the position page, whose menu has a type of
  // its own.
  Key(gui::kKeyEsc);
  ASSERT_NE(TopAs<PositionTripPage>(), nullptr);
  Key(gui::kKeyRight);
  Key(gui::kKeyMenu);
  ASSERT_NE(TopAs<ContextMenu>(), nullptr);
  EXPECT_EQ(TopAs<ContextMenu>()->TypeCode(), 8);
}

// ---- customize -------------------------------------------------------------

class TripCustomizeTest : public PositionPageTest {
 protected:
  // The page is already open when a test body starts, still outside customize mode.
  TripCustomizeTest() { page_ = Open<PositionTripPage>(4); }
  void Customize() {
    // Sends the page the customize message directly, so these tests do not depend on the row the
    // command has in the menu.
    page_->Message(gui::GuiMessage(kMsgCustomizeFields));
    RunLoop();
  }
  // The header prompt is the part of a box that takes the focus during the walk.
  gui::GuiWidget* Header(int i) const { return page_->FieldBox(i)->HeaderPrompt(); }

  // Points to a page that lives on the desktop. It is stale once a key has replaced the page, and
  // must then be set by a new Open.
  PositionTripPage* page_ = nullptr;
};

TEST_F(TripCustomizeTest, WalksLeftRightLeftAndStoresBothKinds) {
  Customize();
  EXPECT_EQ(desktop_->Focus(), Header(0));
  EXPECT_TRUE(IsPenInputBlocked());
  Key(gui::kKeyEnter);
  ASSERT_NE(TopAs<CustomizePopup>(), nullptr);
  EXPECT_EQ(TopAs<CustomizePopup>()->HighlightedRow(), 4) << "the left field's Heading";
  // One row up from Heading at row 4 is Speed at row 3, which is stored as kind 2.
  RunWithKeys({gui::kKeyUp, gui::kKeyEnter});  // "Speed"
  EXPECT_EQ(desktop_->TopWindow(), page_);
  EXPECT_EQ(desktop_->Focus(), Header(1)) << "the focus moved on to the right field";
  Key(gui::kKeyEnter);
  ASSERT_NE(TopAs<CustomizePopup>(), nullptr);
  EXPECT_EQ(TopAs<CustomizePopup>()->HighlightedRow(), 3) << "the right field's Speed";
  // Nine rows down from row 3 is row 12, Time, which is stored as kind 12.
  std::vector<int> nineDown(9, gui::kKeyDown);  // Speed -> Time
  nineDown.push_back(gui::kKeyEnter);
  RunWithKeys(nineDown);
  EXPECT_EQ(desktop_->Focus(), Header(0)) << "back to the left field";
  Key(gui::kKeyEsc);
  // The extra parentheses keep the comma in the template arguments from splitting the macro's
  // arguments.
  EXPECT_EQ((ReadSetting(setting::PositionPageFields)), (std::array<int32_t, 2>{2, 12}));
  EXPECT_TRUE(CheckWordValid());
  EXPECT_FALSE(IsPenInputBlocked());
  EXPECT_FALSE(page_->Walk().IsOn());
  EXPECT_EQ(desktop_->TopWindow(), page_) << "ESC left the mode, not the page";
  EXPECT_TRUE(ShowsText(page_->FieldBox(0)->HeaderPrompt()->Rect(), "Speed", GlobalTextFont()));
  EXPECT_TRUE(ShowsText(page_->FieldBox(1)->HeaderPrompt()->Rect(), "Time", GlobalTextFont()));
}

TEST_F(TripCustomizeTest, LeftAndRightDoNotSwitchPagesInCustomizeMode) {
  Customize();
  // Outside the mode either key would swap to page 5 and change the stored index.
  RunWithKeys({gui::kKeyRight, gui::kKeyLeft});
  EXPECT_EQ(desktop_->TopWindow(), page_);
  EXPECT_EQ(ReadSetting(setting::NavPageIndex), 4);
  EXPECT_TRUE(page_->Walk().IsOn());
}

// Pen input is blocked for the whole desktop while the mode is on, so a way out that forgot to
// release it would leave later screens without the pen. Three ways are tried: ESC, the page key,
// and destruction of the page.
TEST_F(TripCustomizeTest, EveryWayOutOfCustomizeModeReleasesThePen) {
  Customize();
  Key(gui::kKeyEsc);
  EXPECT_FALSE(IsPenInputBlocked()) << "ESC";

  Customize();
  Key(gui::kKeyPage);
  EXPECT_FALSE(IsPenInputBlocked()) << "NAV to the next page";
  EXPECT_EQ(TopAs<PositionTripPage>(), nullptr);

  // The page key has replaced the old page, so page_ needs a new one before the mode is entered
  // again.
  page_ = Open<PositionTripPage>(4);
  Customize();
  Key(gui::kKeyMenu);  // MENU still works in customize mode
  ASSERT_NE(TopAs<ContextMenu>(), nullptr);
  // Opening the menu does not end the mode, so the block has to stay.
  EXPECT_TRUE(IsPenInputBlocked());
  // What a language change in the setup does: the pages beneath go.
  page_->Destroy();
  // No key has ended the mode here, so the release has to come from the page's own removal, which
  // this run completes.
  RunLoop();
  EXPECT_FALSE(IsPenInputBlocked()) << "the page destroyed in customize mode";
}

// ---- tip -------------------------------------------------------------------

class TipTest : public PositionPageTest {
 protected:
  // The tip needs both this pending flag and the stored setting, so the flag is raised before any
  // page gets a tick.
  TipTest() { SetPositionTipsPending(true); }
  // A tick on the page; once the tip window is up, the keys.
  void TickWithKeys(std::vector<int> keys) {
    // The tick is queued ahead of the keys. In the other order the page would receive them before
    // the tip is up.
    PushTick();
    RunWithKeys(std::move(keys));
  }
};

TEST_F(TipTest, OfferedOnceAtTheFirstTickAndEscKeepsItOn) {
  Open<PositionTripPage>(4);
  bool shown = false;
  PushTick();
  size_t step = 0;
  RunLoop([&]() {
    // The first call finds the tip, since the tick has been handled by then, and queues ESC. The
    // second call returns false and ends the loop.
    if (step++ > 0) return false;
    auto* tip = TopAs<ChoiceWindow>();
    // The result is carried out of the callback, so a tip that never came fails the check after
    // the loop.
    shown = tip != nullptr;
    if (tip) {
      EXPECT_TRUE(ShowsText(tip->Rect(), "Tips", DefaultTextFont()));
      EXPECT_TRUE(ShowsText(tip->Lines()[0]->Rect(), "Press right", DefaultTextFont()));
      EXPECT_TRUE(ShowsText(tip->Lines()[5]->Rect(), "coord system", DefaultTextFont()));
      EXPECT_TRUE(ShowsText(tip->Button(0)->Rect(), "OK", ListRowFont()));
      EXPECT_TRUE(ShowsText(tip->Button(1)->Rect(), "Don't show again", ListRowFont()));
    }
    PushKey(gui::kKeyEsc);
    return true;
  });
  EXPECT_TRUE(shown);
  EXPECT_EQ(ReadSetting(setting::ShowPositionTips), 1);
  // Showing the tip uses up the pending flag, which is why the next tick brings no second one.
  EXPECT_FALSE(IsPositionTipsPending());
  TickWithKeys({});
  EXPECT_NE(TopAs<PositionTripPage>(), nullptr) << "no second tip in the same run";
}

TEST_F(TipTest, DontShowAgainClearsTheSettingAndOkSetsIt) {
  Open<PositionTripPage>(4);
  // The tip starts on OK, so one step down reaches "Don't show again".
  TickWithKeys({gui::kKeyDown, gui::kKeyEnter});
  EXPECT_EQ(ReadSetting(setting::ShowPositionTips), 0);
  EXPECT_NE(TopAs<PositionTripPage>(), nullptr);
  // A later run with the setting cleared: no tip.
  SetPositionTipsPending(true);
  TickWithKeys({});
  EXPECT_NE(TopAs<PositionTripPage>(), nullptr);
  // The flag is used up at the first tick even though the cleared setting kept the tip from
  // showing.
  EXPECT_FALSE(IsPositionTipsPending());
  // With the setting on, OK keeps it on.
  WriteSetting(setting::ShowPositionTips, uint8_t{1});
  SetPositionTipsPending(true);
  TickWithKeys({gui::kKeyEnter});
  EXPECT_EQ(ReadSetting(setting::ShowPositionTips), 1);
  EXPECT_TRUE(CheckWordValid());
}

TEST_F(TipTest, NotOfferedOnThePositionPage) {
  Open<PositionPage>(5);
  TickWithKeys({});
  // This page leaves the flag alone, so the tip is still to come when the position-and-trip page
  // gets its first tick.
  EXPECT_TRUE(IsPositionTipsPending());
  EXPECT_NE(TopAs<PositionPage>(), nullptr);
}

}  // namespace position_pages_test
}  // namespace
}  // namespace ostrel
