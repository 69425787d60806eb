// The setup menu and its one-list setting pages through the real kit, with
// the program's English fonts and texts: the rows found on the display,
// which screen is on top after a key, the settings each row writes, and the
// one save of MEMORY.DAT when the menu closes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "comm/serial/serial_port_hub.h"
#include "screens/setup/language_screen.h"
#include "frame/language/ui_language.h"
#include "frame/device/memory_dat.h"
#include "frame/settings/settings_store.h"
#include "frame/settings/warm_start.h"
#include "gis/survey/survey_state.h"
#include "frame/language/ui_messages.h"
#include "frame/window/program_quit.h"
#include "geodesy/datums/datum_conversion.h"
#include "geodesy/earth/geoid_height.h"
#include "navigation/format/grid_defaults.h"
#include "mapdb/containers/map_file_lists.h"
#include "navigation/track/fix_pipeline.h"
#include "navigation/fix/initial_fix_record.h"
#include "navigation/guidance/backtrack.h"
#include "navigation/stores/waypoint_store.h"
#include "navigation/track/track_logging.h"
#include "navigation/fix/position_fix.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/storage/device_root.h"
#include "platform/win/registry.h"
#include "screens/nav/alarms/alarms_setup_screen.h"
#include "platform/gui/controls/gui_text_item.h"
#include "screens/setup/advanced_units_screen.h"
#include "screens/setup/contrast_screen.h"
#include "screens/setup/elev_mode_screen.h"
#include "screens/setup/contrast_screen.h"
#include "screens/setup/coord/coord_system_screen.h"
#include "screens/setup/coord/grid_selection_screen.h"
#include "screens/setup/maps/map_selection_screen.h"
#include "screens/setup/map_setup_screen.h"
#include "screens/setup/nav_screens_page.h"
#include "screens/nav/pages/nav_pages.h"
#include "screens/setup/setting_pages.h"
#include "screens/setup/setup_menu_screen.h"
#include "screens/setup/simulate_screen.h"
#include "navigation/guidance/simulator.h"
#include "frame/base/status_flags.h"
#include "navigation/format/unit_format_tables.h"
#include "tests/support/text_number.h"
#include "ui/region/region_screen.h"
#include "tests/screens/nav/nav_screen_kit.h"
#include "tests/support/maths_constants.h"
#include "tests/support/memory_dat_settings.h"
#include "tests/support/pty_pair.h"
#include "tests/support/test_root.h"
#include "ui/screen/basic_screen.h"
#include "ui/screen/titled_screen.h"
#include "frame/texts/text_ids.h"
#include "ui/base/standard_fonts.h"
#include "ui/dialogs/message_box.h"
#include "ui/dialogs/yes_no_dialog.h"

namespace ostrel {
namespace {

using testing::kDeg;
using testing::kPi;
using testing::NavScreenTest;

// Opens the setup menu on a real desktop, walks to a row with queued keys and checks what comes of
// it: the window on top, the painted rows, the settings, MEMORY.DAT, the serial line or the
// simulator. Choose opens a menu and presses ENTER on a row; the derived fixtures build on it and
// use Play, whose steps run one after another, so that a step can inspect a window that an earlier
// key opened. Settings, fix, track log and restart request live outside the fixtures, so tests set
// what they depend on and destructors undo much of it. The device root is set before the map files
// are scanned, because the scan reads from it.
class SetupMenuTest : public NavScreenTest {
 protected:
  SetupMenuTest() {
    storage::SetDeviceRoot(root_.Path());
    // The map lists of this root, as the start-up scans them: a reset or
    // map choice reads them, not those another test scanned before.
    ScanDetailMapFiles();
    ScanBaseMapFiles();
    // With the marker at 1 a closing menu really writes MEMORY.DAT; the destructor puts it back to
    // 0.
    SetWarmStartMarker(1);
    // A plain screen under the menu, against which the tests tell that the menu has closed. The
    // page key closes it too, and a language change replaces it, so the pointer may be stale after
    // either.
    page_ = new BasicScreen(gui::GuiRect(0, 0, 239, 319), gui::kFrameThin);
    desktop_->Add(page_, false);
  }
  ~SetupMenuTest() override { SetWarmStartMarker(0); }

  // Runs the loop once before returning, so that keys queued afterwards meet a menu that is ready.
  // The pointer holds until that menu closes.
  SetupMenuScreen* OpenMenu() {
    auto* menu = new SetupMenuScreen;
    desktop_->Add(menu, true);
    RunLoop();
    return menu;
  }
  // Opens the menu, moves down to the row and presses ENTER.
  void Choose(int row) {
    OpenMenu();
    // Rows count from Storage, row 0, which is selected when a menu opens: Choose(8) presses Down
    // eight times and ENTER on Alarms.
    std::vector<int> keys(size_t(row), gui::kKeyDown);
    keys.push_back(gui::kKeyEnter);
    RunWithKeys(keys);
  }
  // Null when the window on top is of another kind, which the tests use to see whether a page
  // stayed open.
  SettingListPage* Page() const { return TopAs<SettingListPage>(); }
  // The caption of the screen on top when it is a T, else null.
  template <typename T>
  std::function<CaptionBar*()> CaptionIfOnTop() {
    // Returns a function and not the caption itself: the case tables are built before any screen
    // is open, and the lookup has to wait until the keys have run.
    return [this]() -> CaptionBar* {
      T* screen = TopAs<T>();
      return screen ? screen->Caption() : nullptr;
    };
  }
  // Answers the question on top: a tap on Yes, or ESC for No.
  std::function<void()> Answer(bool yes) {
    // The question is looked up when the step runs, since it does not exist yet while the list of
    // steps is built. The key or tap is just queued here and handled by the loop after the step.
    return [this, yes] {
      auto* question = TopAs<YesNoWindow>();
      // In a lambda ASSERT leaves the lambda alone, so a missing question records a failure and
      // the steps after it still run.
      ASSERT_NE(question, nullptr);
      if (!yes) {
        PushKey(gui::kKeyEsc);
        return;
      }
      const gui::GuiRect r = question->yesButton->Rect();
      PushTap((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };
  }

  // The factory language again, for the tests after a language change.
  static void BackToEnglish() {
    // The same four steps in the same order as for a change to another language: the setting, the
    // current language, its texts, its fonts.
    WriteSetting(setting::UiLanguage, int32_t(0));
    SetCurrentLanguage(0);
    LoadUiMessages();
    ApplyLanguageFonts();
  }

  testing::TestRoot root_;
  BasicScreen* page_;
};

TEST_F(SetupMenuTest, ShowsItsNineteenRowsWithStorageSelectedAndWraps) {
  SetupMenuScreen* menu = OpenMenu();
  EXPECT_STREQ(menu->Caption()->Text(), "Setup Menu");
  const std::vector<gui::GuiWidget*> rows = menu->List()->Rows();
  const char* texts[] = {"Storage",      "Select Map", "Map Setup", "Nav Screens",     "Coord System",
                         "Map Datum",    "Time Format", "Units",    "Alarms",          "North Reference",
                         "Beeper",       "Reset Trip", "Clear Memory", "Simulate",      "Language",
                         "Baud Rate",    "Elev Mode",  "Region",    "Contrast"};
  // The ids follow no order along the rows, so code that needs a row has to look its id up and
  // cannot compute one from the other.
  const uint16_t ids[] = {32, 26, 25, 22, 21, 20, 18, 17, 33, 16, 13, 10, 9, 6, 5, 7, 19, 23, 27};
  ASSERT_EQ(rows.size(), 19u);
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i]->Id(), ids[i]) << texts[i];
    EXPECT_STREQ(static_cast<gui::GuiTextItem*>(rows[i])->Text(), texts[i]);
  }
  // The first rows are in view: their texts are on the display.
  for (size_t i = 0; i < 5; ++i) EXPECT_TRUE(ShowsText(rows[i]->Rect(), texts[i], ListRowFont())) << texts[i];
  EXPECT_EQ(menu->List()->CurrentIndex(), 0);
  Key(gui::kKeyUp);
  // Nineteen rows have the indices 0 to 18, so Up on 0 lands on 18.
  EXPECT_EQ(menu->List()->CurrentIndex(), 18) << "up on Storage wraps to Contrast";
  EXPECT_TRUE(ShowsText(menu->List()->Current()->Rect(), "Contrast", ListRowFont()));
  // The list scrolled to show it, inside its box.
  const gui::GuiRect box = menu->List()->ClientRect();
  // Taken after the key, because scrolling moves the rows' rectangles; the rectangle of row 0 is
  // read afresh below for the same reason.
  const gui::GuiRect last = menu->List()->Current()->Rect();
  EXPECT_TRUE(box.Contains(last.left, last.top) && box.Contains(last.right, last.bottom));
  EXPECT_FALSE(box.Contains(rows[0]->Rect().left, rows[0]->Rect().top)) << "Storage scrolled out of view";
  Key(gui::kKeyDown);
  EXPECT_EQ(menu->List()->CurrentIndex(), 0) << "and down wraps back";
  EXPECT_TRUE(ShowsText(rows[0]->Rect(), "Storage", ListRowFont()));
}

// The rows below Language open their screens above the menu, which ESC
// leaves for the menu again.
TEST_F(SetupMenuTest, TheRowsBelowLanguageOpenTheirScreens) {
  struct RowCase {
    // Up from Storage wraps to the end of the list: one step reaches Contrast, row 18, and four
    // reach Baud Rate, row 15.
    int upKeys;                              // from Storage
    std::function<CaptionBar*()> onTop;      // the screen's caption when it is on top
    const char* caption;
  };
  const RowCase cases[] = {
      {4, CaptionIfOnTop<BaudRatePage>(), "Baud Rate"},
      {3, CaptionIfOnTop<ElevModeScreen>(), "Elev Mode"},
      {2, CaptionIfOnTop<RegionScreen>(), "Region"},
      {1, CaptionIfOnTop<ContrastScreen>(), "Contrast"},
  };
  for (const RowCase& c : cases) {
    SetupMenuScreen* menu = OpenMenu();
    std::vector<int> keys(size_t(c.upKeys), gui::kKeyUp);
    keys.push_back(gui::kKeyEnter);
    RunWithKeys(keys);
    // Evaluated only now, with the screen open; null means that a window of another kind is on
    // top.
    CaptionBar* caption = c.onTop();
    ASSERT_NE(caption, nullptr) << c.caption;
    EXPECT_STREQ(caption->Text(), c.caption);
    EXPECT_TRUE(ShowsText(caption->Rect(), c.caption, caption->Font())) << c.caption;
    Key(gui::kKeyEsc);
    // Compares with the pointer from before, so the menu must be the same object and not a new
    // one.
    EXPECT_EQ(desktop_->TopWindow(), menu) << c.caption;
    Key(gui::kKeyEsc);
    EXPECT_EQ(desktop_->TopWindow(), page_);
  }
}

// Every row fits the list in every language (its list font; double-byte
// text in Japanese).
TEST_F(SetupMenuTest, RowsFitInEveryLanguage) {
  // The menu is opened anew in each pass, after the texts and fonts have changed, so that its rows
  // are built in that language.
  for (int language = kLanguageEnglish; language <= kLanguageJapanese; ++language) {
    WriteSetting(setting::UiLanguage, int32_t(language));
    SetCurrentLanguage(language);
    LoadUiMessages();
    ApplyLanguageFonts();
    SetupMenuScreen* menu = OpenMenu();
    for (gui::GuiWidget* row : menu->List()->Rows()) {
      auto* item = static_cast<gui::GuiTextItem*>(row);
      // Measures the text in the row's own font against the row's width; a text exactly as wide as
      // its row still fits.
      EXPECT_LE(display_.TextWidth(item->Text(), item->Font()), row->Rect().Width())
          << "language " << language << ": " << item->Text();
    }
    Key(gui::kKeyEsc);
  }
  // The language outlives the fixture, so English is put back for the tests that follow.
  WriteSetting(setting::UiLanguage, int32_t(kLanguageEnglish));
  SetCurrentLanguage(kLanguageEnglish);
  LoadUiMessages();
  ApplyLanguageFonts();
}

TEST_F(SetupMenuTest, RowsOpenTheirScreensAboveTheMenu) {
  Choose(8);
  EXPECT_NE(TopAs<AlarmsSetupScreen>(), nullptr);
  Key(gui::kKeyEsc);
  ASSERT_NE(TopAs<SetupMenuScreen>(), nullptr) << "the menu stays beneath";
  // The menu is still on Alarms, row 8, so two steps down give Beeper, row 10. Three steps up from
  // there give Units, row 7.
  RunWithKeys({gui::kKeyDown, gui::kKeyDown, gui::kKeyEnter});
  EXPECT_NE(TopAs<BeeperPage>(), nullptr) << "two rows below Alarms";
  Key(gui::kKeyEsc);
  RunWithKeys({gui::kKeyUp, gui::kKeyUp, gui::kKeyUp, gui::kKeyEnter});
  EXPECT_NE(TopAs<UnitsPage>(), nullptr);
  EXPECT_TRUE(ShowsText(Page()->List()->Rows()[0]->Rect(), "km/m/kph/hectares", ListRowFont()));
}

// Every screen the menu opens, closed each way it can close: back in the
// menu the row that opened it is the highlighted one on the display, and
// Down, ENTER opens the row below it. Items that no row carries are opened
// from the seventh row and leave it highlighted.
class SetupMenuReturnTest : public SetupMenuTest {
 protected:
  using Steps = std::vector<std::function<void()>>;
  // The row on the display painted in the focus colour; -1 when none shows it.
  int HighlightedRow(SetupMenuScreen* menu) { return NavScreenTest::HighlightedRow(menu->List()); }
  // Finds the row by its id, as the order of ids and rows differs; -1 tells the caller that no row
  // carries the item.
  static int RowOf(SetupMenuScreen* menu, uint16_t item) {
    const std::vector<gui::GuiWidget*> rows = menu->List()->Rows();
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i]->Id() == item) return int(i);
    return -1;
  }
  // Whether the window is the screen that the item opens.
  static bool Opens(uint16_t item, gui::GuiWidget* w) {
    // A dynamic_cast of a null window gives null, so an empty desktop counts as not opened. Two
    // pairs are easily mixed up: the Coord System item opens the GridSelectionScreen, and the Map
    // Datum item the CoordSystemScreen. Reset Trip opens no page but its question.
    switch (item) {
      case SetupMenuScreen::kStorageItem: return dynamic_cast<StoragePage*>(w) != nullptr;
      case SetupMenuScreen::kSelectMapItem: return dynamic_cast<MapSelectionScreen*>(w) != nullptr;
      case SetupMenuScreen::kMapSetupItem: return dynamic_cast<MapSetupScreen*>(w) != nullptr;
      case SetupMenuScreen::kNavScreensItem: return dynamic_cast<NavScreensPage*>(w) != nullptr;
      case SetupMenuScreen::kCoordSystemItem: return dynamic_cast<GridSelectionScreen*>(w) != nullptr;
      case SetupMenuScreen::kMapDatumItem: return dynamic_cast<CoordSystemScreen*>(w) != nullptr;
      case SetupMenuScreen::kTimeFormatItem: return dynamic_cast<TimeFormatPage*>(w) != nullptr;
      case SetupMenuScreen::kUnitsItem: return dynamic_cast<UnitsPage*>(w) != nullptr;
      case SetupMenuScreen::kAlarmsItem: return dynamic_cast<AlarmsSetupScreen*>(w) != nullptr;
      case SetupMenuScreen::kNorthReferenceItem: return dynamic_cast<NorthReferencePage*>(w) != nullptr;
      case SetupMenuScreen::kBeeperItem: return dynamic_cast<BeeperPage*>(w) != nullptr;
      case SetupMenuScreen::kResetTripItem: return dynamic_cast<YesNoWindow*>(w) != nullptr;
      case SetupMenuScreen::kClearMemoryItem: return dynamic_cast<ClearMemoryPage*>(w) != nullptr;
      case SetupMenuScreen::kSimulateItem: return dynamic_cast<SimulateScreen*>(w) != nullptr;
      case SetupMenuScreen::kLanguageItem: return dynamic_cast<LanguageScreen*>(w) != nullptr;
      case SetupMenuScreen::kBaudRateItem: return dynamic_cast<BaudRatePage*>(w) != nullptr;
      case SetupMenuScreen::kElevModeItem: return dynamic_cast<ElevModeScreen*>(w) != nullptr;
      case SetupMenuScreen::kRegionItem: return dynamic_cast<RegionScreen*>(w) != nullptr;
      case SetupMenuScreen::kContrastItem: return dynamic_cast<ContrastScreen*>(w) != nullptr;
      default: return false;
    }
  }
  // ENTER while the menu is not on top (a walk of lists of unknown length).
  std::function<void()> EnterUntilMenu() {
    // Once the menu is back on top the step does nothing, so a walk can be given more steps than
    // it needs without the surplus opening a row of the menu.
    return [this] {
      if (!TopAs<SetupMenuScreen>()) PushKey(gui::kKeyEnter);
    };
  }
};

TEST_F(SetupMenuReturnTest, TheRowThatOpenedAScreenStaysHighlightedAndTheNextEnterOpensTheRowBelow) {
  // Sets the nine low bits, so the walk through the nav screens begins with its pages switched on.
  WriteSetting(setting::NavPageMask, uint16_t(0x01FF));
  StandAt(45.0, 16.0);  // the simulator's screen opens without its warning
  struct Case {
    const char* name;
    uint16_t item;
    // Ends with the menu on top again; a case with a box, a question or a second list needs a key
    // for each of them.
    Steps close;  // after the screen opened
  };
  auto K = [this](int key) { return NavScreenTest::K(key); };
  const int esc = gui::kKeyEsc, enter = gui::kKeyEnter;
  // Screens that can close by a choice as well as by ESC mostly have a case for each way, because
  // the two leave by different paths and both must keep the menu's row. Nav Screens takes seven
  // ENTERs, one for each page it offers, while Coord System gets eight guarded steps, since the
  // number of its lists is not fixed here.
  const Case cases[] = {
      {"Storage, ENTER and its box", SetupMenuScreen::kStorageItem, {K(enter), K(esc)}},
      {"Storage, ESC", SetupMenuScreen::kStorageItem, {K(esc)}},
      {"Select Map, ESC", SetupMenuScreen::kSelectMapItem, {K(esc)}},
      {"Map Setup, ESC", SetupMenuScreen::kMapSetupItem, {K(esc)}},
      {"Nav Screens, ENTER on every page", SetupMenuScreen::kNavScreensItem, Steps(7, K(enter))},
      {"Nav Screens, ESC", SetupMenuScreen::kNavScreensItem, {K(esc)}},
      {"Coord System, ENTER down the lists", SetupMenuScreen::kCoordSystemItem, Steps(8, EnterUntilMenu())},
      {"Coord System, ESC", SetupMenuScreen::kCoordSystemItem, {K(esc)}},
      {"Map Datum, ENTER on the format and the datum", SetupMenuScreen::kMapDatumItem, {K(enter), K(enter)}},
      {"Map Datum, ESC", SetupMenuScreen::kMapDatumItem, {K(esc)}},
      {"Time Format, ENTER", SetupMenuScreen::kTimeFormatItem, {K(enter)}},
      {"Time Format, ESC", SetupMenuScreen::kTimeFormatItem, {K(esc)}},
      {"Units, ENTER", SetupMenuScreen::kUnitsItem, {K(enter)}},
      {"Units, ESC", SetupMenuScreen::kUnitsItem, {K(esc)}},
      {"Alarms, ENTER on Arrival and a distance", SetupMenuScreen::kAlarmsItem, {K(enter), K(enter)}},
      {"Alarms, ESC", SetupMenuScreen::kAlarmsItem, {K(esc)}},
      {"North Reference, ENTER", SetupMenuScreen::kNorthReferenceItem, {K(enter)}},
      {"North Reference, ESC", SetupMenuScreen::kNorthReferenceItem, {K(esc)}},
      {"Beeper, ENTER", SetupMenuScreen::kBeeperItem, {K(enter)}},
      {"Beeper, ESC", SetupMenuScreen::kBeeperItem, {K(esc)}},
      {"Reset Trip, No", SetupMenuScreen::kResetTripItem, {K(esc)}},
      {"Clear Memory, No and ESC", SetupMenuScreen::kClearMemoryItem, {K(enter), K(esc), K(esc)}},
      {"Simulate, ESC", SetupMenuScreen::kSimulateItem, {K(esc)}},
      {"Language, ESC", SetupMenuScreen::kLanguageItem, {K(esc)}},
      {"Baud Rate, ENTER", SetupMenuScreen::kBaudRateItem, {K(enter)}},
      {"Baud Rate, ESC", SetupMenuScreen::kBaudRateItem, {K(esc)}},
      {"Elevation mode, ENTER on 3D", SetupMenuScreen::kElevModeItem, {K(enter)}},
      {"Elevation mode, 2D and ESC on its entry", SetupMenuScreen::kElevModeItem,
       {K(gui::kKeyDown), K(enter), K(esc)}},
      {"Elevation mode, ESC", SetupMenuScreen::kElevModeItem, {K(esc)}},
      {"Region, ESC", SetupMenuScreen::kRegionItem, {K(esc)}},
      {"Contrast, ENTER", SetupMenuScreen::kContrastItem, {K(enter)}},
      {"Contrast, ESC", SetupMenuScreen::kContrastItem, {K(esc)}},
  };
  // Index 6 is the seventh row, Time Format.
  constexpr int kHiddenItemsRow = 6;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetupMenuScreen* menu = OpenMenu();
    int row = RowOf(menu, c.item);
    Steps steps;
    if (row >= 0) {
      // The row was found in the list, so it is reached as a user would reach it, with Down and
      // ENTER.
      steps.assign(size_t(row), K(gui::kKeyDown));
      steps.push_back(K(enter));
    } else {
      row = kHiddenItemsRow;
      RunWithKeys(std::vector<int>(size_t(row), gui::kKeyDown));
      // Carry opens the item without touching the selection, which the keys have just moved to the
      // seventh row and which must still be there afterwards.
      menu->Carry(c.item);
    }
    // Checked between opening and closing: without this step a key that opened nothing could pass
    // as a clean return to the menu. The item is copied into the lambda, while the fixture is
    // reached by reference.
    steps.push_back([&, item = c.item] {
      EXPECT_TRUE(Opens(item, desktop_->TopWindow())) << "the screen opened";
    });
    steps.insert(steps.end(), c.close.begin(), c.close.end());
    Play(steps);
    ASSERT_EQ(TopAs<SetupMenuScreen>(), menu) << "back in the menu";
    EXPECT_EQ(HighlightedRow(menu), row);
    const int rows = menu->List()->RowCount();
    // The remainder wraps the last row round: below Contrast, row 18 of 19, comes (18 + 1) % 19 =
    // 0, Storage.
    const uint16_t below = menu->List()->Rows()[size_t((row + 1) % rows)]->Id();
    if (below == SetupMenuScreen::kContrastUtilityItem || below == SetupMenuScreen::kBluetoothUtilityItem) {
      // A device utility opens no screen of ours: the selection moved is
      // what shows.
      Key(gui::kKeyDown);
      EXPECT_EQ(HighlightedRow(menu), (row + 1) % rows);
      Key(esc);
      continue;
    }
    bool opened = false;
    // The third step looks at the window before it queues ESC, because by the end of Play that
    // window may have closed again.
    Play({K(gui::kKeyDown), K(enter), [&] {
            opened = Opens(below, desktop_->TopWindow());
            PushKey(esc);
          }});
    EXPECT_TRUE(opened) << "ENTER opens the row below";
    while (desktop_->TopWindow() != page_ && desktop_->TopWindow() != nullptr) Key(esc);
  }
}

TEST_F(SetupMenuTest, HiddenItemsOpenTheirScreens) {
  SetupMenuScreen* menu = OpenMenu();
  // Carry acts on an item as if its row had been chosen, whatever row is selected.
  menu->Carry(SetupMenuScreen::kElevModeItem);
  RunLoop();
  EXPECT_NE(desktop_->TopWindow(), menu);
  Key(gui::kKeyEsc);
  EXPECT_EQ(desktop_->TopWindow(), menu);
  menu->Carry(1);  // no such item
  RunLoop();
  // An unknown item has to leave the menu open and on top, not close it.
  EXPECT_EQ(desktop_->TopWindow(), menu);
}

TEST_F(SetupMenuTest, ResetTripOnlyOnYes) {
  for (const bool yes : {false, true}) {
    // Set again in both passes, so that the Yes pass does not depend on what the No pass left.
    GetCurrentFixBlock().tripOdometer = 1234.5;
    OpenMenu();
    // Eleven steps down from Storage reach Reset Trip, row 11.
    std::vector<std::function<void()>> steps(11, K(gui::kKeyDown));
    steps.push_back(K(gui::kKeyEnter));
    steps.push_back(Answer(yes));
    Play(steps);
    // Exact comparison is right here: the value is either left alone or set to zero, never
    // computed.
    EXPECT_EQ(GetCurrentFixBlock().tripOdometer, yes ? 0.0 : 1234.5);
    EXPECT_NE(TopAs<SetupMenuScreen>(), nullptr) << "the menu stays open";
    Key(gui::kKeyEsc);
  }
}

TEST_F(SetupMenuTest, EscWritesMemoryDatOnce) {
  // The counter runs on across tests, so its rise is checked and not its value.
  const uint32_t before = MemoryDatSaveCounter();
  Choose(10);  // Beeper
  // Down and ENTER make a choice on the beeper page, which returns to the menu, and ESC then
  // closes the menu. Two saves would mean that the page had saved on its own.
  RunWithKeys({gui::kKeyDown, gui::kKeyEnter, gui::kKeyEsc});
  EXPECT_EQ(desktop_->TopWindow(), page_);
  EXPECT_EQ(MemoryDatSaveCounter(), before + 1);
}

TEST_F(SetupMenuTest, LanguageChangeRebuildsMenuAndPageInTheNewLanguage) {
  // Names the nav page that has to be made again after the change; the index is checked once more
  // at the end.
  WriteSetting(setting::NavPageIndex, int32_t(3));
  Choose(14);
  ASSERT_NE(TopAs<LanguageScreen>(), nullptr);
  // German is the third language of the list.
  RunWithKeys({gui::kKeyDown, gui::kKeyDown, gui::kKeyEnter});
  // A new object: the menu that Choose opened went with the old language.
  auto* menu = TopAs<SetupMenuScreen>();
  ASSERT_NE(menu, nullptr);
  const std::vector<gui::GuiWidget*> windows = Windows();
  ASSERT_EQ(windows.size(), 2u) << "the new menu above the re-created page";
  // Uses page_ as an address to search for and does not follow it, since the page it pointed to
  // has been destroyed.
  EXPECT_EQ(std::find(windows.begin(), windows.end(), page_), windows.end()) << "the old page is gone";
  EXPECT_STREQ(menu->Caption()->Text(), "Setup-Men\xFC");
  const std::vector<gui::GuiWidget*> rows = menu->List()->Rows();
  ASSERT_EQ(rows.size(), 19u);
  EXPECT_TRUE(ShowsText(rows[0]->Rect(), "Speicherort", ListRowFont()));
  EXPECT_TRUE(ShowsText(rows[7]->Rect(), "Einheiten", ListRowFont()));
  // Closing the old page and making the new one must not move the stored index.
  EXPECT_EQ(ReadSetting(setting::NavPageIndex), 3);
  // Language is five rows up from the top.
  RunWithKeys({gui::kKeyUp, gui::kKeyUp, gui::kKeyUp, gui::kKeyUp, gui::kKeyUp, gui::kKeyEnter});
  EXPECT_NE(TopAs<LanguageScreen>(), nullptr) << "the new menu acts";
  // The first ESC closes the language screen and the second the menu, both before the language is
  // switched back.
  Key(gui::kKeyEsc);
  Key(gui::kKeyEsc);
  BackToEnglish();
}

// The menu opened from screens above the page (the Find lists, say): they
// close with the old menu and page, so that ESC from the new menu shows the
// re-created page, and no screen is left in the old language.
TEST_F(SetupMenuTest, LanguageChangeClosesTheScreensBetweenThePageAndTheMenu) {
  WriteSetting(setting::NavPageIndex, int32_t(3));
  // Two captioned screens go between the page and the menu, with their captions in English; they
  // have to be gone after the change.
  for (TextId caption : {text::kGoto, text::kFindBy}) desktop_->Add(new CaptionedScreen(GetUiMessage(caption)), false);
  Choose(14);
  ASSERT_NE(TopAs<LanguageScreen>(), nullptr);
  RunWithKeys({gui::kKeyDown, gui::kKeyDown, gui::kKeyEnter});
  ASSERT_NE(TopAs<SetupMenuScreen>(), nullptr);
  // If the two captioned screens had stayed, four windows would be counted.
  EXPECT_EQ(Windows().size(), 2u) << "the new menu above the re-created page, nothing between";
  Key(gui::kKeyEsc);
  // The re-created page is a real nav page, not the plain screen that the fixture had put there.
  EXPECT_NE(TopAs<NavPageScreen>(), nullptr) << "ESC leaves the new menu for the page";
  EXPECT_EQ(Windows().size(), 1u);
  for (const char* old : {"Goto", "Find By"})
    EXPECT_FALSE(ShowsText(gui::GuiRect(0, 0, 239, 319), old, DefaultTextFont())) << old;
  BackToEnglish();
}

// One visit to a list page, its parts used in this order: store prepares the settings, menuRow
// opens the page, preselected is the id it must start on, keys are pressed, and check reads the
// settings back.
struct PageCase {
  const char* name;
  uint16_t menuRow;
  std::function<void()> store;
  uint16_t preselected;
  std::vector<int> keys;  // after the page opened
  std::function<void()> check;
};

TEST_F(SetupMenuTest, ListPagesPreselectAndWriteOnEnter) {
  auto i32 = [](Setting<int32_t> s) { return ReadSetting(s); };
  // Besides the values the pages write themselves, the cases store some they do not write, to pin
  // down how these are read: beeper 3 shows as On but On writes 2, beeper 7 shows as Off, and time
  // format 9 shows as AM/PM and becomes 1 on ENTER.
  const PageCase cases[] = {
      {"beeper 3 shows On, On writes 2", 10, [] { WriteSetting(setting::BeeperMode, int32_t(3)); }, BeeperPage::kOn,
       {gui::kKeyEnter}, [&] { EXPECT_EQ(i32(setting::BeeperMode), 2); }},
      {"beeper 7 shows Off, Off writes 0", 10, [] { WriteSetting(setting::BeeperMode, int32_t(7)); },
       BeeperPage::kOff, {gui::kKeyEnter}, [&] { EXPECT_EQ(i32(setting::BeeperMode), 0); }},
      {"beeper On chosen from Off", 10, [] { WriteSetting(setting::BeeperMode, int32_t(0)); }, BeeperPage::kOff,
       {gui::kKeyDown, gui::kKeyEnter}, [&] { EXPECT_EQ(i32(setting::BeeperMode), 2); }},
      {"magnetic in mils", 9,
       [] {
         // The page joins two settings in one list: reference 1 with bearing unit 1 is its row for
         // magnetic mils, and three rows up both settings become 0.
         WriteSetting(setting::NorthReference, int32_t(1));
         WriteSetting(setting::BearingUnit, int32_t(1));
       },
       NorthReferencePage::kMilsMagnetic, {gui::kKeyUp, gui::kKeyUp, gui::kKeyUp, gui::kKeyEnter},
       [&] {
         EXPECT_EQ(i32(setting::BearingUnit), 0);
         EXPECT_EQ(i32(setting::NorthReference), 0);
       }},
      {"true degrees to mils magnetic", 9,
       [] {
         // Reference 5 selects the True row although the bearing unit says mils. One row up is
         // magnetic mils, which writes 1 to both settings.
         WriteSetting(setting::NorthReference, int32_t(5));
         WriteSetting(setting::BearingUnit, int32_t(1));
       },
       NorthReferencePage::kTrue, {gui::kKeyUp, gui::kKeyEnter},
       [&] {
         EXPECT_EQ(i32(setting::BearingUnit), 1);
         EXPECT_EQ(i32(setting::NorthReference), 1);
       }},
      {"time 0 is 24 hours, UTC writes 2", 6, [] { WriteSetting(setting::TimeFormat, int32_t(0)); },
       TimeFormatPage::kLocal24, {gui::kKeyUp, gui::kKeyEnter}, [&] { EXPECT_EQ(i32(setting::TimeFormat), 2); }},
      {"time 9 is AM/PM, kept", 6, [] { WriteSetting(setting::TimeFormat, int32_t(9)); }, TimeFormatPage::kLocalAmPm,
       {gui::kKeyEnter}, [&] { EXPECT_EQ(i32(setting::TimeFormat), 1); }},
      {"time 2 is UTC, 24 hours writes 0", 6, [] { WriteSetting(setting::TimeFormat, int32_t(2)); },
       TimeFormatPage::kUtc, {gui::kKeyDown, gui::kKeyEnter}, [&] { EXPECT_EQ(i32(setting::TimeFormat), 0); }},
  };
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.name);
    c.store();
    Choose(c.menuRow);
    ASSERT_NE(Page(), nullptr);
    // KeptId is what ENTER would store and Current is what the list highlights. Both are checked,
    // since a page that set just one of them would show one choice and write another.
    EXPECT_EQ(Page()->KeptId(), c.preselected);
    ASSERT_NE(Page()->List()->Current(), nullptr);
    EXPECT_EQ(Page()->List()->Current()->Id(), c.preselected);
    RunWithKeys(c.keys);
    ASSERT_NE(TopAs<SetupMenuScreen>(), nullptr) << "the page closed";
    c.check();
    // Closes the menu, so that the next case opens its own over the bare page.
    Key(gui::kKeyEsc);
  }
}

TEST_F(SetupMenuTest, UnitsPageWritesTheSevenFieldsOfEachSystem) {
  struct Case {
    // The distance unit found on opening, which alone decides the preselected row. 9 is no value
    // written by a row here, and it selects miles and feet.
    int32_t stored;
    uint16_t preselected;
    int row;  // the row chosen
    // In the order of the array `got` below: distance, speed, elevation, area units, the two
    // reserved fields and the area unit.
    int32_t fields[7];
  };
  const Case cases[] = {
      {2, UnitsPage::kMetric, 0, {2, 2, 0, 0, 1, 1, 1}},
      {9, UnitsPage::kMilesFeet, 1, {1, 1, 1, 1, 0, 0, 5}},
      {3, UnitsPage::kMilesYards, 2, {3, 1, 1, 1, 0, 0, 5}},
      {4, UnitsPage::kMilesSurveyFeet, 3, {4, 1, 2, 2, 0, 0, 6}},
      {0, UnitsPage::kNauticalYards, 4, {0, 0, 1, 1, 0, 0, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    WriteSetting(setting::DistanceUnits, c.stored);
    // 7 is a value that no case expects in this field, so the check on it passes only if the page
    // has written it.
    WriteSetting(setting::UnitsReserved1, int32_t(7));
    Choose(7);
    ASSERT_NE(Page(), nullptr);
    EXPECT_EQ(Page()->List()->Current()->Id(), c.preselected);
    std::vector<int> keys;
    keys.push_back(gui::kKeyUp);
    keys.push_back(gui::kKeyDown);  // back where it was: the signal keeps the id
    // Read while the Up and Down queued above have not run yet; as they cancel out, the index is
    // still right when the further keys arrive.
    const int from = Page()->List()->CurrentIndex();
    // At most one of these two loops adds keys, depending on the side of the preselected row on
    // which the target lies.
    for (int i = from; i < c.row; ++i) keys.push_back(gui::kKeyDown);
    for (int i = from; i > c.row; --i) keys.push_back(gui::kKeyUp);
    keys.push_back(gui::kKeyEnter);
    RunWithKeys(keys);
    ASSERT_NE(TopAs<SetupMenuScreen>(), nullptr);
    const int32_t got[7] = {ReadSetting(setting::DistanceUnits), ReadSetting(setting::SpeedUnits),
                            ReadSetting(setting::ElevationUnits), ReadSetting(setting::AreaUnits),
                            ReadSetting(setting::UnitsReserved1), ReadSetting(setting::UnitsReserved2),
                            ReadSetting(setting::AreaUnit)};
    for (int f = 0; f < 7; ++f) EXPECT_EQ(got[f], c.fields[f]) << "field " << f;
    Key(gui::kKeyEsc);
  }
}

TEST_F(SetupMenuTest, EscOnAPageWritesNothing) {
  WriteSetting(setting::TimeFormat, int32_t(1));
  Choose(6);
  // Up changes the highlighted row before ESC, so a page that stored on each move would be caught.
  RunWithKeys({gui::kKeyUp, gui::kKeyEsc});
  EXPECT_NE(TopAs<SetupMenuScreen>(), nullptr);
  EXPECT_EQ(ReadSetting(setting::TimeFormat), 1);
}


class AdvancedUnitsTest : public SetupMenuTest {
 protected:
  // Menu, Units, up to "Advanced", ENTER.
  AdvancedUnitsScreen* OpenAdvanced() {
    Choose(7);
    const int from = Page()->List()->CurrentIndex();
    // "Advanced" is row 5 of the units list, so the number of steps depends on the preselected
    // row: from row 0 it takes five. The subtraction relies on a preselected row no lower than
    // that one.
    std::vector<int> keys(size_t(5 - from), gui::kKeyDown);
    keys.push_back(gui::kKeyEnter);
    RunWithKeys(keys);
    // Null unless the advanced screen has come up on top; the tests assert this before they use
    // it.
    return TopAs<AdvancedUnitsScreen>();
  }
};

TEST_F(AdvancedUnitsTest, AdvancedRowReplacesTheUnitsPage) {
  WriteSetting(setting::DistanceUnits, int32_t(2));
  AdvancedUnitsScreen* screen = OpenAdvanced();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(ReadSetting(setting::DistanceUnits), 2) << "Advanced writes nothing";
  const std::vector<gui::GuiWidget*> windows = Windows();
  // From the bottom: the page, the menu, the advanced screen. With the units page still open there
  // would be four.
  ASSERT_EQ(windows.size(), 3u) << "the units page closed";
  EXPECT_NE(dynamic_cast<SetupMenuScreen*>(windows[1]), nullptr);
  const char* kinds[] = {"Distance", "Speed", "Elevation", "Bearing", "Area"};
  const std::vector<gui::GuiWidget*> rows = screen->KindList()->Rows();
  ASSERT_EQ(rows.size(), 5u);
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_TRUE(ShowsText(rows[i]->Rect(), kinds[i], ListRowFont())) << kinds[i];
  // The first kind, Distance, is highlighted on opening, and the cases below count their kind rows
  // from it.
  EXPECT_EQ(screen->KindList()->CurrentIndex(), 0);
}

TEST_F(AdvancedUnitsTest, EachKindWritesItsFieldsAndTheNextKindFollows) {
  struct Case {
    const char* name;
    int kind;                 // kind row
    std::vector<int> moves;   // in the unit list, from the preselected row
    const char* shownRow;     // a row of the unit list, found on the display
    // A list, because one row can write more than one setting: "Srv Feet" stores 2 as both the
    // area units and the elevation unit.
    std::vector<Setting<int32_t>> fields;
    int32_t value;
    // The kind that is highlighted after a unit was chosen: the next one down, and Distance, 0,
    // after Area, the last.
    int nextKind;
  };
  const Case cases[] = {
      {"Srv Feet writes both", 2, {gui::kKeyDown}, "Srv Feet", {setting::AreaUnits, setting::ElevationUnits}, 2, 3},
      {"knots", 1, {gui::kKeyDown}, "Knots", {setting::SpeedUnits}, 0, 2},
      {"mils", 3, {gui::kKeyUp}, "Mils", {setting::BearingUnit}, 1, 4},
      {"sq. naut. miles, then Distance", 4, {gui::kKeyUp}, "sq. naut. miles", {setting::AreaUnit}, 8, 0},
  };
  // These values fix the row on which each unit list opens, since the moves in the table are
  // relative to it. Each case changes another kind, so no case disturbs the start of a later one.
  WriteSetting(setting::ElevationUnits, int32_t(1));
  WriteSetting(setting::AreaUnits, int32_t(1));
  WriteSetting(setting::SpeedUnits, int32_t(1));
  WriteSetting(setting::BearingUnit, int32_t(0));
  WriteSetting(setting::AreaUnit, int32_t(1));  // hectares, the top row: up wraps
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdvancedUnitsScreen* screen = OpenAdvanced();
    ASSERT_NE(screen, nullptr);
    std::vector<int> keys(size_t(c.kind), gui::kKeyDown);
    keys.push_back(gui::kKeyEnter);
    RunWithKeys(keys);
    ASSERT_NE(screen->UnitList(), nullptr);
    // The kind list is detached but not destroyed: it is still read here through the screen, and
    // it comes back when the unit list closes.
    EXPECT_EQ(screen->KindList()->Parent(), nullptr) << "the unit list takes the kind list's place";
    bool shown = false;
    for (gui::GuiWidget* row : screen->UnitList()->Rows()) shown = shown || ShowsText(row->Rect(), c.shownRow, ListRowFont());
    EXPECT_TRUE(shown) << c.shownRow;
    keys = c.moves;
    keys.push_back(gui::kKeyEnter);
    RunWithKeys(keys);
    for (const Setting<int32_t>& field : c.fields) EXPECT_EQ(ReadSetting(field), c.value);
    // ENTER has written the unit and removed the list, so the kinds show again without a further
    // key.
    EXPECT_EQ(screen->UnitList(), nullptr);
    EXPECT_EQ(screen->KindList()->CurrentIndex(), c.nextKind);
    Key(gui::kKeyEsc);
    // With no unit list open, ESC belongs to the whole screen; within a unit list it would only
    // lead back to the kinds.
    EXPECT_NE(TopAs<SetupMenuScreen>(), nullptr) << "ESC in the kinds closes the screen";
    Key(gui::kKeyEsc);
  }
}

TEST_F(AdvancedUnitsTest, EscInAUnitListWritesNothing) {
  WriteSetting(setting::DistanceUnits, int32_t(9));
  AdvancedUnitsScreen* screen = OpenAdvanced();
  ASSERT_NE(screen, nullptr);
  Key(gui::kKeyEnter);
  ASSERT_NE(screen->UnitList(), nullptr);
  ASSERT_NE(screen->UnitList()->Current(), nullptr);
  EXPECT_EQ(screen->UnitList()->CurrentIndex(), 0) << "9 is no row's value: the kit's first row";
  // Down moves off the first row before ESC, so the 9 read back below shows that neither the move
  // nor the leaving has written anything.
  RunWithKeys({gui::kKeyDown, gui::kKeyEsc});
  EXPECT_EQ(screen->UnitList(), nullptr);
  EXPECT_EQ(TopAs<AdvancedUnitsScreen>(), screen);
  // The kind list has to be a child of the screen again, or it would be neither drawn nor reached
  // by keys.
  EXPECT_EQ(screen->KindList()->Parent(), screen);
  EXPECT_EQ(screen->KindList()->CurrentIndex(), 0) << "the same kind";
  EXPECT_EQ(ReadSetting(setting::DistanceUnits), 9);
}

TEST_F(AdvancedUnitsTest, AGlobalKeyInAUnitListFreesTheKindList) {
  AdvancedUnitsScreen* screen = OpenAdvanced();
  ASSERT_NE(screen, nullptr);
  // Opens the unit list, which leaves the kind list without a parent. When the screen closes in
  // this state, no parent frees that list, so the screen has to do it.
  Key(gui::kKeyEnter);
  ASSERT_NE(screen->UnitList(), nullptr);
  Key(gui::kKeyPage);  // closes the screen and the menu; the sanitizer finds a leak
  EXPECT_EQ(TopAs<AdvancedUnitsScreen>(), nullptr);
}


class StoragePageTest : public SetupMenuTest {
 protected:
  // The occupation flag lives outside the fixture, and left on it would block a change of storage
  // in later tests.
  ~StoragePageTest() override { SetOccupationActive(false); }
  // Menu, Storage, the moves, ENTER; the box that shows is read and closed.
  std::string Confirm(std::vector<int> moves) {
    // Returns the lines seen in the box, each followed by "|", in the order of the table below and
    // not by their place on the display. An empty string means that no box came up.
    Choose(0);
    std::string shown;
    std::vector<std::function<void()>> steps;
    for (int key : moves) steps.push_back(K(key));
    steps.push_back(K(gui::kKeyEnter));
    steps.push_back([&] {
      auto* box = TopAs<MessageBoxWindow>();
      // Without a box no ESC is queued, as that key would close the page beneath instead.
      if (!box) return;
      for (const char* text : {"No SD card.", "Data will be logged", "to SD card.", "to internal memory.",
                               "Cannot change", "is in progress."}) {
        if (ShowsText(box->Rect(), text, DefaultTextFont())) shown += std::string(text) + "|";
      }
      PushKey(gui::kKeyEsc);
    });
    // The step writes to `shown` by reference, which is sound because Play finishes before the
    // function returns.
    Play(steps);
    return shown;
  }
};

TEST_F(StoragePageTest, TheCardNeedsItsFolder) {
  WriteSetting(setting::DataStorage, int32_t(0));
  EXPECT_EQ(Confirm({gui::kKeyDown}), "No SD card.|");
  EXPECT_NE(TopAs<StoragePage>(), nullptr) << "the page stays";
  EXPECT_EQ(ReadSetting(setting::DataStorage), 0);
  // From here on the card's folder exists, so the same choice that was refused above is accepted.
  root_.AddCard();
  Key(gui::kKeyEsc);
  EXPECT_EQ(Confirm({gui::kKeyDown}), "Data will be logged|to SD card.|");
  EXPECT_NE(TopAs<SetupMenuScreen>(), nullptr);
  EXPECT_EQ(ReadSetting(setting::DataStorage), 1);
  Key(gui::kKeyEsc);
  // The list now opens on the card, and one step down wraps from there to internal memory.
  EXPECT_EQ(Confirm({gui::kKeyDown}), "Data will be logged|to internal memory.|") << "the card preselected";
  EXPECT_EQ(ReadSetting(setting::DataStorage), 0);
}

TEST_F(StoragePageTest, NoChangeWhileLoggingButTheSameStorageIsConfirmed) {
  WriteSetting(setting::DataStorage, int32_t(0));
  root_.AddCard();
  // As if an occupation were being logged; the card is present, so the refusal can come from this
  // alone.
  SetOccupationActive(true);
  EXPECT_EQ(Confirm({gui::kKeyDown}), "Cannot change|is in progress.|");
  EXPECT_NE(TopAs<StoragePage>(), nullptr);
  EXPECT_EQ(ReadSetting(setting::DataStorage), 0);
  Key(gui::kKeyEsc);
  // No moves: ENTER falls on the storage already in use, which is confirmed even during logging.
  EXPECT_EQ(Confirm({}), "Data will be logged|to internal memory.|") << "no logging test";
  EXPECT_NE(TopAs<SetupMenuScreen>(), nullptr);
  EXPECT_EQ(ReadSetting(setting::DataStorage), 0);
}


class ClearMemoryTest : public SetupMenuTest {
 protected:
  // A test may leave a backtrack, a track or a restart request behind, and later tests would act
  // on them.
  ~ClearMemoryTest() override {
    ClearBacktrack();
    track_log::Clear();
    ClearRestartRequest();
  }
  // Menu, Clear Memory, the row, ENTER, then the answer (a tap on Yes, or
  // ESC for No) and whatever follows.
  void Clear(int row, bool yes) {
    // Clear Memory is row 12 of the menu. Its own rows, as used below, are 0 for the track
    // history, 1 for waypoints and routes, 3 for the defaults and 4 for everything.
    Choose(12);
    std::vector<std::function<void()>> steps(size_t(row), K(gui::kKeyDown));
    steps.push_back(K(gui::kKeyEnter));
    steps.push_back(Answer(yes));
    Play(steps);
  }
  static bool HasWaypoint(int slot) {
    WaypointRecord record{};
    // Only a return of 1 counts as a waypoint in that slot; the record itself is not looked at.
    return WaypointStore::Get(record, slot) == 1;
  }
};

TEST_F(ClearMemoryTest, NoKeepsEverythingAndThePageOpen) {
  PutWaypoint(3, "KEEP");
  Clear(1, false);
  EXPECT_TRUE(HasWaypoint(3));
  // No leads back to the page with the choices, not to the menu.
  EXPECT_NE(TopAs<ClearMemoryPage>(), nullptr);
}

TEST_F(ClearMemoryTest, WaypointsAndRoutesClearedAndTheNavigationPageOnTop) {
  PutWaypoint(3, "GONE");
  Clear(1, true);
  EXPECT_FALSE(HasWaypoint(3));
  // The page key closed the page and the menu and reached the screen
  // beneath, which (a plain screen here) closes on it too.
  EXPECT_TRUE(Windows().empty());
}

TEST_F(ClearMemoryTest, ResetDefaultKeepsTheStartFlagsAndReloadsEnglish) {
  // These three bytes have to survive the reset, while the beeper, set to 0 below, has to go back
  // to its factory value of 3.
  WriteSetting(setting::InitAreaFlag, uint8_t(1));
  WriteSetting(setting::StartedFlag, uint8_t(1));
  WriteSetting(setting::ResetKeptByte, uint8_t(7));
  WriteSetting(setting::BeeperMode, int32_t(0));
  WriteSetting(setting::DetailMapChoice, int32_t(3));
  Clear(3, true);
  EXPECT_EQ(ReadSetting(setting::InitAreaFlag), 1);
  EXPECT_EQ(ReadSetting(setting::StartedFlag), 1);
  EXPECT_EQ(ReadSetting(setting::ResetKeptByte), 7);
  EXPECT_EQ(ReadSetting(setting::BeeperMode), 3) << "the factory value";
  EXPECT_EQ(ReadSetting(setting::StartupMode), 0) << "no second detail map: no restart";
  EXPECT_FALSE(IsRestartRequested());
  // Looked up by its number in the texts loaded at that moment, so it shows that English is loaded
  // after the reset.
  EXPECT_STREQ(GetUiMessage(testing::TextNumber(237)), "Setup Menu");
}

// A restart needs two things: more than one detail map found by the scan, and a chosen map that is
// not the factory one. Name and root both count for the second, with the name compared without
// regard to case.
TEST_F(ClearMemoryTest, ResetDefaultRestartsOnlyForAnotherFactoryMapAmongSeveral) {
  struct Case {
    const char* name;
    bool secondMap;
    const char* chosenFile;
    // Stored as the map's root: 0 for internal memory, and 2 for another root. "detail00.imi" with
    // 2 is therefore a different map from the factory one, and restarts.
    int32_t chosenRoot;
    bool restarts;
  };
  const Case cases[] = {
      {"another map chosen among two", true, "city.imi", 0, true},
      {"the factory map in other letters", true, "DETAIL00.IMI", 0, false},
      {"the factory name on another root", true, "detail00.imi", 2, true},
      {"one map only", false, "city.imi", 0, false},
  };
  root_.WriteFile("DaVadero/detail00.imi", "x");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both passes with and without the second map start from a folder that lacks it, and the scan
    // below then makes the list agree with the folder.
    std::filesystem::remove(root_.Internal() / "city.imi");
    if (c.secondMap) root_.WriteFile("DaVadero/city.imi", "x");
    ScanDetailMapFiles();
    ClearRestartRequest();
    WriteSetting(setting::StartupMode, int32_t(0));
    WriteSettingText(setting::DetailMapFile, c.chosenFile);
    WriteSetting(setting::DetailMapChoice, c.chosenRoot);
    WriteSetting(setting::InitAreaFlag, uint8_t(1));
    WriteSetting(setting::StartedFlag, uint8_t(1));
    WriteSetting(setting::ResetKeptByte, uint8_t(9));
    // Removed so that the file read at the end must have been written in this pass.
    std::filesystem::remove(root_.Internal() / "MEMORY.DAT");
    Clear(3, true);
    EXPECT_EQ(IsRestartRequested(), c.restarts);
    // 2 is stored only when a restart follows; otherwise the 0 written above stays.
    EXPECT_EQ(ReadSetting(setting::StartupMode), c.restarts ? 2 : 0);
    EXPECT_EQ(ReadSettingText(setting::DetailMapFile), "detail00.imi") << "the factory map";
    // Without a restart there is no early save to look at.
    if (!c.restarts) continue;
    // What the restart starts from: MEMORY.DAT written before the quit.
    int32_t startup = 0;
    uint8_t flags[3] = {};
    // Byte 1032 of the saved settings holds the startup mode, four bytes long; a change in the
    // settings' layout would have to be followed here.
    ASSERT_TRUE(testing::ReadMemoryDatSettings(root_.Internal() / "MEMORY.DAT", 1032, &startup, sizeof startup));
    // Three neighbouring bytes from 92 on: the area flag, the started flag and the kept byte, in
    // the order in which they are checked.
    ASSERT_TRUE(testing::ReadMemoryDatSettings(root_.Internal() / "MEMORY.DAT", 92, flags, sizeof flags));
    EXPECT_EQ(startup, 2) << "without the splash screen";
    EXPECT_EQ(flags[0], 1);
    EXPECT_EQ(flags[1], 1);
    EXPECT_EQ(flags[2], 9);
  }
  // The map lists outlive the test, so the files are removed and the folder is scanned again, or
  // the lists would still name them.
  std::filesystem::remove(root_.Internal() / "city.imi");
  std::filesystem::remove(root_.Internal() / "detail00.imi");
  ScanDetailMapFiles();
}

TEST_F(ClearMemoryTest, TrackHistoryEndsBacktrack) {
  // Eleven points going north, 0.0001 degrees apart, which is about 11.1 m on the ground. The
  // distance handed over with point i is i * 11.1, so it fits the positions and ends at 111 m.
  for (int i = 0; i < 11; ++i) {
    PositionFix fix{};
    fix.latitude = (10.0 + i * 0.0001) * kDeg;
    fix.longitude = 20.0 * kDeg;
    fix.fixMode = 3;
    fix.valid = 1;
    track_log::Append(fix, float(i * 11.1));
  }
  // The backtrack needs the track recorded above, and it must really be running before the
  // clearing can be seen to end it.
  ASSERT_EQ(StartBacktrack(1), 1);
  ASSERT_TRUE(IsBacktrackRunning());
  Clear(0, true);
  EXPECT_FALSE(IsBacktrackRunning());
  EXPECT_EQ(ReadSetting(setting::TrackMode), ReadSetting(setting::SavedTrackMode)) << "the track mode came back";
}

TEST_F(ClearMemoryTest, AllDeletesMemoryDatAndRestarts) {
  // Saved first, so that there is a file whose removal can be seen.
  ASSERT_EQ(SaveMemoryDat(), MemoryDatSave::kSaved);
  ASSERT_TRUE(std::filesystem::exists(root_.Internal() / "MEMORY.DAT"));
  Clear(4, true);
  EXPECT_TRUE(IsRestartRequested());
  // The file has to stay away after the restart request too: a later save would bring the old
  // settings back at the next start.
  EXPECT_FALSE(std::filesystem::exists(root_.Internal() / "MEMORY.DAT"));
}


class ElevModeTest : public SetupMenuTest {
 protected:
  ~ElevModeTest() override { ResetInitialFixRecord(); }
  void Open() {
    // Goes through the item and not through the row, so these tests do not depend on the row's
    // place in the menu.
    OpenMenu()->Carry(SetupMenuScreen::kElevModeItem);
    RunLoop();
  }
  void Tap(gui::GuiWidget* button) {
    const gui::GuiRect r = button->Rect();
    // Taps the middle of the button and runs the loop at once, unlike Answer, whose tap waits for
    // the loop that plays the steps.
    PushTap((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    RunLoop();
  }
};

TEST_F(ElevModeTest, ThreeDWritesZeroAndTwoDWritesNothingUntilOk) {
  // Mode 1 is 2D, so the screen opens on its lower row and one step up reaches 3D.
  WriteSetting(setting::ElevationMode, int32_t(1));
  Open();
  ASSERT_NE(TopAs<ElevModeScreen>(), nullptr);
  EXPECT_EQ(TopAs<ElevModeScreen>()->KeptId(), ElevModeScreen::k2d);
  RunWithKeys({gui::kKeyUp, gui::kKeyEnter});
  EXPECT_EQ(ReadSetting(setting::ElevationMode), 0);
  EXPECT_NE(TopAs<SetupMenuScreen>(), nullptr);
  TopAs<SetupMenuScreen>()->Carry(SetupMenuScreen::kElevModeItem);
  // The mode is now 0 and the list opens on 3D. 2D writes nothing by itself but opens the entry
  // for the elevation.
  RunWithKeys({gui::kKeyDown, gui::kKeyEnter});
  auto* entry = TopAs<FixedElevationScreen>();
  ASSERT_NE(entry, nullptr);
  EXPECT_STREQ(entry->Caption()->Text(), "Elevation");
  Tap(entry->CancelButton());
  // Cancel leaves the entry and the list of modes together, straight back to the menu.
  EXPECT_NE(TopAs<SetupMenuScreen>(), nullptr);
  EXPECT_EQ(ReadSetting(setting::ElevationMode), 0) << "Cancel writes nothing";
}

TEST_F(ElevModeTest, FeetShownAndKeptAboveTheGeoid) {
  WriteSetting(setting::ElevationUnits, int32_t(1));  // feet
  WriteSetting(setting::PrimaryDatum, int16_t(0));
  PositionFix fix{};
  fix.latitude = 47.0 * kDeg;
  fix.longitude = 8.0 * kDeg;
  // A fix carries its height above the ellipsoid, and the field shows it above the geoid. With the
  // geoid's height added here, 30.48 m remain to be shown, which is 100 feet.
  fix.height = GeoidHeight(fix.latitude, fix.longitude) + 30.48f;
  fix.fixMode = 3;
  fix.valid = 1;
  StoreFix(fix);
  Open();
  RunWithKeys({gui::kKeyDown, gui::kKeyEnter});
  auto* entry = TopAs<FixedElevationScreen>();
  ASSERT_NE(entry, nullptr);
  // Searches within the shown text, because the field may show more than the digits.
  EXPECT_NE(std::string(entry->Field()->ShownText()).find("100"), std::string::npos) << entry->Field()->ShownText();
  EXPECT_TRUE(ShowsText(entry->Field()->Rect(), "100", DefaultTextFont()));
  Tap(entry->OkButton());
  EXPECT_EQ(ReadSetting(setting::ElevationMode), 1);
  const PositionFix initial = GetInitialFixRecord();
  // The record is ellipsoidal again, so the geoid's height is taken off before the comparison.
  // 30.48 m shows that the 100 feet were turned back into metres.
  EXPECT_NEAR(initial.height - GeoidHeight(initial.latitude, initial.longitude), 30.48, 0.01);
  EXPECT_DOUBLE_EQ(initial.latitude, fix.latitude);
}


TEST_F(ElevModeTest, WithoutAFixTheGridDefaultIsTakenInThePrimaryDatum) {
  WriteSetting(setting::ElevationUnits, int32_t(0));
  WriteSetting(setting::PrimaryDatum, int16_t(10));
  GridDefaultRecord record{};
  // Asks for the same default position that the entry screen falls back on when there is no fix,
  // as the starting point for the expected result.
  GetGridDefaultPosition(ReadSetting(setting::PrimaryGridType), 1, record);
  double lat = record.position.latitude;
  double lon = record.position.longitude;
  // Changes lat and lon in place, giving the position that the stored record has to hold; `record`
  // itself keeps the unconverted one.
  ConvertDatum(kDatumToWgs84, 10, 1, lat, lon);
  // Guards the test itself: if the datum left the position where it was, the checks below could
  // not tell a converted position from an unconverted one.
  ASSERT_NE(lat, record.position.latitude) << "the datum moves the position";
  Open();
  RunWithKeys({gui::kKeyDown, gui::kKeyEnter});
  auto* entry = TopAs<FixedElevationScreen>();
  ASSERT_NE(entry, nullptr);
  Tap(entry->OkButton());
  const PositionFix initial = GetInitialFixRecord();
  EXPECT_DOUBLE_EQ(initial.latitude, lat);
  EXPECT_DOUBLE_EQ(initial.longitude, lon);
  // The geoid's height is taken at the converted position, the one that is stored.
  EXPECT_NEAR(initial.height - GeoidHeight(lat, lon), record.position.height, 0.5);
}


TEST_F(SetupMenuTest, BaudPageSetsPortZeroAndStoresTheRowsCode) {
  // A pseudo-terminal plays the part of COM1: the program opens its slave end, and the test reads
  // the line speed at the master end.
  testing::PtyPair com1;
  ASSERT_TRUE(com1.Ok());
  root_.WriteFile("registry.txt", "DRIVERS\\ACTIVE\\1\\NAME = COM1:\n"
                                  "DRIVERS\\ACTIVE\\1\\KEY = Drivers\\BuiltIn\\Serial\n"
                                  "DRIVERS\\ACTIVE\\1\\HostPath = " + com1.SlavePath() + "\n");
  // The registry text has to be there first, since discovery reads the port's name and host path
  // from it, and opening needs what discovery found.
  DiscoverSerialPorts();
  SerialPortHub::OpenAll();
  struct Case {
    // The code stored before the page opens. Codes and row ids differ by 2: code 1 has id 3 and
    // code 5 has id 7.
    uint8_t stored;
    uint16_t preselected;
    std::vector<int> keys;
    uint8_t code;
    speed_t speed;
  };
  // The codes seen here are 0 for 1200 baud, 1 for 4800, 3 for 19200 and 5 for 115200. A stored 64
  // is no code and opens on 4800, so one step up from there stores 0.
  const Case cases[] = {
      {1, 3, {gui::kKeyDown, gui::kKeyDown, gui::kKeyEnter}, 3, B19200},  // 4800 to 19200
      {64, 3, {gui::kKeyUp, gui::kKeyEnter}, 0, B1200},                   // out of range shows 4800
      {5, 7, {gui::kKeyEnter}, 5, B115200},
      {5, 7, {gui::kKeyUp, gui::kKeyUp, gui::kKeyEnter}, 3, B19200},
  };
  SetupMenuScreen* menu = OpenMenu();
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.stored));
    // Replaces byte 8 of the port settings, the place of this code, and leaves the other eleven as
    // they are.
    UpdateSetting(setting::PcLinkPortSettings, [&](std::array<uint8_t, 12>& ports) { ports[8] = c.stored; });
    menu->Carry(SetupMenuScreen::kBaudRateItem);
    RunLoop();
    ASSERT_NE(TopAs<BaudRatePage>(), nullptr);
    EXPECT_EQ(TopAs<BaudRatePage>()->KeptId(), c.preselected);
    RunWithKeys(c.keys);
    EXPECT_EQ(desktop_->TopWindow(), menu);
    EXPECT_EQ(ReadSetting(setting::PcLinkPortSettings)[8], c.code);
    // Master and slave share one set of line settings, so this reads the speed that was applied to
    // the open port, beyond the code kept in the settings.
    termios tio{};
    ASSERT_EQ(tcgetattr(com1.Master(), &tio), 0);
    EXPECT_EQ(cfgetospeed(&tio), c.speed);
  }
  Key(gui::kKeyEsc);  // the menu closes and writes MEMORY.DAT
  // 0xFF is no valid code, so the final check cannot pass on a byte that was never read.
  uint8_t stored = 0xFF;
  // The port settings begin at byte 128 of the saved settings, and the code is byte 8 of them.
  ASSERT_TRUE(testing::ReadMemoryDatSettings(root_.Internal() / "MEMORY.DAT", 128 + 8, &stored, 1));
  EXPECT_EQ(stored, 3) << "19200 baud";
  SerialPortHub::CloseAll();
}

TEST_F(SetupMenuTest, DeviceUtilityRunsWhileTheLoopGoesOnAndTheMenuActsAgainAfterIt) {
  const std::string release = (root_.Path() / "release").string();
  const std::string ran = (root_.Path() / "ran").string();
  // A named pipe keeps the utility running for as long as the test wants: its read waits until a
  // line is written into the pipe.
  ASSERT_EQ(mkfifo(release.c_str(), 0600), 0);
  // The command first leaves a file as a sign that it ran and then waits on the pipe.
  ASSERT_TRUE(win::WriteRegistryString(win::kUtilitiesKey, "Brivel.exe",
                                       "/bin/sh -c \"echo contrast > " + ran + "; read line < " + release + "\""));
  SetupMenuScreen* menu = OpenMenu();
  menu->Carry(SetupMenuScreen::kContrastUtilityItem);
  ASSERT_NE(menu->Utility(), nullptr) << "started, and Carry came back while it runs";
  // Kept while the process object exists, because the menu drops that object once it has seen the
  // end.
  const int pid = menu->Utility()->Pid();
  // The loop goes on: a notice that closes after three periodic ticks does.
  Play({[&] { ShowMessageBox("Note", "INFO", menu, 3); }, [&] { PushTick(); }, [&] { PushTick(); },
        [&] { PushTick(); }});
  EXPECT_EQ(desktop_->TopWindow(), menu) << "the notice timed out";
  // No key or item makes the menu act or close meanwhile.
  RunWithKeys({gui::kKeyEnter, gui::kKeyEsc, gui::kKeyPage});
  // Items given directly are refused as well while the utility runs, not just keys.
  menu->Carry(SetupMenuScreen::kBeeperItem);
  RunLoop();
  EXPECT_EQ(desktop_->TopWindow(), menu);
  // Opening a pipe for writing waits until someone has it open for reading, so coming back from
  // here means that the utility has reached its read.
  const int writer = open(release.c_str(), O_WRONLY);  // the utility is reading: it did start
  ASSERT_GE(writer, 0);
  ASSERT_EQ(write(writer, "x\n", 2), 2);
  close(writer);
  siginfo_t info{};
  // Waits for the end but leaves the process to be collected, so that the menu's own poll can
  // still find it.
  ASSERT_EQ(waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT), 0);  // ended, not yet reaped
  EXPECT_TRUE(std::filesystem::exists(ran));
  // The menu looks for the end on timer ticks, so enough of them are given for one poll.
  queue_.TimerTick(SetupMenuScreen::kUtilityPollTicks);
  RunLoop();
  EXPECT_EQ(menu->Utility(), nullptr) << "the menu's poll found the end";
  Key(gui::kKeyEnter);
  // ENTER was ignored while the utility ran; now it opens Storage, the selected row.
  EXPECT_NE(TopAs<StoragePage>(), nullptr) << "the menu acts again";
}

TEST_F(SetupMenuTest, AMissingUtilityDoesNothing) {
  SetupMenuScreen* menu = OpenMenu();
  menu->Carry(SetupMenuScreen::kBluetoothUtilityItem);  // empty in the default registry
  ASSERT_TRUE(win::WriteRegistryString(win::kUtilitiesKey, "Brivel.exe", "brivel"));  // not an absolute path
  menu->Carry(SetupMenuScreen::kContrastUtilityItem);
  // Neither an empty entry nor a relative path starts a process, and the menu stays free to take
  // the next key.
  EXPECT_EQ(menu->Utility(), nullptr);
  Key(gui::kKeyEnter);
  EXPECT_NE(TopAs<StoragePage>(), nullptr);
}

class NavScreensTest : public SetupMenuTest {
 protected:
  NavScreensPage* Open() {
    Choose(3);
    return TopAs<NavScreensPage>();
  }
  // The popup's caption, the sample page's kind and the preselected row at
  // the current step.
  struct Step {
    // The page's position in the fixed order of nav pages, which is not the number of the step:
    // indices 1 and 5 are never offered.
    int index;
    const char* caption;
    std::function<bool(gui::GuiWidget*)> isSample;
    uint16_t preselected;
    int key;  // 0: ENTER on the preselected row; else moved with it first
  };
  template <typename T>
  static std::function<bool(gui::GuiWidget*)> Is() {
    // Makes a test for one page type, so that the table can name the expected sample page; a null
    // page fails it.
    return [](gui::GuiWidget* w) { return dynamic_cast<T*>(w) != nullptr; };
  }
  // The popup row painted in the focus colour on the display: "On", "Off",
  // or "" when neither is.
  std::string HighlightedRow(NavScreensPage* page) {
    desktop_->DrawInvalid();
    for (gui::GuiWidget* row : page->Popup()->Children()) {
      // The popup has other children besides the list, such as its caption, and these are passed
      // over.
      auto* list = dynamic_cast<gui::GuiVerticalList*>(row);
      if (!list) continue;
      for (gui::GuiWidget* item : list->Rows()) {
        const gui::GuiRect r = item->Rect();
        const int painted = CountIn(r, item->GetColor(gui::GuiWidget::kColorFocusBack));
        // A row counts as highlighted when more than half of its pixels have the focus colour, as
        // the text covers some of them: a row of 100 by 16 pixels needs more than 800. The 1 is
        // added because right and bottom belong to the row.
        if (painted * 2 > (r.right - r.left + 1) * (r.bottom - r.top + 1))
          return item->Id() == NavScreensPage::kOn ? "On" : "Off";
      }
    }
    return "";
  }
};

TEST_F(NavScreensTest, WalksTheOfferedPagesBehindThePopupAndWritesTheMaskAtTheEnd) {
  // Satellite status off, compass on, large data on, position pages off,
  // road view on, heading rose off, speedometer on; the map bit set.
  WriteSetting(setting::NavPageMask, uint16_t(0x0002 | 0x0001 | 0x0004 | 0x0040 | 0x0100));
  NavScreensPage* page = Open();
  ASSERT_NE(page, nullptr);
  // Index 1, the map, is not offered, and index 4 answers for both position pages, which is why
  // the walk goes on from 4 to 6.
  const Step steps[] = {
      {0, "Sat Status", Is<SatelliteStatusPage>(), NavScreensPage::kOff, gui::kKeyDown},  // to On
      {2, "Compass", Is<CompassCardPage>(), NavScreensPage::kOn, gui::kKeyUp},            // to Off
      {3, "Large Data", Is<LargeDataPage>(), NavScreensPage::kOn, 0},
      {4, "Position", Is<PositionTripPage>(), NavScreensPage::kOff, gui::kKeyDown},       // On sets 0x08
      {6, "Road", Is<RoadViewPage>(), NavScreensPage::kOn, gui::kKeyUp},
      {7, "Data", Is<HeadingRosePage>(), NavScreensPage::kOff, 0},
      {8, "Speed", Is<SpeedometerPage>(), NavScreensPage::kOn, 0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.caption);
    ASSERT_EQ(TopAs<NavScreensPage>(), page);
    EXPECT_EQ(page->Index(), step.index);
    EXPECT_STREQ(page->Popup()->Caption()->Text(), step.caption);
    EXPECT_TRUE(step.isSample(page->SamplePage())) << "the sample page behind the popup";
    EXPECT_EQ(page->KeptId(), step.preselected);
    const char* row = step.preselected == NavScreensPage::kOn ? "On" : "Off";
    EXPECT_TRUE(ShowsText(page->Popup()->Rect(), row, ListRowFont())) << row;
    EXPECT_EQ(HighlightedRow(page), row) << "the preselected row shows as selected";
    // The stored mask, 0x0100 + 0x0040 + 0x0004 + 0x0002 + 0x0001. It has to stay like this
    // through all the steps, as the choices gather in a working copy.
    EXPECT_EQ(ReadSetting(setting::NavPageMask), 0x0147) << "nothing written before the end";
    std::vector<int> keys;
    // A key of 0 means that the preselected row is taken as it is, with ENTER alone.
    if (step.key) keys.push_back(step.key);
    keys.push_back(gui::kKeyEnter);
    RunWithKeys(keys);
  }
  EXPECT_NE(TopAs<SetupMenuScreen>(), nullptr) << "the page closed after the speedometer";
  // From 0x0147, satellite status adds 0x0020 and position adds 0x0008, while compass drops 0x0001
  // and the road view drops 0x0040. The map's 0x0002 has no step of its own and stays.
  EXPECT_EQ(ReadSetting(setting::NavPageMask), 0x0020 | 0x0002 | 0x0004 | 0x0008 | 0x0100);
}

TEST_F(NavScreensTest, PositionPagesChoiceAndCancel) {
  struct Case {
    const char* name;
    uint16_t stored;
    int stepsBefore;        // ENTERs before the step acted on
    std::vector<int> keys;  // at that step
    uint16_t written;       // after ENTER to the end; stored again when cancelled
  };
  // The two position pages have the bits 0x0008 and 0x0010. On keeps whichever of them is already
  // set, so 0x0012 does not gain 0x0008, and Off clears both, turning 0x001A into 0x0002.
  const Case cases[] = {
      {"On with only the position page keeps it", 0x0012, 3, {gui::kKeyEnter}, 0x0012},
      {"On with both keeps both", 0x001A, 3, {gui::kKeyEnter}, 0x001A},
      {"Off clears both", 0x001A, 3, {gui::kKeyUp, gui::kKeyEnter}, 0x0002},
      {"cancelled at the road view", 0x01FF, 4, {gui::kKeyDown, gui::kKeyEsc}, 0x01FF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteSetting(setting::NavPageMask, c.stored);
    NavScreensPage* page = Open();
    ASSERT_NE(page, nullptr);
    // ENTER alone keeps a page as it was, so these steps do not alter the mask: three of them lead
    // to the position pages and four to the road view.
    RunWithKeys(std::vector<int>(size_t(c.stepsBefore), gui::kKeyEnter));
    ASSERT_EQ(TopAs<NavScreensPage>(), page);
    RunWithKeys(c.keys);
    while (TopAs<NavScreensPage>()) Key(gui::kKeyEnter);
    EXPECT_NE(TopAs<SetupMenuScreen>(), nullptr);
    // In the cancelled case the Down before ESC had moved to another row, yet the stored mask is
    // the old one.
    EXPECT_EQ(ReadSetting(setting::NavPageMask), c.written);
    Key(gui::kKeyEsc);
  }
}

TEST(NavScreensMask, ChoicesOnTheWorkingMask) {
  struct Case {
    uint16_t mask;
    int index;
    bool on;
    uint16_t result;
  };
  // Checks the rule without a screen. Index 0 goes with 0x0020, 2 with 0x0001, 7 with 0x0080 and 8
  // with 0x0100. Index 4 sets 0x0008 only when neither position bit is set, and index 1 switched
  // off leaves the map's 0x0002 in place.
  const Case cases[] = {
      {0x0000, 0, true, 0x0020}, {0x0021, 2, false, 0x0020}, {0x0010, 4, true, 0x0010},
      {0x0000, 4, true, 0x0008}, {0x0018, 4, false, 0x0000}, {0x0002, 1, false, 0x0002},
      {0x0000, 8, true, 0x0100}, {0x0180, 7, false, 0x0100},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NavScreensPage::ApplyChoice(c.mask, c.index, c.on), c.result) << c.index << " " << c.on;
  }
}

class SimulateTest : public SetupMenuTest {
 protected:
  std::string boxes_;
  // The simulator, its route, the track and the two user values live outside the fixture. The
  // simulator is stopped before its route is removed.
  ~SimulateTest() override {
    StopSimulator();
    RemoveSimulatorRoute();
    track_log::Clear();
    SimulatorUserCourse = kDefaultSimulatorCourse;
    SimulatorUserSpeed = kDefaultSimulatorSpeed;
  }
  static bool Running() { return (StatusFlags().load() & kStatusSimulation) != 0; }
  // Menu, "Simulate", then the steps.
  void Simulate(std::vector<std::function<void()>> steps) {
    OpenMenu();
    // Thirteen steps down from Storage reach Simulate, row 13. The caller's steps follow in the
    // same Play, so the first of them meets whatever ENTER has opened.
    std::vector<std::function<void()>> all(13, K(gui::kKeyDown));
    all.push_back(K(gui::kKeyEnter));
    all.insert(all.end(), steps.begin(), steps.end());
    Play(all);
  }
  // A step that reads the box on top (one of the texts) into `shown` and
  // closes it with ESC.
  std::function<void()> ReadBox(std::string& shown) {
    // The caller's string is written when the step runs, so it has to outlive the Play. With no
    // box on top nothing is added and no key is queued.
    return [this, &shown] {
      auto* box = TopAs<MessageBoxWindow>();
      if (!box) return;
      for (const char* text : {"deactivated", "activated", "Initial", "Invalid"}) {
        if (!ShowsText(box->Rect(), text, DefaultTextFont())) continue;
        shown += std::string(text) + "|";
        // "deactivated" stands first in the list, so the search stops there before "activated"
        // could be found inside it.
        if (text[0] == 'd') break;  // "deactivated" holds "activated"
      }
      PushKey(gui::kKeyEsc);
    };
  }
  std::function<void()> Typed(const char* text) {
    return [this, text] {
      // Each character is queued with the mark for typed characters, and the ENTER after them ends
      // the entry and moves the focus on.
      for (const char* c = text; *c; ++c) PushKey(uint8_t(*c), gui::kKeyCharacterMark);
      PushKey(gui::kKeyEnter);
    };
  }
};

TEST_F(SimulateTest, TheStoredModeSelectsItsRow) {
  // 0, 1 and 2 stand for Off, Auto and User; any other stored number, here 9, opens on Off.
  const std::pair<int32_t, uint16_t> cases[] = {
      {0, SimulateScreen::kOff}, {1, SimulateScreen::kAuto}, {2, SimulateScreen::kUser}, {9, SimulateScreen::kOff}};
  // With a position known the screen opens directly, without the warning that comes first when
  // there is none.
  StandAt(47.0, 8.0);
  for (const auto& [mode, row] : cases) {
    WriteSetting(setting::SimulatorMode, mode);
    Simulate({});
    auto* screen = TopAs<SimulateScreen>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->KeptId(), row) << mode;
    EXPECT_EQ(screen->List()->Current()->Id(), row) << mode;
    EXPECT_TRUE(ShowsText(screen->List()->Rows()[1]->Rect(), "Auto", ListRowFont()));
    Key(gui::kKeyEsc);
    Key(gui::kKeyEsc);
  }
}

TEST_F(SimulateTest, OffAndAutoWithTheSimulatorRunningOrNot) {
  struct Case {
    const char* name;
    bool runningBefore;
    int32_t storedMode;
    std::vector<int> moves;  // from the stored mode's row
    // Ignored in the cases where no question comes up.
    bool answerYes;          // only asked when the simulator is off and Auto is chosen
    bool asked;
    std::string boxes;
    bool runningAfter;
    int32_t modeAfter;
  };
  // Stopping and restarting go unasked, and a question comes only where a stopped simulator would
  // be started. Off while it is already off shows no box, and No leaves the stored mode as it was.
  const Case cases[] = {
      {"Off while off writes 0 only", false, 1, {gui::kKeyUp}, false, false, "", false, 0},
      {"Off while on stops", true, 1, {gui::kKeyUp}, false, false, "deactivated|", false, 0},
      {"Auto while on restarts unasked", true, 2, {gui::kKeyUp}, false, false, "activated|", true, 1},
      {"Auto while off, Yes", false, 0, {gui::kKeyDown}, true, true, "activated|", true, 1},
      {"Auto while off, No", false, 0, {gui::kKeyDown}, false, true, "", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StandAt(47.0, 8.0, 90.0);
    if (c.runningBefore) {
      ASSERT_EQ(CreateSimulatorRoute(kSimulatorUserHeading, 10.0f, 0.0f, true), 1);
    }
    // Makes sure the case begins in the state it names; otherwise "stops" or "restarts" could pass
    // for the wrong reason.
    ASSERT_EQ(Running(), c.runningBefore);
    WriteSetting(setting::SimulatorMode, c.storedMode);
    std::vector<std::function<void()>> steps;
    for (int key : c.moves) steps.push_back(K(key));
    steps.push_back(K(gui::kKeyEnter));
    bool asked = false;
    // This step runs in all cases and does nothing without a question, so the list of steps can be
    // the same for each and `asked` tells which way it went.
    steps.push_back([&] {
      if (!TopAs<YesNoWindow>()) return;
      asked = true;
      ASSERT_TRUE(ShowsText(TopAs<YesNoWindow>()->Rect(), "Activate?", DefaultTextFont()));
      // Answer returns a step, which is called on the spot because this code is already running as
      // one.
      Answer(c.answerYes)();
    });
    std::string boxes;
    steps.push_back(ReadBox(boxes));
    Simulate(steps);
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(boxes, c.boxes);
    EXPECT_EQ(Running(), c.runningAfter);
    EXPECT_EQ(ReadSetting(setting::SimulatorMode), c.modeAfter);
    // The page key closed the screen and the menu and went on beneath.
    EXPECT_TRUE(Windows().empty());
    // The page key closed the old page as well, so page_ gets a new one for the next pass.
    page_ = new BasicScreen(gui::GuiRect(0, 0, 239, 319), gui::kFrameThin);
    desktop_->Add(page_, false);
    StopSimulator();
    RemoveSimulatorRoute();
  }
}

TEST_F(SimulateTest, UserHeadingAndSpeedStartTheSimulator) {
  StandAt(47.0, 8.0);
  WriteSetting(setting::SpeedUnits, int32_t(1));  // mph
  WriteSetting(setting::BearingUnit, int32_t(0));
  WriteSetting(setting::NorthReference, int32_t(0));
  WriteSetting(setting::SimulatorMode, int32_t(2));
  std::string boxes;
  SimulateScreen* screen = nullptr;
  Simulate({K(gui::kKeyEnter),
            [&] {
              screen = TopAs<SimulateScreen>();
              ASSERT_NE(screen, nullptr);
              ASSERT_NE(screen->UserPanel(), nullptr);
              EXPECT_STREQ(screen->Caption()->Text(), "User Setup");
              EXPECT_EQ(desktop_->Focus(), screen->HeadingField());
              // The default speed of 11.176 m/s is 25 mph, shown with three digits and the glyph
              // of the unit.
              EXPECT_STREQ(screen->SpeedField()->ShownText(), "025\x04") << "11.176 m/s in mph";
              EXPECT_TRUE(ShowsText(screen->SpeedField()->Rect(), "025", DefaultTextFont()));
              EXPECT_TRUE(ShowsText(screen->UserPanel()->Rect(), "Heading", DefaultTextFont()));
              Typed("090")();
            },
            [&] {
              // The ENTER that ended the heading has been handled between the two steps and has
              // moved the focus to the speed.
              EXPECT_EQ(desktop_->Focus(), screen->SpeedField());
              Typed("050")();
            },
            [&] {
              EXPECT_EQ(desktop_->Focus(), screen->OkButton());
              // 50 mph is 50 * 1609.344 / 3600, about 22.35 m/s: the typed values are already
              // stored in SI units before OK is pressed.
              EXPECT_NEAR(SimulatorUserSpeed, 50 * 1609.344 / 3600, 1e-3);
              EXPECT_NEAR(SimulatorUserCourse, kPi / 2, 1e-4);
              PushKey(gui::kKeyEnter);
            },
            Answer(true), ReadBox(boxes)});
  // The box appears only after Yes, so this also shows that the question was asked and answered.
  EXPECT_EQ(boxes, "activated|");
  EXPECT_TRUE(Running());
  EXPECT_EQ(ReadSetting(setting::SimulatorMode), 2);
  EXPECT_EQ(ReadSetting(setting::MapZoomLevel), 7);
  EXPECT_TRUE(Windows().empty()) << "the page key went on to the pages";
  // A step holds the typed heading, not the route's way north, and reports
  // it as the course over ground that the pages show.
  RunSimulatorStep();
  VelocityRecord velocity{};
  ASSERT_EQ(GetVelocity(velocity), 1);
  EXPECT_NEAR(velocity.courseCopy, kPi / 2, 1e-4);
  EXPECT_NEAR(velocity.course, kPi / 2, 1e-4);
  // The heading is due east, so the east component is the whole speed of about 22.35 m/s.
  EXPECT_NEAR(velocity.east, 50 * 1609.344 / 3600, 1e-3);
}

TEST_F(SimulateTest, AHeadingOfAWholeTurnInMilsIsRefused) {
  StandAt(47.0, 8.0);
  WriteSetting(setting::BearingUnit, int32_t(1));
  WriteSetting(setting::SimulatorMode, int32_t(2));
  std::string boxes;
  SimulateScreen* screen = nullptr;
  Simulate({K(gui::kKeyEnter),
            [&] {
              screen = TopAs<SimulateScreen>();
              ASSERT_NE(screen, nullptr);
              EXPECT_EQ(std::string(screen->HeadingField()->ShownText()).size(), 5u) << "four digits and the glyph";
              // A whole turn is 6400 mils, so 135 degrees is 135 * 6400 / 360 = 2400.
              EXPECT_STREQ(screen->HeadingField()->ShownText(), "2400\x10") << "135 degrees in mils";
              Typed("6400")();
            },
            ReadBox(boxes),
            [&] {
              EXPECT_EQ(desktop_->Focus(), screen->HeadingField()) << "the heading again";
              // 6400 mils would be the same direction as 0 but is refused, and the course keeps
              // its value from before the entry.
              EXPECT_NEAR(SimulatorUserCourse, kDefaultSimulatorCourse, 1e-6);
              PushKey(gui::kKeyEsc);  // cancels the panel
            }});
  EXPECT_EQ(boxes, "Invalid|");
  EXPECT_NE(TopAs<SetupMenuScreen>(), nullptr);
  EXPECT_FALSE(Running());
}

TEST_F(SimulateTest, OutOfRangeUserValuesAreResetTogether) {
  struct Case {
    float course, speed;
    bool reset;
  };
  // Courses are in radians, so the limit is 2 pi, about 6.2832: 6.28 is kept and 6.3 is reset.
  // Zero is valid for both values, and a course that is not a number counts as out of range.
  const Case cases[] = {
      {6.3f, 20.0f, true},            // beyond a whole turn, though below 359.9
      {-0.1f, 20.0f, true},
      {6.28f, 20.0f, false},          // just below 2 pi
      {1.0f, 1000.0f, true},
      {std::nanf(""), 20.0f, true},
      {0.0f, 0.0f, false},
  };
  StandAt(47.0, 8.0);
  for (const Case& c : cases) {
    SimulatorUserCourse = c.course;
    SimulatorUserSpeed = c.speed;
    Simulate({});
    ASSERT_NE(TopAs<SimulateScreen>(), nullptr);
    // One bad value resets the pair: a course of 1.0 is valid in itself but is lost along with a
    // speed of 1000.
    if (c.reset) {
      EXPECT_EQ(SimulatorUserCourse, kDefaultSimulatorCourse) << c.course;
      EXPECT_EQ(SimulatorUserSpeed, kDefaultSimulatorSpeed) << c.course;
    } else {
      // Compared exactly, since values in range must not even be rounded.
      EXPECT_EQ(SimulatorUserCourse, c.course);
      EXPECT_EQ(SimulatorUserSpeed, c.speed);
    }
    Key(gui::kKeyEsc);
    Key(gui::kKeyEsc);
  }
}

TEST_F(SimulateTest, WithoutAPositionTheRegionChainOpensAndItsCancelClosesTheScreen) {
  std::string boxes;
  bool region = false;
  // The first step reads and closes the warning, and the region screen then comes up. ESC on it
  // ends the search for a position.
  Simulate({ReadBox(boxes), [&] {
              region = TopAs<RegionScreen>() != nullptr;
              PushKey(gui::kKeyEsc);
            }});
  EXPECT_EQ(boxes, "Initial|");
  EXPECT_TRUE(region);
  // The menu on top means that the simulate screen closed too, as it has nowhere to start from.
  EXPECT_NE(TopAs<SetupMenuScreen>(), nullptr) << "16390 with 0 closed the simulate screen";
}

TEST_F(SimulateTest, APositionSetThroughTheChainKeepsTheScreen) {
  for (const bool fixThen : {false, true}) {
    SCOPED_TRACE(fixThen);
    // Clears the fix in both passes, so that the warning comes up again and no position from an
    // earlier test is found.
    ClearFix();
    Simulate({ReadBox(boxes_), [&] {
                auto* region = TopAs<RegionScreen>();
                ASSERT_NE(region, nullptr);
                region->Destroy();  // as the position entry it leads to does
                // Stored before the message is sent, because the simulate screen looks for a
                // position when the message arrives.
                if (fixThen) StandAt(47.0, 8.0);
                auto* screen = TopAs<SimulateScreen>();
                ASSERT_NE(screen, nullptr);
                // Sent by hand to the simulate screen, since the region screen was closed without
                // going through the position entry. The message is the same in both passes, so
                // only the stored fix decides whether the screen stays.
                queue_.Push(gui::GuiMessage(kMsgPositionDone, 1, screen));
              }});
    EXPECT_EQ(TopAs<SimulateScreen>() != nullptr, fixThen) << "still no position: the screen closes";
    // When the screen has closed by itself, the menu is already on top, and a further ESC here
    // would close it too early.
    if (fixThen) Key(gui::kKeyEsc);
    ASSERT_NE(TopAs<SetupMenuScreen>(), nullptr);
    Key(gui::kKeyEsc);
  }
}

TEST(SimulatorSpeedText, ThreeDigitsAndTheUnitGlyph) {
  struct Case {
    int32_t unit;
    float speed;
    const char* text;
  };
  // One speed in three units: 11.176 m/s is 25.0 mph, 21.7 knots shown as 022, and 40.2 km/h shown
  // as 040. The last byte is the unit's glyph and changes with the setting, and a standstill still
  // shows three digits.
  const Case cases[] = {
      {1, 11.176f, "025\x04"}, {0, 11.176f, "022\x05"}, {2, 11.176f, "040\x06"}, {2, 0.0f, "000\x06"},
  };
  for (const Case& c : cases) {
    WriteSetting(setting::SpeedUnits, c.unit);
    char text[kFieldTextSize] = {};
    FormatSimulatorSpeed(c.speed, text);
    EXPECT_STREQ(text, c.text) << c.unit;
  }
  WriteSetting(setting::SpeedUnits, int32_t(1));
}

}  // namespace
}  // namespace ostrel
