// The lists beneath the waypoint screens through the real kit: after a
// screen above closes, whichever way it closes (the mark screen stored,
// refused at its fix question, left, or handed on to the route list that
// appended its waypoint; the edit screen saved or left; an object's details
// left), the list shows a row painted highlighted, Down moves the highlight
// to the row below, and ENTER acts on that row.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "frame/language/ui_messages.h"
#include "frame/settings/settings_fields.h"
#include "frame/settings/settings_store.h"
#include "navigation/stores/route_store.h"
#include "screens/waypoints/details/object_details_screen.h"
#include "screens/waypoints/edit/waypoint_edit_screen.h"
#include "screens/waypoints/find/find_by_list_screen.h"
#include "screens/waypoints/find/find_by_name_dialog.h"
#include "screens/waypoints/find/find_source_list_screen.h"
#include "screens/waypoints/find/found_objects_screen.h"
#include "screens/waypoints/find/map_search_screen.h"
#include "screens/waypoints/find/name_result_screen.h"
#include "screens/waypoints/find/nearest_to_chooser.h"
#include "screens/waypoints/routes/route_edit_screen.h"
#include "screens/waypoints/routes/route_leg_list_screen.h"
#include "screens/waypoints/search/name_record_list.h"
#include "screens/waypoints/search/poi_name_list.h"
#include "tests/screens/waypoints/demo_search_fixture.h"
#include "tests/screens/waypoints/waypoint_fixture.h"
#include "tests/support/shown_text.h"
#include "ui/widgets/scrolling_list.h"
#include "ui/dialogs/yes_no_dialog.h"

namespace ostrel {
namespace {

using testing::kDown;
using testing::kEnter;
using testing::kEsc;
using testing::Key;
using testing::kMark;
using testing::Step;
using testing::TapNo;

// One way for the screens above a list to close, from the list on.
struct Closing {
  const char* name;
  bool fix;  // a 3-D fix: the mark screen asks no question
  std::vector<Step> steps;
  bool appends = false;  // the steps append a waypoint to route 1
};

// The mark screen opens on Save; "Route" is right of it, and the route
// list it opens starts on the Backtrack row, two above route 1.
const Closing kMarkSave{"Mark, Save", true, {kMark, kEnter}};
const Closing kMarkRefused{"Mark, No to the fix question", false, {kMark, TapNo()}};
const Closing kMarkLeft{"Mark, ESC", true, {kMark, kEsc}};
const Closing kMarkToRoute{
    "Mark, Route, a stored route", true, {kMark, Key(gui::kKeyRight), kEnter, kDown, kDown, kEnter}, true};

// Seven user waypoints; route 0 through ECHO, FOX and GOLF, route 1 from
// GOLF to ECHO. The first four lie in no route (editing them asks nothing);
// the fix, where the mark screen puts a new waypoint, is apart from all.
class ListReturnTest : public testing::WaypointScreenTest {
 protected:
  ListReturnTest() {
    OpenScreen(page_);
    WriteSetting(setting::SearchScreenFlag, uint8_t(0));
  }
  void Reset(bool fix) {
    while (desktop_->TopWindow() != page_ && desktop_->TopWindow() != nullptr) {
      desktop_->TopWindow()->Destroy();
      RunLoop();
    }
    ResetStores();
    for (const char* name : {"ALPHA", "BRIDGE", "CAMP", "DELTA"}) AddWaypoint(name, 45.0, 10.1);
    const int echo = AddWaypoint("ECHO", 45.1, 10.0);
    const int fox = AddWaypoint("FOX", 45.2, 10.0);
    const int golf = AddWaypoint("GOLF", 45.3, 10.0);
    ASSERT_TRUE(AddRoute(0, {echo, fox, golf}));
    ASSERT_TRUE(AddRoute(1, {golf, echo}));
    if (fix) {
      SetFix(45.0, 10.0, 100, 3, true);
    } else {
      ClearFix();
    }
  }
  // Opens the screen over the page, moves its list `row` rows down and
  // plays the closing: the screen is on top again.
  template <typename T>
  T* OpenAndClose(T* screen, int row, const Closing& closing) {
    OpenScreen(screen);
    RunLoop();
    Play(std::vector<Step>(size_t(row), kDown));
    EXPECT_EQ(HighlightedRow(screen->List()), row) << "before";
    Play(closing.steps);
    EXPECT_EQ(TopAs<T>(), screen) << "back on the list";
    if (closing.appends) {
      EXPECT_EQ(GetRouteRecords()[1].legCount, 2) << "the waypoint was appended";
    }
    return TopAs<T>();
  }

  testing::StoredRecorder* page_ = new testing::StoredRecorder;
};

TEST_F(ListReturnTest, TheUserWaypointListShowsItsRowAndEditsTheOneBelowAfterEveryScreenAboveCloses) {
  struct Case {
    Closing closing;
    int row;  // highlighted after it
  };
  const Step kMenu = Key(gui::kKeyMenu);
  // A stored waypoint may change the list's order: the list is made anew
  // and starts again on its top row.
  const Case cases[] = {
      {kMarkSave, 0},
      {kMarkRefused, 2},
      {kMarkLeft, 2},
      {kMarkToRoute, 2},
      {{"Edit WPT, Save", true, {kMenu, kEnter, kEnter}}, 0},
      {{"Edit WPT, ESC", true, {kMenu, kEnter, kEsc}}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.closing.name);
    Reset(c.closing.fix);
    auto* list = new MapSearchScreen(1, 0, kPurposeBrowse, "User Waypoint", nullptr, 255, 255);
    ASSERT_EQ(OpenAndClose(list, 2, c.closing), list);
    EXPECT_EQ(HighlightedRow(list->List()), c.row);
    Play({kDown});
    EXPECT_EQ(HighlightedRow(list->List()), c.row + 1) << "Down moves the highlight";
    // The menu's "Edit WPT" edits the waypoint of the row below.
    const std::string below = list->RowText(c.row + 1);
    Play({kMenu, kEnter});
    auto* edit = TopAs<WaypointEditScreen>();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(std::string(edit->Record().name), below);
    EXPECT_TRUE(Shows(below.c_str())) << below;
  }
}

TEST_F(ListReturnTest, TheRouteEditorShowsItsPointAndDownReachesTheAppendRow) {
  for (const Closing& closing : {kMarkSave, kMarkRefused, kMarkLeft, kMarkToRoute}) {
    SCOPED_TRACE(closing.name);
    Reset(closing.fix);
    // ECHO, FOX, GOLF, then the append row.
    auto* editor = new RouteEditScreen("View/Edit Route", 0);
    ASSERT_EQ(OpenAndClose(editor, 2, closing), editor);
    EXPECT_EQ(HighlightedRow(editor->List()), 2);
    Play({kDown});
    EXPECT_EQ(HighlightedRow(editor->List()), 3) << "the append row";
    // ENTER there adds a point; on GOLF it would replace it.
    Play({kEnter});
    auto* find = TopAs<FindSourceListScreen>();
    ASSERT_NE(find, nullptr);
    EXPECT_STREQ(find->Caption()->Text(), "Add WPT");
    EXPECT_TRUE(Shows("Add WPT"));
  }
}

TEST_F(ListReturnTest, TheLegListShowsItsPointAndEnterSelectsTheLegToTheOneBelow) {
  for (const Closing& closing : {kMarkSave, kMarkRefused, kMarkLeft, kMarkToRoute}) {
    SCOPED_TRACE(closing.name);
    Reset(closing.fix);
    // ECHO, FOX, GOLF.
    auto* legs = new RouteLegListScreen("Enter to Select", 0);
    ASSERT_EQ(OpenAndClose(legs, 1, closing), legs);
    EXPECT_EQ(HighlightedRow(legs->List()), 1);
    Play({kDown});
    EXPECT_EQ(HighlightedRow(legs->List()), 2);
    // ENTER asks for the leg to the point below: its name shows in the
    // question, which is answered No.
    std::string asked;
    int step = 0;
    RunLoop([&] {
      if (step++ == 0) {
        PushKey(gui::kKeyEnter);
        return true;
      }
      auto* question = TopAs<YesNoWindow>();
      if (question == nullptr) return false;
      desktop_->DrawInvalid();
      for (const char* name : {"ECHO", "FOX", "GOLF"})
        if (testing::ShowsTextIn(display_.Surface(), question->Rect(), name, gui::DefaultTextFont())) asked += name;
      const gui::GuiRect no = question->noButton->Rect();
      PushTap((no.left + no.right) / 2, (no.top + no.bottom) / 2);
      return true;
    });
    EXPECT_EQ(asked, "GOLF");
  }
}

// The result lists of the map database on the demonstration town, reached
// from "Database": the cities nearest the position and by name, and the
// town's restaurants by name.
class MapListReturnTest : public testing::DemoSearchTest {
 protected:
  MapListReturnTest() {
    OpenScreen(page_);
    const demo::DemoLonLat at = demo::DemoToLonLat({0, 0});
    SetFix(at.latitude, at.longitude, 240, 3, true);
  }
  ~MapListReturnTest() override { WriteSetting(setting::FindByMode, int32_t{0}); }

  // "Database", the rows of the path, "Position" in the Nearest To choice
  // or the first name of the name dialog: the result list on top.
  gui::GuiWidget* OpenResults(const std::vector<std::string>& path, bool byName) {
    WriteSetting(setting::FindByMode, int32_t{byName ? 1 : 0});
    OpenScreen(new FindSourceListScreen("Database", kPurposeBrowse, &Set()));
    RunLoop();
    for (const std::string& row : path)
      if (!Choose(row)) return nullptr;
    for (int i = 0; i < 3 && (TopAs<NearestToChooser>() != nullptr || TopAs<FindByNameDialog>() != nullptr); ++i)
      Press(gui::kKeyEnter);
    return desktop_->TopWindow();
  }
  const gui::GuiList* Results(gui::GuiWidget* screen) const {
    if (auto* s = dynamic_cast<MapSearchScreen*>(screen)) return s->List();
    if (auto* s = dynamic_cast<NameResultScreen*>(screen)) return s->List();
    if (auto* s = dynamic_cast<FoundObjectsScreen*>(screen)) return s->List();
    return nullptr;
  }
  // ENTER on the list: the name of the object whose details it opens ("" for
  // none), everything above the list closed again.
  std::string DetailsOnEnter(gui::GuiWidget* screen) {
    Press(gui::kKeyEnter);
    std::string name;
    for (gui::GuiWidget* window : Windows())
      if (auto* details = dynamic_cast<ObjectDetailsScreen*>(window)) name = details->ShortName();
    for (int i = 0; i < 4 && desktop_->TopWindow() != screen; ++i) Press(gui::kKeyEsc);
    return name;
  }
  void CloseAll() {
    for (int i = 0; i < 12 && desktop_->TopWindow() != page_; ++i) Press(gui::kKeyEsc);
  }

  TitledScreen* page_ = new TitledScreen("Page", false);
};

TEST_F(MapListReturnTest, AResultListShowsItsRowAndOpensTheOneBelowAfterEveryScreenAboveCloses) {
  struct Case {
    const char* name;
    std::vector<std::string> path;
    bool byName;
    std::vector<int> keys;  // from the list's second row
  };
  const std::string all = "All subcategories";
  const int esc = gui::kKeyEsc, enter = gui::kKeyEnter, mark = gui::kKeyMark;
  const Case cases[] = {
      {"Cities nearest, Mark, Save", {"Cities"}, false, {mark, enter}},
      {"Cities by name, Mark, Save", {"Cities"}, true, {mark, enter}},
      {"Cities by name, Mark, ESC", {"Cities"}, true, {mark, esc}},
      {"Cities by name, details, ESC", {"Cities"}, true, {enter, esc}},
      {"Restaurants by name, details, ESC", {"Korvenik", "Restaurants", all}, true, {enter, esc}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // What ENTER on the third row opens when nothing else happened.
    gui::GuiWidget* screen = OpenResults(c.path, c.byName);
    ASSERT_NE(Results(screen), nullptr);
    Press(gui::kKeyDown);
    Press(gui::kKeyDown);
    const std::string third = DetailsOnEnter(screen);
    ASSERT_FALSE(third.empty());
    CloseAll();

    screen = OpenResults(c.path, c.byName);
    ASSERT_NE(Results(screen), nullptr);
    Press(gui::kKeyDown);
    for (int key : c.keys) Press(key);
    ASSERT_EQ(desktop_->TopWindow(), screen) << "back on the list";
    EXPECT_EQ(HighlightedRow(Results(screen)), 1);
    Press(gui::kKeyDown);
    EXPECT_EQ(HighlightedRow(Results(screen)), 2) << "Down moves the highlight";
    EXPECT_EQ(DetailsOnEnter(screen), third);
    CloseAll();
  }
}

}  // namespace
}  // namespace ostrel
