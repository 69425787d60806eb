// The context menu through the real kit: its rows and window for every type
// code, its keys, and the command dispatcher: which screen is on top after
// each command, or which program message the screen beneath received (by a
// direct call, with the menu already gone from the desktop and deleted at
// once, so that any later use of the menu shows under AddressSanitizer).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "frame/language/ui_language.h"
#include "frame/language/ui_messages.h"
#include "frame/settings/settings_store.h"
#include "frame/base/status_flags.h"
#include "mapview/screen/map_cursor.h"
#include "mapview/view/map_view_record.h"
#include "mapview/topo/topo_layer.h"
#include "mapview/view/map_coordinates.h"
#include "mapview/view/map_set.h"
#include "mapview/view/map_transform.h"
#include "navigation/track/fix_pipeline.h"
#include "navigation/stores/route_store.h"
#include "navigation/stores/waypoint_store.h"
#include "platform/gui/core/gui_scroll_bar.h"
#include "platform/gui/controls/gui_separator.h"
#include "platform/gui/controls/gui_text_item.h"
#include "platform/gui/core/text_fit_check.h"
#include "platform/win/message_loop.h"
#include "screens/nav/alarms/alarms_screen.h"
#include "screens/nav/menu/context_menu.h"
#include "screens/nav/menu/menu_commands.h"
#include "screens/nav/state/map_page_flags.h"
#include "screens/nav/pages/nav_page_switching.h"
#include "screens/nav/pages/nav_pages.h"
#include "screens/nav/profile/profile_source_chooser.h"
#include "screens/setup/info/about_screen.h"
#include "screens/setup/contrast_screen.h"
#include "screens/setup/coord/coord_system_screen.h"
#include "screens/setup/elev_mode_screen.h"
#include "screens/setup/files/file_manager_screen.h"
#include "screens/setup/coord/grid_selection_screen.h"
#include "screens/setup/maps/map_selection_screen.h"
#include "screens/setup/map_setup_screen.h"
#include "screens/setup/setup_menu_screen.h"
#include "screens/setup/info/tips_screen.h"
#include "screens/waypoints/find/find_source_list_screen.h"
#include "screens/waypoints/routes/route_list_screen.h"
#include "screens/waypoints/edit/waypoint_mark_screen.h"
#include "screens/waypoints/edit/waypoint_projection_screen.h"
#include "tests/screens/nav/nav_screen_kit.h"
#include "tests/support/maths_constants.h"
#include "tests/support/text_number.h"
#include "ui/screen/basic_screen.h"
#include "ui/base/standard_fonts.h"

namespace ostrel {
namespace {

using testing::NavScreenTest;
using testing::kDeg;

// A row as the user sees it: command id and UI message of its text (with
// "..." after it for a row that opens a further choice).
struct R {
  int command;
  int text;
  bool ellipsis = false;
};

// Looks the text up at the time of the call, so an expectation follows the messages loaded at that
// moment. The row {26, 468, true} becomes message 468 with three dots added.
std::string TextOf(const R& row) {
  return std::string(GetUiMessage(testing::TextNumber(row.text))) + (row.ellipsis ? "..." : "");
}

// The profile source chooser's row.
const R kProfileSource{26, 468, true};

// The rectangle shared by the cases without one of their own, among them the fallback types.
const gui::GuiRect kDefault(46, 48, 193, 271);

// The general rows of the pages, top to bottom; customize 0 = none. After
// "Exit": Alarms, Database, Tips, and on the map page the profile source
// chooser.
std::vector<R> GeneralRows(bool gotoRow, int customize, bool mapPage = false) {
  // GeneralRows(true, 41) yields 62, 59, 70, 12, 7, 41, 31, 84, 3, 8, 9. The key tests count their
  // Down and Up presses along this order, so a row added here shifts them as well.
  std::vector<R> rows = {{62, 1026}, {59, 9}};
  if (gotoRow) rows.push_back({70, 899});
  rows.push_back({12, 183});
  rows.push_back({7, 184});
  if (customize) rows.push_back({customize, 190});
  rows.push_back({31, 189});
  rows.push_back({84, 132});
  rows.insert(rows.end(), {{3, 660}, {8, 5}, {9, 703}});
  if (mapPage) rows.push_back(kProfileSource);
  return rows;
}

// What a type without a menu of its own is expected to show, down to codes such as 0 and 99.
const std::vector<R> kFallback = {{7, 184}, {31, 189}, {84, 132}};

// Common ground of the menu tests. The menu's rows depend on map flags that live outside the
// fixture, so they are cleared both before and after a test; otherwise a case that sets cursor
// mode would change the rows the next one sees.
class ContextMenuTest : public NavScreenTest {
 protected:
  ContextMenuTest() { ResetMapState(); }
  ~ContextMenuTest() override { ResetMapState(); }
  static void ResetMapState() {
    SetMapCursorMode(false);
    MapPageStripShown() = 0;
    MapPageCursorMode() = 0;
    MapScreenActive() = 0;
  }
  // Returns null when the top window is not a context menu, which is why the callers assert the
  // result before they use it.
  ContextMenu* OpenMenu(int type) {
    OpenContextMenu(type);
    return TopAs<ContextMenu>();
  }
  // Puts the highlight on the command's row; false when the menu has none.
  static bool Highlight(ContextMenu* menu, int command) {
    for (gui::GuiWidget* row : menu->List()->Rows()) {
      // The cast leaves out separators, which carry id 0 and cannot be chosen.
      if (row->Id() == command && dynamic_cast<gui::GuiTextItem*>(row)) {
        menu->List()->SetSelected(row);
        return true;
      }
    }
    return false;
  }
  // ENTER on the command's row, handed straight to the menu; a command
  // without a row goes to the dispatcher directly.
  static void Choose(ContextMenu* menu, int command) {
    if (Highlight(menu, command)) {
      gui::GuiMessage enter(gui::kMsgKeyDown, gui::kKeyEnter);
      // The command runs inside this call, and the screen it reaches may delete the menu, as
      // RecordingScreen does. Nothing may touch the menu after it.
      menu->Message(enter);
    } else {
      menu->CarryOut(uint16_t(command));
    }
  }
  // Searches the whole window list, not just the top, so a menu left open underneath a new screen
  // is found too.
  bool MenuOnDesktop() const {
    const std::vector<gui::GuiWidget*> windows = Windows();
    return std::any_of(windows.begin(), windows.end(),
                       [](gui::GuiWidget* w) { return dynamic_cast<ContextMenu*>(w) != nullptr; });
  }
};

// ---- rows and windows --------------------------------------------------------

struct MenuCase {
  const char* name;
  int type;
  bool cursorMode;     // the map is in cursor mode
  bool stripShown;     // MapPageStripShown
  bool pageCursor;     // MapPageCursorMode
  std::vector<R> rows;  // top to bottom
  gui::GuiRect rect;
  // Set when a separator follows the rows; belowSeparator then lists the rows under it. The
  // separator counts as a row of the list widget but has no entry in either vector.
  bool separator = false;
  bool topo = false;  // the map set has a topographic elevation layer
  std::vector<R> belowSeparator = {};
};

// GoogleTest names a failing case by this, not by its bytes (the padding
// and unused buffers among them are set by nobody).
void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.name; }

// A current map set with an elevation layer (without data) while it lives.
class TopoMapSet {
 public:
  TopoMapSet() {
    // The transform has to exist first, because the layer is constructed with it. The set becomes
    // the current one only when both are in place.
    set_.Transform = new MapTransform();
    ResetMapTransform(*set_.Transform);
    set_.ElevationLayer = new TopoLayer(set_.Transform, nullptr);
    SetCurrentMapSet(&set_);
  }
  // Runs before set_ is destroyed, so the current map set never points at a dead object.
  ~TopoMapSet() { SetCurrentMapSet(nullptr); }

 private:
  MapSet set_;
};

class MenuRowsTest : public ContextMenuTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(MenuRowsTest, RowsTopToBottomAndTheWindow) {
  const MenuCase& c = GetParam();
  // All the map state goes in before OpenMenu(), since the choice of rows, such as the GOTO row
  // missing in cursor mode, is checked on the menu as it opens.
  SetMapCursorMode(c.cursorMode);
  MapPageStripShown() = c.stripShown;
  MapPageCursorMode() = c.pageCursor;
  // The optional keeps the map set alive until the test ends, and leaves the other cases without
  // any current map set.
  std::optional<TopoMapSet> topo;
  if (c.topo) topo.emplace();
  // Confirms the precondition itself: a missing layer would otherwise show up as a puzzling
  // difference in the rows.
  ASSERT_EQ(HasTopoLayer(), c.topo ? 1 : 0);
  ContextMenu* menu = OpenMenu(c.type);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->TypeCode(), c.type);
  EXPECT_EQ(std::string(menu->Caption()->Text()), "Menu");
  const std::vector<gui::GuiWidget*> rows = menu->List()->Rows();
  // An ASSERT, since the loop indexes the widgets by the expected rows. Type 29 has 2 rows, 1
  // separator and 1 row below it, 4 widgets in all.
  ASSERT_EQ(rows.size(), c.rows.size() + (c.separator ? 1 : 0) + c.belowSeparator.size());
  std::vector<R> expected = c.rows;
  expected.insert(expected.end(), c.belowSeparator.begin(), c.belowSeparator.end());
  // Two counters, because the separator is a widget without an expected entry. For type 29, i = 2
  // meets the separator at widget 2, moves row on to 3 and compares command 35 there, while i
  // stays at 2.
  for (size_t i = 0, row = 0; i < expected.size(); ++i, ++row) {
    if (c.separator && i == c.rows.size()) {
      EXPECT_NE(dynamic_cast<gui::GuiSeparator*>(rows[row]), nullptr) << "below the rows";
      EXPECT_EQ(rows[row]->Id(), 0);
      ++row;
    }
    auto* item = dynamic_cast<gui::GuiTextItem*>(rows[row]);
    ASSERT_NE(item, nullptr) << i;
    EXPECT_EQ(item->Id(), expected[i].command) << i;
    EXPECT_EQ(item->Text(), TextOf(expected[i])) << i;
    EXPECT_EQ(item->Font(), ListRowFont());
  }
  if (c.separator && c.belowSeparator.empty()) {
    EXPECT_NE(dynamic_cast<gui::GuiSeparator*>(rows.back()), nullptr) << "below the rows";
  }
  EXPECT_EQ(menu->Rect(), c.rect);
  EXPECT_EQ(menu->List()->Id(), ContextMenu::kListId);
  EXPECT_EQ(menu->SelectedCommand(), c.rows.front().command) << "the top row is highlighted";
  EXPECT_EQ(menu->List()->Current(), rows.front());
}

std::vector<MenuCase> MenuCases() {
  // The route menus are centred, so their height grows on both sides: six rows span 96 to 221 and
  // seven span 88 to 229. An eighth row, as in active_route_with_topo, adds no height but makes
  // the menu scroll, and its window gains 8 on the left and 8 on the right: 46 to 193 becomes 38
  // to 201.
  std::vector<MenuCase> cases = {
      {"satellite", 1, false, false, false, GeneralRows(true, 0), gui::GuiRect(46, 50, 193, 269)},
      {"satellite_cursor_mode", 1, true, false, false, GeneralRows(false, 0), gui::GuiRect(46, 50, 193, 269)},
      {"map_with_strip", 2, false, true, false, GeneralRows(true, 42, true), kDefault},
      {"map_without_strip", 2, false, false, false, GeneralRows(true, 0, true), gui::GuiRect(38, 80, 201, 221)},
      {"map_page_in_cursor_mode", 2, true, true, true, GeneralRows(false, 0, true), gui::GuiRect(38, 80, 201, 221)},
      {"compass", 3, false, false, false, GeneralRows(true, 36), kDefault},
      {"large_data", 4, false, false, false, GeneralRows(true, 37), kDefault},
      {"speedometer", 5, false, false, false, GeneralRows(true, 38), kDefault},
      {"rose", 6, false, false, false, GeneralRows(true, 39), kDefault},
      {"position_trip", 7, false, false, false, GeneralRows(true, 41), kDefault},
      {"position_trip_cursor_mode", 7, true, false, false, GeneralRows(false, 41), kDefault},
      {"position", 8, false, false, false, GeneralRows(true, 0), kDefault},
      {"road", 34, false, false, false, GeneralRows(true, 40), kDefault},
      {"feature_logging", 38, false, false, false, GeneralRows(true, 0), kDefault},
      {"new_feature", 39, false, false, false, GeneralRows(true, 0), kDefault},
      {"empty_route_slot", 18, false, false, false, {{13, 204}, {22, 211}}, gui::GuiRect(46, 120, 193, 181)},
      {"active_route_no_topo", 19, false, false, false,
       {{15, 207}, {24, 227}, {16, 226}, {17, 212}, {18, 213}, {22, 211}, {23, 214}},
       gui::GuiRect(46, 88, 193, 229)},
      // Menus whose rows do not all fit scroll: the window widens by the
      // scroll bar.
      {"active_route_with_topo", 19, false, false, false,
       {{15, 207}, {24, 227}, {16, 226}, {17, 212}, {18, 213}, {22, 211}, {23, 214}, {25, 217}},
       gui::GuiRect(38, 88, 201, 229), false, true},
      {"stored_route_no_topo", 20, false, false, false,
       {{14, 206}, {16, 226}, {17, 212}, {18, 213}, {22, 211}, {23, 214}},
       gui::GuiRect(46, 96, 193, 221)},
      {"stored_route_with_topo", 20, false, false, false,
       {{14, 206}, {16, 226}, {17, 212}, {18, 213}, {22, 211}, {23, 214}, {25, 217}},
       gui::GuiRect(38, 96, 201, 221), false, true},
      {"page_with_topo_is_unchanged", 7, false, false, false, GeneralRows(true, 41), kDefault, false, true},
      {"backtrack_active", 21, false, false, false, {{20, 210}, {21, 228}, {22, 211}},
       gui::GuiRect(46, 120, 193, 199)},
      {"backtrack_off", 22, false, false, false, {{19, 209}, {22, 211}}, gui::GuiRect(46, 120, 193, 181)},
      {"route_edit_inner", 23, false, false, false, {{30, 232}, {29, 235}, {28, 231}, {27, 229}},
       gui::GuiRect(46, 112, 193, 205)},
      {"route_edit_end", 24, false, false, false, {{30, 232}, {27, 229}}, gui::GuiRect(46, 120, 193, 181)},
      {"search_list_29", 29, false, false, false, {{57, 233}, {56, 235}}, kDefault, true, false, {{35, 191}}},
      {"search_list_30", 30, false, false, false, {{57, 233}, {56, 235}}, kDefault, true, false, {{35, 191}}},
      {"route_list_in_cursor_mode_keeps_its_rows", 22, true, false, false, {{19, 209}, {22, 211}},
       gui::GuiRect(46, 120, 193, 181)},
  };
  // These types share one name and one set of expectations, so that only the type code tells the
  // cases apart.
  for (int type : {26, 28, 31, 33, 0, 99}) {
    cases.push_back({"fallback", type, false, false, false, kFallback, kDefault});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Types, MenuRowsTest, ::testing::ValuesIn(MenuCases()), [](const auto& info) {
  std::string name = info.param.name;
  // GoogleTest requires unique names within a suite, so the type is added, as in "fallback_26".
  if (name == "fallback") name += "_" + std::to_string(info.param.type);
  return name;
});

TEST_F(ContextMenuTest, RowTextsAreDrawnTopToBottomInTheListFont) {
  // Page index 4 is the position and trip page, the one that menu type 7 belongs to.
  WriteSetting(setting::NavPageIndex, int32_t{4});
  OpenCurrentNavigationPage();
  ContextMenu* menu = OpenMenu(7);
  ASSERT_NE(menu, nullptr);
  const std::vector<gui::GuiWidget*> rows = menu->List()->Rows();
  int lastTop = -1;
  for (gui::GuiWidget* row : rows) {
    // The plain cast holds because the rows of type 7 include no separator.
    const char* text = static_cast<gui::GuiTextItem*>(row)->Text();
    EXPECT_GT(row->Rect().top, lastTop) << text;
    lastTop = row->Rect().top;
    EXPECT_TRUE(menu->Rect().Contains(row->Rect().left, row->Rect().top) &&
                menu->Rect().Contains(row->Rect().right, row->Rect().bottom))
        << text;
    EXPECT_TRUE(ShowsText(row->Rect(), text, ListRowFont())) << text;
  }
  // The counter-check: "Exit" is in the menu but not in its top row. A ShowsText() that found text
  // anywhere would pass the loop above and fail here.
  EXPECT_FALSE(ShowsText(rows.front()->Rect(), "Exit", ListRowFont()));
}

// Menus longer than their window: Down walks every row into view, inside
// the list's box, where its text is drawn, and wraps back to the top row.
struct LongMenuCase {
  const char* name;
  int type;
  bool strip;
  bool topo;
};

void PrintTo(const LongMenuCase& c, std::ostream* os) { *os << c.name; }

class LongMenuTest : public ContextMenuTest, public ::testing::WithParamInterface<LongMenuCase> {};

TEST_P(LongMenuTest, DownBringsEveryRowIntoViewInsideTheBox) {
  const LongMenuCase& c = GetParam();
  MapPageStripShown() = c.strip;
  std::optional<TopoMapSet> topo;
  if (c.topo) topo.emplace();
  ContextMenu* menu = OpenMenu(c.type);
  ASSERT_NE(menu, nullptr);
  RunLoop();
  // Read once, because the box stays put while the rows move through it.
  const gui::GuiRect box = menu->List()->ClientRect();
  std::vector<gui::GuiWidget*> rows;
  for (gui::GuiWidget* row : menu->List()->Rows())
    if (dynamic_cast<gui::GuiTextItem*>(row)) rows.push_back(row);
  // Without a row below the box nothing would have to scroll, and the loop would pass without
  // testing anything.
  ASSERT_GT(rows.back()->Rect().bottom, box.bottom) << "the rows do not all fit at once";
  for (size_t i = 0; i < rows.size(); ++i) {
    const char* text = static_cast<gui::GuiTextItem*>(rows[i])->Text();
    // Row i has to be the selected one on turn i. If a Down skipped a row or stuck, the later
    // checks would look at a row that was never scrolled into view, so the test stops here.
    ASSERT_EQ(menu->SelectedCommand(), rows[i]->Id()) << text;
    // Fetched anew on each turn, since scrolling changes the rectangles of the rows.
    const gui::GuiRect r = rows[i]->Rect();
    EXPECT_TRUE(box.Contains(r.left, r.top) && box.Contains(r.right, r.bottom)) << text;
    EXPECT_TRUE(ShowsText(r, text, ListRowFont())) << text;
    Key(gui::kKeyDown);
  }
  EXPECT_EQ(menu->SelectedCommand(), rows.front()->Id()) << "Down on the last row wraps to the top";
  EXPECT_TRUE(ShowsText(rows.front()->Rect(), static_cast<gui::GuiTextItem*>(rows.front())->Text(), ListRowFont()));
}

INSTANTIATE_TEST_SUITE_P(Types, LongMenuTest,
                         ::testing::Values(LongMenuCase{"map_without_strip", 2, false, false},
                                           LongMenuCase{"active_route_with_topo", 19, false, true},
                                           LongMenuCase{"stored_route_with_topo", 20, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The route list's menus, opened by MENU on a stored and on the active
// route, offer the route's own "Vertical Profile" and not the profile source
// chooser (whose list names the route again), which only the map page's
// menu has.
TEST_F(ContextMenuTest, OnlyTheMapPageOffersTheProfileSourceChooser) {
  TopoMapSet topo;  // the route menus offer "Vertical Profile" with it
  WaypointStore::Validate(2);
  for (int slot = 0; slot < 3; ++slot) {
    // The braces zero the record, so the four bytes written below are followed by zeros. The slots
    // become WAYA, WAYB and WAYC, each 0.01 degrees further north.
    WaypointRecord record{};
    std::memcpy(record.name, "WAY", 3);
    record.name[3] = char('A' + slot);
    record.latitude = (46.0 + 0.01 * slot) * kDeg;
    record.longitude = 7.0 * kDeg;
    record.status = kWaypointInUse;
    ASSERT_EQ(WaypointStore::Put(record, slot), 1);
  }
  ASSERT_EQ(RouteStore::AppendLegBetween(0, {0, 0}, {0, 1}), 1);
  ASSERT_EQ(RouteStore::Commit(0), 1);
  ASSERT_EQ(RouteStore::AppendLegBetween(1, {0, 1}, {0, 2}), 1);
  ASSERT_EQ(RouteStore::Commit(1), 1);
  // Two routes are stored and only the second is activated, so the list offers one of each kind.
  ActivateRoute(1);
  // Collects the texts as shown, leaving out separators, which have none.
  const auto texts = [](ContextMenu* menu) {
    std::vector<std::string> shown;
    for (gui::GuiWidget* row : menu->List()->Rows())
      if (auto* item = dynamic_cast<gui::GuiTextItem*>(row)) shown.push_back(item->Text());
    return shown;
  };
  // Compares whole texts, so "Vertical Profile" and "Vert. Profile..." cannot be taken for each
  // other.
  const auto has = [](const std::vector<std::string>& rows, const char* text) {
    return std::find(rows.begin(), rows.end(), text) != rows.end();
  };

  desktop_->Add(RouteListScreen::RouteListScreenAt(0, 0, 0, -1), true);
  RunLoop();
  auto* list = TopAs<RouteListScreen>();
  ASSERT_NE(list, nullptr);
  struct Case {
    int row;
    int type;
  };
  // Route 0 stands on list row 1 and is merely stored; route 1 on row 2 is the active one. The
  // list itself picks the menu type from the selected row.
  for (const Case c : {Case{1, kMenuRouteStored}, Case{2, kMenuRouteActive}}) {
    SCOPED_TRACE(c.row);
    list->List()->SetSelected(c.row);
    Key(gui::kKeyMenu);
    ContextMenu* menu = TopAs<ContextMenu>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->TypeCode(), c.type);
    const std::vector<std::string> rows = texts(menu);
    EXPECT_TRUE(has(rows, "Vertical Profile"));
    EXPECT_TRUE(has(rows, "Map View Route"));
    EXPECT_FALSE(has(rows, "Vert. Profile..."));
    EXPECT_FALSE(Highlight(menu, kCmdProfileSource));
    Key(gui::kKeyEsc);
    // The list must be on top again, or the next turn's MENU key would go to some other window.
    ASSERT_EQ(TopAs<RouteListScreen>(), list);
  }
  list->Destroy();
  RunLoop();

  // With the strip shown the map page has its longest menu, customize row included.
  MapPageStripShown() = 1;
  ContextMenu* map = OpenMenu(kMenuMapPage);
  ASSERT_NE(map, nullptr);
  EXPECT_TRUE(has(texts(map), "Vert. Profile..."));
  EXPECT_FALSE(has(texts(map), "Vertical Profile"));
  Key(gui::kKeyEsc);
  // The active route is not among the flags that ResetMapState() clears, so it is stopped here to
  // keep it from reaching later tests.
  StopRouteNavigation();
  WaypointStore::Validate(2);
}

// The rows that open screens from the menus fit their rows in every language
// (the list font of the language; double-byte text in Japanese).
TEST_F(ContextMenuTest, TheScreenRowsFitTheirMenusInEveryLanguage) {
  MapPageStripShown() = 1;
  TopoMapSet topo;
  // Walks the language codes as consecutive numbers from English to Japanese.
  for (int language = kLanguageEnglish; language <= kLanguageJapanese; ++language) {
    // The language is made current before its messages are loaded and its fonts applied, and the
    // menus open only after that. A menu opened earlier would be measured with the texts or fonts
    // of the previous language.
    WriteSetting(setting::UiLanguage, int32_t(language));
    SetCurrentLanguage(language);
    LoadUiMessages();
    ApplyLanguageFonts();
    // One menu of each shape: the map page's with its customize row, the active route's with the
    // profile row, and the search list's with a separator.
    for (int type : {2, 19, 29}) {
      ContextMenu* menu = OpenMenu(type);
      ASSERT_NE(menu, nullptr);
      for (gui::GuiWidget* row : menu->List()->Rows()) {
        auto* item = dynamic_cast<gui::GuiTextItem*>(row);
        if (!item) continue;
        // Measures the text in the row's own font, as that font changes with the language.
        EXPECT_LE(display_.TextWidth(item->Text(), item->Font()), row->Rect().Width())
            << "language " << language << ", menu " << type << ": " << item->Text();
      }
      Key(gui::kKeyEsc);
    }
  }
  // Back to English by the same four steps; the language outlives this test, and others compare
  // with English texts.
  WriteSetting(setting::UiLanguage, int32_t(kLanguageEnglish));
  SetCurrentLanguage(kLanguageEnglish);
  LoadUiMessages();
  ApplyLanguageFonts();
}

// A menu whose rows do not all fit its window shows the scroll bar, the rows
// it cannot show are off the screen until the selection reaches them, and
// no row is drawn cut; a menu whose rows fit has no bar.
struct ScrollCase {
  const char* name;
  int type;
  bool topo;
  // Whether the rows are expected to overflow the window. The route menus do so only with the
  // profile row, which needs the elevation layer.
  bool scrolls;
};

void PrintTo(const ScrollCase& c, std::ostream* os) { *os << c.name; }

class MenuScrollTest : public ContextMenuTest, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(MenuScrollTest, RowsThatDoNotFitShowTheScrollBar) {
  const ScrollCase& c = GetParam();
  std::optional<TopoMapSet> topo;
  if (c.topo) topo.emplace();
  // Collects the texts that get drawn cut while it is the sink. It is set before the menu opens,
  // so that the first drawing counts as well.
  gui::TextFitRecorder fit;
  gui::SetTextFitSink(&fit);
  ContextMenu* menu = OpenMenu(c.type);
  ASSERT_NE(menu, nullptr);
  RunLoop();
  gui::GuiScrollBar* bar = menu->List()->VerticalBar();
  const std::vector<gui::GuiWidget*> rows = menu->List()->Rows();
  // Searches the whole menu rectangle instead of the row's own, because a row that is scrolled
  // away has its rectangle outside the visible part. The cast holds as none of these menu types
  // has a separator.
  const auto shown = [&](gui::GuiWidget* row) {
    return ShowsText(menu->Rect(), static_cast<gui::GuiTextItem*>(row)->Text(), ListRowFont());
  };
  EXPECT_TRUE(shown(rows.front()));
  if (!c.scrolls) {
    // A list without a bar and one with a hidden bar are both accepted.
    EXPECT_TRUE(bar == nullptr || !bar->IsVisible()) << "all rows fit";
    for (gui::GuiWidget* row : rows) EXPECT_TRUE(shown(row)) << static_cast<gui::GuiTextItem*>(row)->Text();
  } else {
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->IsVisible());
    EXPECT_FALSE(shown(rows.back())) << "the last row waits below";
    const gui::GuiRect barRect = bar->Rect();
    EXPECT_GE(barRect.left, menu->List()->ClientRect().right) << "the bar stands beside the rows";
    // The extra width of a scrolling menu goes to the bar, so a text that fits without the bar
    // still fits beside it.
    EXPECT_EQ(menu->List()->ClientRect().Width(), ContextMenu::LayoutFor(c.type).rect.Width() - 8)
        << "the rows keep the room of a menu without a bar";
    PushKey(gui::kKeyUp);  // wraps to the last row
    RunLoop();
    EXPECT_TRUE(shown(rows.back())) << "scrolled to the last row";
    EXPECT_FALSE(shown(rows.front()));
  }
  // Checked last, so that it covers the drawing before and after the scroll. The message is built
  // only on failure, when there is at least one cut; front() of an empty vector would be
  // undefined.
  EXPECT_TRUE(fit.cuts.empty()) << fit.cuts.front().text;
  gui::SetTextFitSink(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Menus, MenuScrollTest,
                         ::testing::Values(ScrollCase{"active_route_with_topo", kMenuRouteActive, true, true},
                                           ScrollCase{"stored_route_with_topo", kMenuRouteStored, true, true},
                                           ScrollCase{"active_route", kMenuRouteActive, false, false},
                                           ScrollCase{"position_trip", kMenuPositionTrip, false, false},
                                           ScrollCase{"empty_route_slot", kMenuRouteEmpty, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- keys --------------------------------------------------------------------

class MenuKeysTest : public ContextMenuTest {
 protected:
  // Opens the menu as a user does, by the MENU key on page 4, so the page chooses the type.
  // GoogleTest's ASSERT macros cannot be used in a constructor, so a failed cast just leaves a
  // null pointer for the tests to find.
  MenuKeysTest() {
    WriteSetting(setting::NavPageIndex, int32_t{4});
    OpenCurrentNavigationPage();
    page_ = TopAs<PositionTripPage>();
    Key(gui::kKeyMenu);
    menu_ = TopAs<ContextMenu>();
  }
  PositionTripPage* page_ = nullptr;
  // Valid only while the menu is open. After a key that closes it, the tests look at page_ or the
  // desktop instead.
  ContextMenu* menu_ = nullptr;
};

TEST_F(MenuKeysTest, UpWrapsToTheBottomRowAndMenuReturnsToTheTop) {
  ASSERT_NE(menu_, nullptr);
  EXPECT_EQ(menu_->TypeCode(), 7);
  Key(gui::kKeyUp);
  EXPECT_EQ(menu_->SelectedCommand(), 9) << "from the top row to \"Tips\"";
  // The rows of type 7 read upwards from 9; the walk ends at 31, well away from the top, so that
  // MENU has a real way to go.
  for (int command : {8, 3, 84, 31}) {
    Key(gui::kKeyUp);
    EXPECT_EQ(menu_->SelectedCommand(), command);
  }
  Key(gui::kKeyMenu);
  ASSERT_EQ(TopAs<ContextMenu>(), menu_) << "MENU does not close the menu";
  EXPECT_EQ(menu_->SelectedCommand(), 62);
  // The highlight and the keyboard focus have to move together.
  EXPECT_EQ(desktop_->Focus(), menu_->List()->Rows().front());
  Key(gui::kKeyDown);
  EXPECT_EQ(menu_->SelectedCommand(), 59);
  Key(gui::kKeyEsc);
  EXPECT_EQ(desktop_->TopWindow(), page_);
  EXPECT_EQ(Windows().size(), 1u);
}

TEST_F(MenuKeysTest, EnterWithoutMovingOpensTheFileManager) {
  // The top row is command 62, highlighted from the start, so ENTER alone chooses it.
  Key(gui::kKeyEnter);
  auto* files = TopAs<FileManagerScreen>();
  ASSERT_NE(files, nullptr);
  EXPECT_EQ(files->StorageRoot(), 0);
  EXPECT_EQ(files->SelectRow(), 0);
  EXPECT_EQ(Windows().size(), 2u) << "the menu is gone, the page beneath";
}

TEST_F(MenuKeysTest, DownThenEnterOpensTheMarkScreen) {
  Key(gui::kKeyDown);
  Key(gui::kKeyEnter);
  auto* mark = TopAs<WaypointMarkScreen>();
  ASSERT_NE(mark, nullptr);
  EXPECT_STREQ(mark->Caption()->Text(), "Mark");
}

TEST_F(MenuKeysTest, CustomizeStartsThePagesWalk) {
  // Five steps down from 62 pass 59, 70, 12 and 7 and end on 41, this page's customize command.
  for (int i = 0; i < 5; ++i) Key(gui::kKeyDown);
  EXPECT_EQ(menu_->SelectedCommand(), 41);
  Key(gui::kKeyEnter);
  EXPECT_EQ(desktop_->TopWindow(), page_);
  EXPECT_TRUE(page_->Walk().IsOn());
}

TEST_F(MenuKeysTest, DeviceKeysCloseTheMenuAndReachThePage) {
  // MARK is not a choice in the menu: the menu closes and hands the key to the page, whose own
  // handling opens the mark screen.
  Key(gui::kKeyMark);
  EXPECT_NE(TopAs<WaypointMarkScreen>(), nullptr) << "the page's Mark key";
  EXPECT_FALSE(MenuOnDesktop());
}

TEST_F(MenuKeysTest, LosingTheFocusClosesTheMenu) {
  // Adding with true gives the new window the focus. No key is involved, so the menu has to close
  // on the loss of focus alone.
  desktop_->Add(new BasicScreen(gui::GuiRect(0, 0, 50, 50), gui::kFrameNone), true);
  RunLoop();
  EXPECT_FALSE(MenuOnDesktop());
}

// ---- the dispatcher: screens -------------------------------------------------

struct ScreenCase {
  const char* name;
  int command;
  int type;
  // Runs before the page and the menu open; left empty when the command needs no special state.
  std::function<void()> setup;
  // Judges the top window after the command, by its type and often by a detail of its state.
  std::function<bool(gui::GuiWidget*)> isExpected;
};

void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

// Builds the predicate for a ScreenCase. A window of another type, or none, gives false; a
// matching one passes at once when no check is given, otherwise the check decides.
template <typename T>
std::function<bool(gui::GuiWidget*)> Is(std::function<bool(T*)> check = nullptr) {
  // Captures the check by value, because the predicate lives on in the test parameters long after
  // this call has returned.
  return [check](gui::GuiWidget* w) {
    T* screen = dynamic_cast<T*>(w);
    return screen && (!check || check(screen));
  };
}

class DispatchScreenTest : public ContextMenuTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(DispatchScreenTest, OpensTheScreenOnTopOfThePage) {
  const ScreenCase& c = GetParam();
  if (c.setup) c.setup();
  WriteSetting(setting::NavPageIndex, int32_t{5});
  OpenCurrentNavigationPage();
  gui::GuiWidget* page = desktop_->TopWindow();
  ContextMenu* menu = OpenMenu(c.type);
  ASSERT_NE(menu, nullptr);
  Choose(menu, c.command);
  RunLoop();
  EXPECT_TRUE(c.isExpected(desktop_->TopWindow())) << c.name;
  // Exactly the new screen and the page: a third window would mean that the menu had stayed or
  // that a screen had opened twice.
  ASSERT_EQ(Windows().size(), 2u);
  // The list runs from the top window down, so the last entry is the page that was there first.
  EXPECT_EQ(Windows().back(), page);
}

// A screen without a caption gives an empty text, which makes the comparison fail instead of
// crashing on a null pointer.
std::string CaptionOf(TitledScreen* screen) { return screen->Caption() ? screen->Caption()->Text() : ""; }

// A 3D fix from the receiver, so that the mark screen asks nothing.
void ReceiverFix() {
  PositionFix fix{};
  // The mark_at_the_fix case expects exactly these two numbers back in the new waypoint's record.
  fix.latitude = 0.8;
  fix.longitude = 0.15;
  fix.fixMode = 3;
  fix.valid = 1;
  SetCurrentFix(fix, FixHeader{}, true);
  StatusFlags().fetch_or(kStatusReceiverPosition);
}

// Type 8 has no row for commands 4, 32 to 35, 44 and 48, nor type 20 for 26, so Choose() hands
// those straight to CarryOut(). The same command can depend on its surroundings: 26 sets the road
// flag from the map page's menu and clears it elsewhere, and 62 opens storage root 0 or 2 for the
// setting 0 or 1.
INSTANTIATE_TEST_SUITE_P(
    Commands, DispatchScreenTest,
    ::testing::Values(
        ScreenCase{"about", 31, 8, nullptr, Is<AboutScreen>()},
        ScreenCase{"setup", 7, 8, nullptr,
                   Is<SetupMenuScreen>([](SetupMenuScreen* s) { return CaptionOf(s) == "Setup Menu"; })},
        ScreenCase{"routes", 12, 8, nullptr,
                   Is<RouteListScreen>([](RouteListScreen* s) { return !s->AddMode() && s->WaypointToAdd() == -1; })},
        ScreenCase{"goto", 70, 8, nullptr,
                   Is<FindSourceListScreen>(
                       [](FindSourceListScreen* s) { return s->Purpose() == 1 && CaptionOf(s) == "Goto"; })},
        ScreenCase{"file_manager_internal", 62, 8, [] { WriteSetting(setting::DataStorage, int32_t{0}); },
                   Is<FileManagerScreen>([](FileManagerScreen* s) { return s->StorageRoot() == 0; })},
        ScreenCase{"file_manager_sd_card", 62, 8, [] { WriteSetting(setting::DataStorage, int32_t{1}); },
                   Is<FileManagerScreen>([](FileManagerScreen* s) { return s->StorageRoot() == 2; })},
        ScreenCase{"mark_at_the_fix", 59, 8, ReceiverFix,
                   Is<WaypointMarkScreen>([](WaypointMarkScreen* s) {
                     // An exact comparison on purpose: the position must arrive as it was stored,
                     // with no conversion on the way.
                     return s->Record().position.latitude == 0.8 && s->Record().position.longitude == 0.15;
                   })},
        ScreenCase{"alarms", 3, 8, nullptr, Is<AlarmsScreen>()},
        ScreenCase{"contrast", 4, 8, nullptr, Is<ContrastScreen>()},
        ScreenCase{"database", 8, 8, nullptr,
                   Is<FindSourceListScreen>(
                       [](FindSourceListScreen* s) { return s->Purpose() == 4 && CaptionOf(s) == "Database"; })},
        ScreenCase{"tips", 9, 8, nullptr, Is<TipsScreen>()},
        ScreenCase{"profile_from_the_map_page", 26, 2, nullptr,
                   Is<ProfileSourceChooser>([](ProfileSourceChooser* s) { return s->RoadFlag() == 1; })},
        ScreenCase{"profile_from_elsewhere", 26, 20, nullptr,
                   Is<ProfileSourceChooser>([](ProfileSourceChooser* s) { return s->RoadFlag() == 0; })},
        ScreenCase{"grid_selection", 32, 8, nullptr, Is<GridSelectionScreen>()},
        ScreenCase{"coord_system", 33, 8, nullptr, Is<CoordSystemScreen>()},
        ScreenCase{"elev_mode", 34, 8, nullptr, Is<ElevModeScreen>()},
        ScreenCase{"projection", 35, 8, nullptr,
                   Is<WaypointProjectionScreen>([](WaypointProjectionScreen* s) { return s->ReferenceSlot() == -1; })},
        ScreenCase{"map_setup", 44, 8, nullptr, Is<MapSetupScreen>()},
        ScreenCase{"map_selection", 48, 8, nullptr, Is<MapSelectionScreen>([](MapSelectionScreen* s) {
                     return s->StoredValue() == 0 && s->RootFilter() == 0;
                   })}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContextMenuTest, MarkInCursorModeMarksTheMapViewPosition) {
  SetMapCursorMode(true);
  MapScreenActive() = 1;
  // The view record holds degrees, while the waypoint's position is compared after multiplying by
  // kDeg. Both values are exact in binary, so the setup adds no rounding of its own.
  CurrentMapViewRecord().Longitude = 8.5;
  CurrentMapViewRecord().Latitude = 47.375;
  WriteSetting(setting::NavPageIndex, int32_t{0});
  OpenCurrentNavigationPage();
  ContextMenu* menu = OpenMenu(1);
  ASSERT_NE(menu, nullptr);
  // Checked before the choice, since choosing a row closes the menu.
  EXPECT_FALSE(Highlight(menu, 70)) << "no GOTO in cursor mode";
  Choose(menu, 59);
  auto* mark = TopAs<WaypointMarkScreen>();
  ASSERT_NE(mark, nullptr);
  EXPECT_DOUBLE_EQ(mark->Record().position.latitude, 47.375 * kDeg) << "in the display datum, WGS 84 here";
  EXPECT_DOUBLE_EQ(mark->Record().position.longitude, 8.5 * kDeg);
  // Set to 1 above, so a 0 here shows that the command itself turned the flag off.
  EXPECT_EQ(MapScreenActive(), 0);
}

TEST_F(ContextMenuTest, ExitQuitsWithCodeZero) {
  // The quit request goes to the message loop, which outlives the test. The reset clears what
  // earlier tests left, and the one at the end keeps this quit from reaching a later test.
  win::ResetMessageLoop();
  ContextMenu* menu = OpenMenu(8);
  ASSERT_NE(menu, nullptr);
  Choose(menu, 84);
  EXPECT_FALSE(MenuOnDesktop());
  win::WinMessage quit;
  // GetMessage() returns false for the quit message alone; its wParam is the exit code.
  EXPECT_FALSE(win::GetMessage(quit)) << "the quit request";
  EXPECT_EQ(quit.wParam, 0u);
  win::ResetMessageLoop();
}

TEST_F(ContextMenuTest, UnknownCommandOnlyClosesTheMenu) {
  WriteSetting(setting::NavPageIndex, int32_t{5});
  OpenCurrentNavigationPage();
  ContextMenu* menu = OpenMenu(8);
  // No row carries command 1, so it goes directly to the dispatcher, which must close the menu
  // without opening a screen or disturbing the page.
  menu->CarryOut(1);
  RunLoop();
  EXPECT_NE(TopAs<PositionPage>(), nullptr);
  EXPECT_EQ(Windows().size(), 1u);
}

// ---- the dispatcher: program messages -----------------------------------------

// The screen beneath the menu: records the program messages it gets, whether
// the menu was still on the desktop then, and deletes the menu on the spot.
class RecordingScreen : public BasicScreen {
 public:
  RecordingScreen() : BasicScreen(gui::GuiRect(0, 0, 239, 319), gui::kFrameNone) {}
  int Message(const gui::GuiMessage& message) override {
    // Ordinary messages such as focus and drawing keep their normal handling. Only program
    // messages are recorded, and they end here.
    if (message.type < gui::kFirstProgramMessage) return BasicScreen::Message(message);
    gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
    received.push_back(gui::MessageNumber(message.type));
    // The desktop is sampled during the call. Looking after it returned could not tell whether the
    // menu had left before or after the message was sent.
    const std::vector<gui::GuiWidget*> windows = desktop->Children();
    menuOnDesktop = std::find(windows.begin(), windows.end(), menu) != windows.end();
    onTop = desktop->TopWindow() == this;
    plain = message.target == nullptr && message.parameter == 0 && message.word == 0;
    if (menu) {
      // The earliest moment the menu may go: right after it destroyed itself.
      gui::GuiMessageQueue::Instance()->Purge(menu);
      // Purge() comes before the delete, since a queued message that still names the menu would
      // otherwise point at freed memory. Clearing the pointer then keeps a second message from
      // deleting the menu twice.
      delete menu;
      menu = nullptr;
    }
    return 0;
  }

  // Set by the test once the menu is open; while it is null a message is recorded but nothing is
  // deleted.
  ContextMenu* menu = nullptr;
  std::vector<int> received;
  // This and the two flags below start with the failing value, so they pass only if a message
  // really arrived and set them.
  bool menuOnDesktop = true;
  bool onTop = false;
  bool plain = false;
};

struct MessageCase {
  int command;
  int type;  // a menu type that carries the row (or none: handed directly)
  int message;
};

class DispatchMessageTest : public ContextMenuTest, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(DispatchMessageTest, TheScreenBeneathGetsTheMessageByADirectCall) {
  const MessageCase& c = GetParam();
  // Command 42 has a row in the map page's menu only while the strip is shown.
  MapPageStripShown() = 1;
  TopoMapSet topo;  // the route menus offer "Vertical Profile"
  auto* recorder = new RecordingScreen;
  desktop_->Add(recorder, true);
  ContextMenu* menu = OpenMenu(c.type);
  ASSERT_NE(menu, nullptr);
  // Without this check a missing row would go unnoticed, because Choose() falls back to the
  // dispatcher and the message would arrive all the same.
  ASSERT_TRUE(Highlight(menu, c.command)) << "the row of the command";
  // Handed over only now, right before the choice, so that the recorder deletes the menu in answer
  // to the command. From then on the test reads the recorder and no longer the menu.
  recorder->menu = menu;
  Choose(menu, c.command);
  // Nothing has run the queue yet: the message came by a direct call.
  ASSERT_EQ(recorder->received, std::vector<int>{c.message});
  EXPECT_FALSE(recorder->menuOnDesktop);
  EXPECT_TRUE(recorder->onTop);
  EXPECT_TRUE(recorder->plain) << "no target, parameter or payload";
  RunLoop();
  // A second copy sent through the queue would have arrived during RunLoop().
  EXPECT_EQ(recorder->received.size(), 1u) << "and nothing through the queue";
  EXPECT_EQ(Windows(), std::vector<gui::GuiWidget*>{recorder});
}

// The customize commands 36 to 41 share message 16384, as the page that receives it knows which
// one it is; the map page's 42 has its own, 16422. The other commands each have a separate
// message. No command occurs twice, which keeps the case names unique.
INSTANTIATE_TEST_SUITE_P(
    Commands, DispatchMessageTest,
    ::testing::Values(MessageCase{36, 3, 16384}, MessageCase{37, 4, 16384}, MessageCase{38, 5, 16384},
                      MessageCase{39, 6, 16384}, MessageCase{40, 34, 16384}, MessageCase{41, 7, 16384},
                      MessageCase{42, 2, 16422}, MessageCase{13, 18, 16396}, MessageCase{14, 20, 16405},
                      MessageCase{15, 19, 16406}, MessageCase{16, 19, 16397}, MessageCase{17, 20, 16398},
                      MessageCase{18, 19, 16399}, MessageCase{19, 22, 16400}, MessageCase{20, 21, 16401},
                      MessageCase{21, 21, 16402}, MessageCase{22, 18, 16403}, MessageCase{23, 20, 16412},
                      MessageCase{24, 19, 16413}, MessageCase{25, 19, 16414}, MessageCase{27, 23, 16404},
                      MessageCase{28, 23, 16410}, MessageCase{29, 23, 16411}, MessageCase{30, 24, 16409},
                      MessageCase{56, 29, 16394}, MessageCase{57, 30, 16393}),
    [](const auto& info) { return "command_" + std::to_string(info.param.command); });

}  // namespace
}  // namespace ostrel
