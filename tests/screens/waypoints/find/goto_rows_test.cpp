// The GOTO lists on the demonstration town, each row searched nearest and
// by name through the real screens: MENU's "Goto" list (Find By), its rows
// of the base map (cities, highways, airports, waterways, parks), the
// town's map group with its streets, waterways and parks, and each kind of
// point of interest (its "All subcategories"). The first result that the
// search screen shows is the row's own kind of object, nearest to the
// position or first in name order.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "frame/settings/settings_fields.h"
#include "frame/settings/settings_store.h"
#include "platform/gui/windows/gui_list.h"
#include "platform/gui/windows/gui_vertical_list.h"
#include "platform/gui/controls/gui_prompt.h"
#include "screens/waypoints/find/find_by_list_screen.h"
#include "screens/waypoints/find/find_by_name_dialog.h"
#include "screens/waypoints/find/find_source_list_screen.h"
#include "screens/waypoints/find/found_objects_screen.h"
#include "screens/waypoints/find/map_search_screen.h"
#include "screens/waypoints/find/name_result_screen.h"
#include "screens/waypoints/find/nearest_to_chooser.h"
#include "screens/waypoints/search/name_record_list.h"
#include "screens/waypoints/search/poi_name_list.h"
#include "ui/widgets/scrolling_list.h"
#include "tests/screens/waypoints/demo_search_fixture.h"
#include "tests/support/shown_text.h"

namespace ostrel {
namespace {

using demo::DemoPosition;

class GotoRowsTest : public testing::DemoSearchTest {
 protected:
  GotoRowsTest() {
    beneath_ = new TitledScreen("Page", false);
    OpenScreen(beneath_);
  }
  ~GotoRowsTest() override { WriteSetting(setting::FindByMode, int32_t{0}); }

  // The first row of the results on top, as the display shows it: the text
  // of the row's prompt found in its rectangle.
  bool FirstRowShows(const std::string& text) {
    const gui::GuiList* list = nullptr;
    if (auto* s = TopAs<MapSearchScreen>()) list = s->List();
    if (auto* s = TopAs<NameResultScreen>()) list = s->List();
    if (auto* s = TopAs<FoundObjectsScreen>()) list = s->List();
    if (list == nullptr || list->RowCount() == 0) {
      const auto& top = *desktop_->TopWindow();  // typeid of a call's result warns with clang
      ADD_FAILURE() << "no rows on top: " << typeid(top).name();
      return false;
    }
    auto* row = dynamic_cast<gui::GuiPrompt*>(list->Rows()[0]);
    if (row == nullptr) return false;
    desktop_->DrawInvalid();
    return testing::ShowsTextIn(display_.Surface(), row->Rect(), text.c_str(), row->Font());
  }
  // The texts of the rows of the Find By list on top, top to bottom, each
  // found on the display when its row is in view ("?" for one that is not
  // shown); separators are left out.
  std::vector<std::string> ShownRows() {
    std::vector<std::string> texts;
    auto* screen = TopAs<FindByListScreen>();
    if (screen == nullptr) return texts;
    desktop_->DrawInvalid();
    const gui::GuiRect view = screen->List()->ClientRect();
    for (gui::GuiWidget* row : screen->List()->Rows()) {
      const char* text = screen->RowText(row->Id());
      auto* prompt = dynamic_cast<gui::GuiPrompt*>(row);
      if (text == nullptr || text[0] == 0 || prompt == nullptr) continue;
      const gui::GuiRect r = row->Rect();
      const bool inView = r.top >= view.top && r.bottom <= view.bottom;
      texts.push_back(!inView || testing::ShowsTextIn(display_.Surface(), r, text, prompt->Font()) ? text : "?");
    }
    return texts;
  }
  // Closes every window above the page.
  void CloseAll() {
    for (int i = 0; i < 12 && desktop_->TopWindow() != beneath_; ++i) Press(gui::kKeyEsc);
  }

  TitledScreen* beneath_ = nullptr;
};

// The rows come from the set: the town's map group, the user waypoints and
// the rows of the base map's search groups; in the town's group its fixed
// rows and then its named point-of-interest categories in name order.
TEST_F(GotoRowsTest, TheListsShowTheRowsOfTheSet) {
  SetFix(45.0, 16.0, 240, 3, true);
  OpenScreen(new FindSourceListScreen("Goto", kPurposeGoto, &Set()));
  RunLoop();
  EXPECT_EQ(ShownRows(), (std::vector<std::string>{"Korvenik", "User Waypoint", "Cities", "Highways", "Airports",
                                                   "Waterways", "Parks"}));
  ASSERT_TRUE(Choose("Korvenik"));
  EXPECT_EQ(ShownRows(),
            (std::vector<std::string>{"Address", "Streets, Roads", "Waterways", "Parks", "Cash machines", "Fuel",
                                      "Hotels", "Museums", "Pharmacies", "Restaurants", "Stations"}));
  CloseAll();
}

struct RowCase {
  std::vector<std::string> path;  // the rows chosen, from the Goto list on
  DemoPosition at;                // where the user stands
  const char* nearest;            // the first row of the nearest search
  const char* first;              // the first row by name
};

TEST_F(GotoRowsTest, EveryRowFindsItsOwnKindNearestAndByName) {
  const DemoPosition centre{0, 0};
  const std::string town = "Korvenik", all = "All subcategories";
  AddWaypoint("ABBEY", demo::DemoToLonLat({2000, 2000}).latitude, demo::DemoToLonLat({2000, 2000}).longitude);
  AddWaypoint("WELL", demo::DemoToLonLat({100, 100}).latitude, demo::DemoToLonLat({100, 100}).longitude);
  const RowCase cases[] = {
      {{"User Waypoint"}, centre, "WELL", "ABBEY"},
      {{"Cities"}, centre, "Korvenik", "Gradinja"},
      // North of the centre: the regional road that leaves the town north.
      {{"Highways"}, {0, 3000}, "R 705 North", "Korva Motorway"},
      {{"Airports"}, centre, "Korva Airfield", "Korva Airfield"},
      {{"Waterways"}, centre, "Korva River", "Korva River"},
      {{"Parks"}, centre, "Lipnik Park", "Lipnik Park"},
      // The address search lists the streets by name.
      {{town, "Address"}, centre, "Bor St", "Bor St"},
      {{town, "Streets, Roads"}, {450, 320}, "Sunce Ln", "Bor St"},
      {{town, "Waterways"}, centre, "Korva River", "Korva River"},
      {{town, "Parks"}, centre, "Lipnik Park", "Lipnik Park"},
      {{town, "Cash machines", all}, centre, "ATM Town Square", "ATM Dolmir"},
      {{town, "Fuel", all}, centre, "Korva Fuel West", "Dolmir Fuel"},
      {{town, "Hotels", all}, centre, "Hotel Korvenik", "Hotel Korvenik"},
      {{town, "Museums", all}, centre, "Town Museum", "Mill Museum"},
      {{town, "Pharmacies", all}, centre, "Central Pharmacy", "Central Pharmacy"},
      {{town, "Restaurants", all}, centre, "Konoba Stari Mlin", "Bistro Sunce"},
      {{town, "Stations", all}, centre, "Bus Station", "Bus Station"},
  };
  for (const RowCase& c : cases) {
    for (const bool byName : {false, true}) {
      const std::string expected = byName ? c.first : c.nearest;
      SCOPED_TRACE(c.path.back() + (byName ? ", by name: " : ", nearest: ") + expected);
      const demo::DemoLonLat at = demo::DemoToLonLat(c.at);
      SetFix(at.latitude, at.longitude, 240, 3, true);
      WriteSetting(setting::FindByMode, int32_t{byName ? 1 : 0});
      OpenScreen(new FindSourceListScreen("Goto", kPurposeGoto, &Set()));
      RunLoop();
      for (const std::string& row : c.path) ASSERT_TRUE(Choose(row)) << "the row " << row;
      // Nearest: "Position" in the Nearest To choice; by name: the name
      // dialog's first name.
      for (int i = 0; i < 3 && (TopAs<NearestToChooser>() != nullptr || TopAs<FindByNameDialog>() != nullptr); ++i)
        Press(gui::kKeyEnter);
      EXPECT_TRUE(FirstRowShows(expected));
      CloseAll();
      ASSERT_EQ(desktop_->TopWindow(), beneath_);
    }
  }
}

}  // namespace
}  // namespace ostrel
