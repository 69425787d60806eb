// Search by name on the demonstration town: the name dialog's type-ahead
// traces, the name result list of the streets (initial-letter jumps, the
// dialog again on ESC, the answers by purpose), the point-of-interest name
// list (rows, filters, wrapping, the dense subcategory fill and its
// continuation, the stop question) and the found objects screen.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "frame/settings/settings_fields.h"
#include "frame/settings/settings_store.h"
#include "frame/window/main_window.h"
#include "mapdb/vector/map_collection.h"
#include "navigation/guidance/goto_target.h"
#include "platform/gui/base/gui_constants.h"
#include "platform/gui/base/gui_message_queue.h"
#include "screens/common/screen_messages.h"
#include "screens/waypoints/details/object_details_screen.h"
#include "screens/waypoints/edit/waypoint_edit_screen.h"
#include "mapdb/config/icons/waypoint_icon_set.h"
#include "navigation/stores/waypoint_icon_table.h"
#include "screens/waypoints/find/find_by_list_screen.h"
#include "screens/waypoints/find/find_by_name_dialog.h"
#include "screens/waypoints/find/found_objects_screen.h"
#include "screens/waypoints/find/map_search_screen.h"
#include "screens/waypoints/find/name_result_screen.h"
#include "screens/waypoints/search/name_record_list.h"
#include "screens/waypoints/search/poi_name_list.h"
#include "screens/waypoints/find/select_region_screen.h"
#include "tests/screens/waypoints/demo_search_fixture.h"
#include "tests/screens/waypoints/find/answer_recorder.h"
#include "tests/support/shown_text.h"
#include "ui/base/program_messages.h"

namespace ostrel {
namespace {

using testing::AnswerRecorder;
using demo::DemoPosition;
using testing::Key;
using testing::TapNo;
using testing::TapYes;

constexpr uint8_t kFuel = 1, kMuseums = 3, kLipnik = 1, kNoFilter = 255;

class NameSearchTest : public testing::DemoSearchTest {
 protected:
  NameSearchTest() {
    pois_ = GroupOfLayer(demo::kDemoPois);
    streets_ = GroupOfLayer(demo::kDemoStreets);
    beneath_ = new AnswerRecorder();
    OpenScreen(beneath_);
    SetFix(45.0, 16.0, 240, 3, true);
    AddressListMode() = 0;
    LastPrefixLength() = 1;
  }
  ~NameSearchTest() override {
    AddressListMode() = 0;
    PoiNameList::PollInterrupt = &CheckUserInterrupt;
    WriteSetting(setting::PrimaryDatum, int16_t{0});
  }
  void Type(const std::string& characters) {
    for (char c : characters) {
      PushKey(uint8_t(c), gui::kKeyCharacterMark);
      RunLoop();
    }
  }
  void Press(int key) {
    PushKey(key);
    RunLoop();
  }
  // The text and caret of the dialog on top.
  std::pair<std::string, int> Field() {
    auto* dialog = TopAs<FindByNameDialog>();
    if (dialog == nullptr) return {"(no dialog)", -1};
    return {dialog->EditField()->Text(), dialog->EditField()->Caret()};
  }
  static std::vector<std::string> RowNames(PoiNameList* list) {
    std::vector<std::string> names;
    for (int i = 0; i < list->RowCount(); ++i) names.push_back(list->Row(i)->Name());
    return names;
  }
  NameResultScreen* OpenResults(int group, uint8_t purpose, const char* caption) {
    auto* screen = new NameResultScreen(uint8_t(group), purpose, caption, -1, -1);
    OpenScreen(screen);
    RunLoop();
    return screen;
  }

  int pois_ = -1, streets_ = -1;
  AnswerRecorder* beneath_ = nullptr;
};

TEST_F(NameSearchTest, TypeAheadCompletesTheNameInTheField) {
  OpenScreen(new FindByNameDialog(uint8_t(pois_), "Fuel", 16, nullptr, kFuel, kNoFilter, 0));
  RunLoop();
  struct Step {
    std::string typed;
    std::string text;
    int caret;
  } trace[] = {
      {"", "DOLMIR FUEL", 0},             // the first name of the category
      {"K", "KORVA FUEL NORT", 1},        // cut to 15 characters
      {"O", "KORVA FUEL NORT", 2},
      {"X", "KORVA FUEL NORT", 3},        // no name goes on with KOX: KO again
  };
  for (const Step& s : trace) {
    Type(s.typed);
    EXPECT_EQ(Field(), std::make_pair(s.text, s.caret)) << "after " << s.typed;
  }
  // A first letter that begins no name starts the list again.
  Press(gui::kKeyEsc);
  OpenScreen(new FindByNameDialog(uint8_t(pois_), "Fuel", 16, nullptr, kFuel, kNoFilter, 0));
  RunLoop();
  Type("Q");
  EXPECT_EQ(Field(), std::make_pair(std::string("DOLMIR FUEL"), 1));
  Type("S");  // the caret stands behind the first letter: "DS" begins nothing, D does
  EXPECT_EQ(Field().first, "DOLMIR FUEL");
}

TEST_F(NameSearchTest, TheSubcategoryFilterLimitsTheNames) {
  auto* dialog = new FindByNameDialog(uint8_t(pois_), "Fuel", 16, nullptr, kFuel, 3, 0);
  OpenScreen(dialog);
  RunLoop();
  EXPECT_EQ(Field().first, "SVETLA FUEL") << "the only fuel station of Svetla";
  EXPECT_EQ(dialog->FindFirstNameWithPrefix("K"), 0) << "the Korva stations are in other districts";
  EXPECT_EQ(dialog->FindFirstNameWithPrefix("s"), 1);
  EXPECT_STREQ(dialog->FoundName(), "Svetla Fuel");
}

TEST_F(NameSearchTest, PrefixOnlyShowsTheMatchOnTheSecondLine) {
  auto* dialog = new FindByNameDialog(uint8_t(streets_), "Select Street", 16, nullptr, kNoFilter, kNoFilter, 1);
  OpenScreen(dialog);
  RunLoop();
  ASSERT_NE(dialog->SecondLine(), nullptr);
  struct Step {
    std::string typed;
    std::string field;
    std::string second;
  } trace[] = {
      {"", " ", "BOR ST"},
      {"J", "J ", "JAVOR ST"},
      {"E", "JE ", "JELA ST"},
      // Nothing begins with "JEX": the line offers nothing.
      {"X", "No Objects Found", ""},
  };
  for (const Step& s : trace) {
    Type(s.typed);
    EXPECT_EQ(Field().first, s.field) << "after " << s.typed;
    EXPECT_EQ(std::string(dialog->SecondLine()->Text()), s.second) << "after " << s.typed;
  }
  // The next letter starts the entry again.
  Type("K");
  EXPECT_EQ(Field().first, "K ");
  EXPECT_EQ(std::string(dialog->SecondLine()->Text()), "KAMEN LN");
  EXPECT_TRUE(testing::ShowsText(display_.Surface(), "KAMEN LN", dialog->SecondLine()->Font()));
}

TEST_F(NameSearchTest, TheStreetListJumpsByInitialAndGoesBackToTheDialog) {
  AddressListMode() = 1;
  NameResultScreen* screen = OpenResults(streets_, kPurposeAnswerScreen, "Select Street");
  ASSERT_NE(TopAs<FindByNameDialog>(), nullptr) << "the name dialog first";
  EXPECT_EQ(TopAs<FindByNameDialog>()->PrefixOnly(), 1u) << "streets carry house numbers";
  EXPECT_FALSE(screen->ListShown());
  Type("KES");
  Press(gui::kKeyEnter);
  ASSERT_EQ(TopAs<NameResultScreen>(), screen);
  ASSERT_TRUE(screen->ListShown());
  ASSERT_NE(screen->SelectedRow(), nullptr);
  EXPECT_STREQ(screen->SelectedRow()->Name(), "Kesten St");
  EXPECT_STREQ(screen->AddressLine()->Text(), screen->SelectedRow()->CityLine());
  EXPECT_NE(std::string(screen->AddressLine()->Text()), "");
  EXPECT_NE(std::string(screen->Panel().DistanceText()), "-.- -") << "bearing and distance of the row";
  EXPECT_TRUE(testing::ShowsText(display_.Surface(), "Kesten St", screen->SelectedRow()->Font()));

  Press(gui::kKeyZoomIn);
  EXPECT_STREQ(screen->SelectedRow()->Name(), "Lipa St") << "the next initial";
  Press(gui::kKeyZoomOut);
  EXPECT_EQ(screen->SelectedRow()->Name()[0], 'K') << "back to K";
  const std::string before = screen->SelectedRow()->Name();
  Press(gui::kKeyDown);
  EXPECT_NE(screen->SelectedRow(), nullptr);

  // ESC: the dialog again, with the selected name.
  const std::string selected = screen->SelectedRow()->Name();
  Press(gui::kKeyEsc);
  ASSERT_NE(TopAs<FindByNameDialog>(), nullptr);
  EXPECT_EQ(Field().first, " ") << "prefix-only: the field holds the typed letters";
  Press(gui::kKeyEsc);
  EXPECT_EQ(TopAs<AnswerRecorder>(), beneath_) << "ESC in the dialog closes the list";
  EXPECT_TRUE(beneath_->answers.empty());
}

TEST_F(NameSearchTest, EnterAnswersByPurpose) {
  // Purpose 9: the screen itself goes back with its group.
  NameResultScreen* screen = OpenResults(streets_, kPurposeAnswerScreen, "Select Street");
  Type("JAV");
  Press(gui::kKeyEnter);
  ASSERT_EQ(TopAs<NameResultScreen>(), screen);
  Press(gui::kKeyEnter);
  ASSERT_EQ(beneath_->answers.size(), 1u);
  EXPECT_EQ(beneath_->answers[0].type, kMsgSearchScreenAnswer);
  EXPECT_EQ(beneath_->answers[0].parameter, streets_);
  EXPECT_EQ(beneath_->answers[0].source, screen);
  EXPECT_EQ(TopAs<AnswerRecorder>(), beneath_);

  // Purpose 0 in NAD27 terms: a new waypoint where the street lies (WGS 84).
  WriteSetting(setting::PrimaryDatum, int16_t{1});
  beneath_->answers.clear();
  OpenResults(streets_, kPurposeRoutePoint, "Streets");
  Type("JAV");
  Press(gui::kKeyEnter);
  Press(gui::kKeyEnter);
  ASSERT_EQ(beneath_->answers.size(), 1u);
  EXPECT_EQ(beneath_->answers[0].type, kMsgWaypointChosen);
  EXPECT_EQ(beneath_->answers[0].parameter, streets_);
  const WaypointRecord stored = Stored(beneath_->answers[0].word);
  EXPECT_EQ(std::string(stored.name, 8), "Javor St");
  // The first Javor St segment runs north along x = -900 from y = -1500.
  double south = 0, west = 0, north = 0, east = 0;
  Radians(DemoPosition{-900, -1500}, south, west);
  Radians(DemoPosition{-900, -1200}, north, east);
  EXPECT_NEAR(stored.longitude, west, 1e-7) << "stored without the datum shift (about 1.5e-5 here)";
  EXPECT_GE(stored.latitude, south - 1e-7);
  EXPECT_LE(stored.latitude, north + 1e-7);

  // Purpose 12: temporary waypoint 1001.
  beneath_->answers.clear();
  OpenResults(streets_, kPurposeNearestReference, "Streets");
  Type("KES");
  Press(gui::kKeyEnter);
  Press(gui::kKeyEnter);
  ASSERT_EQ(beneath_->answers.size(), 1u);
  EXPECT_EQ(beneath_->answers[0].word, kAnsweredMapObjectWaypoint);
  EXPECT_EQ(beneath_->answers[0].parameter, 0);
  EXPECT_EQ(std::string(Stored(kAnsweredMapObjectWaypoint).name, 6), "Kesten");
}

TEST_F(NameSearchTest, BrowsingAStreetShowsItsDetailsAndKeepsTheListsPlace) {
  NameResultScreen* screen = OpenResults(streets_, kPurposeBrowse, "Streets");
  Type("VRB");
  Press(gui::kKeyEnter);
  Press(gui::kKeyDown);
  const std::string selected = screen->SelectedRow()->Name();
  const uint32_t address = screen->SelectedRow()->Reference().address;
  Press(gui::kKeyEnter);
  ASSERT_NE(TopAs<ObjectDetailsScreen>(), nullptr);
  EXPECT_TRUE(Shows("Vrba St"));
  Press(gui::kKeyEsc);
  ASSERT_EQ(TopAs<NameResultScreen>(), screen);
  EXPECT_EQ(screen->SelectedRow()->Reference().address, address);
  Press(gui::kKeyDown);
  EXPECT_NE(screen->SelectedRow()->Reference().address, address) << "the list moves on from its own record";
}

TEST_F(NameSearchTest, GotoFromTheResultsStartsAtTheRow) {
  OpenResults(streets_, kPurposeGoto, "Streets");
  Type("LIP");
  Press(gui::kKeyEnter);
  Press(gui::kKeyEnter);
  EXPECT_EQ(GetDestinationWaypoint(), kSearchResultWaypoint) << "the Goto runs to the street";
  EXPECT_EQ(std::string(Stored(kSearchResultWaypoint).name, 7), "Lipa St");
  // The started Goto takes the user back to the pages: every screen closed.
  for (gui::GuiWidget* window : Windows()) EXPECT_EQ(dynamic_cast<NameResultScreen*>(window), nullptr);
}

TEST_F(NameSearchTest, ThePoiNameListRowsFiltersAndWrap) {
  struct Case {
    const char* filter;
    int direction;
    std::vector<std::string> rows;
  } cases[] = {
      {" ", 0, {"Dolmir Fuel", "Korva Fuel North", "Korva Fuel West", "Svetla Fuel"}},
      // A letter without names: the list starts at the next letter that has
      // some (forward), or the previous one (backward); the rows wrap round.
      {"B", 0, {"Dolmir Fuel", "Korva Fuel North", "Korva Fuel West", "Svetla Fuel"}},
      {"E", 0, {"Korva Fuel North", "Korva Fuel West", "Svetla Fuel", "Dolmir Fuel"}},
      {"E", 1, {"Dolmir Fuel", "Korva Fuel North", "Korva Fuel West", "Svetla Fuel"}},
      {"korva fuel w", 0, {"Korva Fuel West", "Svetla Fuel", "Dolmir Fuel", "Korva Fuel North"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    PoiNameList list(gui::GuiRect(0, 20, 239, 263), c.filter, 1, 0, uint8_t(pois_), kFuel, kNoFilter, c.direction);
    EXPECT_EQ(RowNames(&list), c.rows);
    EXPECT_FALSE(list.Paging());
    EXPECT_EQ(list.Style() & gui::kStyleWrapAround, gui::kStyleWrapAround) << "fewer than 10 rows wrap";
    EXPECT_EQ(list.VerticalBar(), nullptr) << "no scroll bar";
  }
}

TEST_F(NameSearchTest, TheFoundObjectsScreenListsAndWrapsAndStores) {
  auto* screen = new FoundObjectsScreen(uint8_t(pois_), kPurposeRoutePoint, "Fuel", kFuel, kNoFilter, 0);
  OpenScreen(screen);
  RunLoop();
  ASSERT_NE(TopAs<FindByNameDialog>(), nullptr);
  Type("S");
  Press(gui::kKeyEnter);
  ASSERT_EQ(TopAs<FoundObjectsScreen>(), screen);
  ASSERT_NE(screen->List(), nullptr);
  EXPECT_EQ(RowNames(screen->List()).front(), "Svetla Fuel");
  EXPECT_TRUE(testing::ShowsText(display_.Surface(), "Svetla Fuel", screen->List()->SelectedRow()->Font()));
  // Down from the last row: the first again.
  for (int i = 0; i < 3; ++i) Press(gui::kKeyDown);
  EXPECT_STREQ(screen->List()->SelectedRow()->Name(), "Korva Fuel West");
  Press(gui::kKeyDown);
  EXPECT_STREQ(screen->List()->SelectedRow()->Name(), "Svetla Fuel");
  // Key 3 on S steps back to R: no name there, so Korva... from K on
  // backward.
  Press(gui::kKeyZoomOut);
  EXPECT_EQ(screen->List()->SelectedRow()->Name()[0], 'K');
  // ENTER stores the selected station (purpose 0) and answers it.
  const std::string chosen = screen->List()->SelectedRow()->Name();
  Press(gui::kKeyEnter);
  ASSERT_EQ(beneath_->answers.size(), 1u);
  EXPECT_EQ(beneath_->answers[0].parameter, pois_);
  const WaypointRecord stored = Stored(beneath_->answers[0].word);
  EXPECT_EQ(std::string(stored.name, 8), chosen.substr(0, 8));
  const demo::DemoPoi* poi = nullptr;
  for (const auto& p : Town().pois)
    if (p.name == chosen) poi = &p;
  ASSERT_NE(poi, nullptr);
  double latitude = 0, longitude = 0;
  Radians(poi->at, latitude, longitude);
  EXPECT_NEAR(stored.latitude, latitude, 2e-7);
  EXPECT_NEAR(stored.longitude, longitude, 2e-7);
}

// A point of interest stored as a waypoint takes the waypoint icon of its
// category's map symbol (the map's icon numbers 0..41 are the waypoint
// icons of the same symbols; a symbol beyond them has none): from the list
// by name and from the nearest list, and the edit form of the stored
// waypoint shows that icon.
TEST_F(NameSearchTest, StoredPointsOfInterestTakeTheIconOfTheirCategory) {
  struct Case {
    uint8_t category;  // the kind, from 0
    const char* kind;
    int icon;          // the waypoint icon
    const char* name;  // its name
  };
  const Case cases[] = {
      {0, "Restaurants", 28, "Restaurant"}, {1, "Fuel", 14, "Fuel"},    {2, "Hotels", 17, "Hotel"},
      {3, "Museums", 24, "Museum"},         {4, "Pharmacies", 11, "First Aid"}, {5, "Cash machines", 6, "ATM"},
      {6, "Stations", 0, "Default"},  // a train station has no waypoint icon
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    for (const bool nearest : {false, true}) {
      SCOPED_TRACE(nearest ? "nearest" : "by name");
      beneath_->answers.clear();
      if (nearest) {
        OpenScreen(new MapSearchScreen(0, uint8_t(pois_), kPurposeRoutePoint, c.kind, nullptr, c.category, kNoFilter));
        RunLoop();
        Press(gui::kKeyEnter);  // near the present position
      } else {
        OpenScreen(new FoundObjectsScreen(uint8_t(pois_), kPurposeRoutePoint, c.kind, c.category, kNoFilter, 1));
        RunLoop();
      }
      Press(gui::kKeyEnter);  // the first row, stored and answered
      ASSERT_EQ(beneath_->answers.size(), 1u);
      const int slot = beneath_->answers[0].word;
      EXPECT_EQ(Stored(slot).icon, c.icon);
      auto* form = new WaypointEditScreen(0, slot, 0, "Edit WPT", true);
      OpenScreen(form);
      RunLoop();
      EXPECT_EQ(form->Panel()->Icon()->Bitmap(), GetWaypointIconBitmap(c.icon)) << "the form shows " << c.name;
      EXPECT_STREQ(GetWaypointIconName(Stored(slot).icon), c.name);
      Press(gui::kKeyEsc);
      ASSERT_EQ(desktop_->TopWindow(), beneath_);
      WaypointStore::Delete(slot);
    }
  }
}

TEST_F(NameSearchTest, EscInAListOpenedAtOnceClosesTheScreen) {
  auto* screen = new FoundObjectsScreen(uint8_t(pois_), kPurposeBrowse, "Fuel", kFuel, kNoFilter, 1);
  OpenScreen(screen);
  RunLoop();
  EXPECT_EQ(TopAs<FoundObjectsScreen>(), screen) << "no dialog";
  EXPECT_EQ(screen->Found(), 4);
  // Browsing: ENTER shows the details of the station.
  Press(gui::kKeyEnter);
  ASSERT_NE(TopAs<ObjectDetailsScreen>(), nullptr);
  EXPECT_TRUE(Shows("Dolmir Fuel"));
  Press(gui::kKeyEsc);
  ASSERT_EQ(TopAs<FoundObjectsScreen>(), screen);
  Press(gui::kKeyEsc);
  EXPECT_EQ(TopAs<AnswerRecorder>(), beneath_);
}

TEST_F(NameSearchTest, ADenseSubcategoryFillsItsFirstRowThenTheRest) {
  // Two of the four museums are in Lipnik.
  auto* screen = new FoundObjectsScreen(uint8_t(pois_), kPurposeBrowse, "Museums", kMuseums, kLipnik, 1);
  ASSERT_NE(screen->List(), nullptr);
  EXPECT_TRUE(screen->List()->Dense());
  EXPECT_EQ(screen->List()->SubcategoryCount(), 2u);
  EXPECT_EQ(screen->List()->RowCount(), 1) << "the first row at once";
  OpenScreen(screen);
  RunLoop();
  EXPECT_EQ(RowNames(screen->List()), (std::vector<std::string>{"Mill Museum", "Railway Museum"}));

  // A new filter while the continuation is queued: the old list is gone
  // and its continuation with it; the new list continues on its own.
  screen->ShowNames(" ", 0);
  screen->ShowNames("R", 0);
  EXPECT_EQ(screen->List()->RowCount(), 1);
  RunLoop();
  EXPECT_EQ(RowNames(screen->List()), (std::vector<std::string>{"Railway Museum", "Mill Museum"}));
}

TEST_F(NameSearchTest, AKeyDuringAFillAsksWhetherToStop) {
  static int polls = 0;
  polls = 0;
  PoiNameList::PollInterrupt = [] { return ++polls == 1; };
  // Yes: the rows read so far stay, nothing continues.
  Script({TapYes()});
  PoiNameList kept(gui::GuiRect(0, 20, 239, 263), " ", 1, 0, uint8_t(pois_), kMuseums, kLipnik, 0);
  EXPECT_EQ(polls, 1);
  EXPECT_EQ(RowNames(&kept), (std::vector<std::string>{"Mill Museum"}));
  RunLoop();
  EXPECT_EQ(kept.RowCount(), 1) << "no continuation after a stop";
  // No: the fill goes on.
  polls = 0;
  Script({TapNo()});
  auto* screen = new FoundObjectsScreen(uint8_t(pois_), kPurposeBrowse, "Museums", kMuseums, kLipnik, 1);
  OpenScreen(screen);
  RunLoop();
  EXPECT_EQ(RowNames(screen->List()), (std::vector<std::string>{"Mill Museum", "Railway Museum"}));
}

}  // namespace
}  // namespace ostrel
