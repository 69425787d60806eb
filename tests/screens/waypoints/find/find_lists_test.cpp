// The Find By lists, the bearing and distance strip, the Nearest To
// chooser and the map search screen over the user waypoints: rows as the
// map set and the fix make them, the modes, the answers unwinding the
// lists, the recent references and the waypoint commands.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "frame/language/ui_language.h"
#include "frame/language/ui_messages.h"
#include "frame/settings/settings_fields.h"
#include "frame/settings/settings_store.h"
#include "mapdb/config/mapset/map_group.h"
#include "mapdb/config/mapset/name_table.h"
#include "mapdb/search/attribute_database.h"
#include "mapview/screen/map_cursor.h"
#include "mapview/view/map_set.h"
#include "navigation/guidance/goto_target.h"
#include "navigation/stores/waypoint_name_index.h"
#include "platform/gui/base/gui_constants.h"
#include "platform/gui/core/gui_scroll_bar.h"
#include "platform/gui/controls/gui_text_item.h"
#include "platform/gui/windows/gui_vertical_list.h"
#include "platform/gui/core/text_fit_check.h"
#include "screens/common/screen_messages.h"
#include "screens/waypoints/details/bearing_distance_box.h"
#include "screens/waypoints/find/find_by_name_dialog.h"
#include "screens/waypoints/find/found_objects_screen.h"
#include "screens/waypoints/find/group_category_screen.h"
#include "screens/waypoints/find/map_search_screen.h"
#include "screens/waypoints/find/name_result_screen.h"
#include "screens/waypoints/find/nearest_to_chooser.h"
#include "screens/waypoints/find/find_source_list_screen.h"
#include "screens/waypoints/find/select_region_screen.h"
#include "tests/screens/waypoints/find/answer_recorder.h"
#include "tests/screens/waypoints/waypoint_fixture.h"
#include "tests/support/maths_constants.h"
#include "tests/support/tool_filter.h"
#include "ui/widgets/scrolling_list.h"

namespace ostrel {
namespace {

using testing::AnswerRecorder;
using testing::Key;
using testing::TapNo;
using testing::TapYes;

// The rows of a list as "id text", top to bottom (separators as "-").
std::vector<std::string> RowsOf(gui::GuiVerticalList* list) {
  std::vector<std::string> rows;
  for (gui::GuiWidget* row : list->Rows()) {
    // A row that is not a text item has no text to show and counts as a separator.
    auto* item = dynamic_cast<gui::GuiTextItem*>(row);
    rows.push_back(item != nullptr ? std::to_string(item->Id()) + " " + item->Text() : "-");
  }
  return rows;
}

// The screens get a pointer to set_, which each test fills with just the groups, tables and
// categories it needs. Open() puts a recorder beneath the screen under test, so that answers sent
// down and the closing of the screen can both be seen there.
class FindListsTest : public testing::WaypointScreenTest {
 protected:
  // Marks the map set as open; with 0 the source list offers nothing but user waypoints.
  FindListsTest() { set_.OpenStatus = 1; }
  ~FindListsTest() override {
    // set_ goes away with the fixture, so the global pointer to it must not stay behind. The
    // cursor mode and the Find By setting outlive a test too and are put back for the next one.
    if (CurrentMapSet() == &set_) SetCurrentMapSet(nullptr);
    SetMapCursorMode(false);
    WriteSetting(setting::FindByMode, 0);
  }
  // Map groups with the given names; base map categories first..last.
  void Groups(const std::vector<std::string>& names, uint16_t baseCategories) {
    // The names must not be empty, since group 0 is written to below in any case. Group 0 is the
    // base map and the only one given a name table range; a test that needs a range for another
    // group sets it itself.
    set_.Groups.reset(new MapGroup[names.size()]);
    set_.GroupCount = uint16_t(names.size());
    for (size_t g = 0; g < names.size(); ++g) std::snprintf(set_.Groups[g].Name, kMapNameSize, "%s", names[g].c_str());
    set_.Groups[0].FirstNameTable = 0;
    set_.Groups[0].LastNameTable = baseCategories;
  }
  void NameTables(const std::vector<std::string>& names) {
    set_.NameTables.reset(new NameTable[names.size()]);
    set_.NameTableCount = uint16_t(names.size());
    for (size_t k = 0; k < names.size(); ++k) {
      set_.NameTables[k].Name = names[k];
      // Each name refers to the table at its own position, so an index into the names is also the
      // table index.
      set_.NameTables[k].TableIndex = uint16_t(k);
    }
  }
  template <typename T>
  T* Open(T* screen) {
    // Each call adds a new recorder, and beneath_ follows the latest. The loop runs before
    // returning, so a chooser or dialog that the screen opens by itself may already lie on top of
    // it. A screen that closes itself while opening leaves a pointer that must not be used.
    beneath_ = new AnswerRecorder();
    OpenScreen(beneath_);
    OpenScreen(screen);
    RunLoop();
    return screen;
  }

  MapSet set_;
  AnswerRecorder* beneath_ = nullptr;
};

TEST_F(FindListsTest, DefaultPointOfInterestRowsFollowTheBaseMapsCategoryCount) {
  struct Case {
    uint16_t categories;
    std::vector<uint16_t> extra;
  };
  // Extra rows come in steps: none at 16 categories, 8 to 10 from 17, 11 and 12 from 20, and 13 at
  // 21. The 19 case shows that nothing is added in between.
  const std::vector<Case> cases = {{16, {}}, {17, {8, 9, 10}}, {19, {8, 9, 10}}, {20, {8, 9, 10, 11, 12}},
                                   {21, {8, 9, 10, 11, 12, 13}}};
  for (const Case& c : cases) {
    Groups({"BASE"}, c.categories);
    FindSourceListScreen screen("Goto", kPurposeBrowse, &set_);
    std::vector<uint16_t> ids;
    for (gui::GuiWidget* row : screen.List()->Rows()) ids.push_back(row->Id());
    // User waypoints come first, then the extras, then a fixed block. For 17 categories that is
    // the user waypoint row, 8, 9, 10, 5, 4, 6, 3, 7.
    std::vector<uint16_t> expected = {kUserWaypointRow};
    expected.insert(expected.end(), c.extra.begin(), c.extra.end());
    expected.insert(expected.end(), {5, 4, 6, 3, 7});
    EXPECT_EQ(ids, expected) << c.categories << " categories";
  }
  Groups({"BASE"}, 21);
  FindSourceListScreen screen("Goto", kPurposeBrowse, &set_);
  EXPECT_STREQ(screen.RowText(11), "Fixed Navaid");
  EXPECT_STREQ(screen.RowText(5), "Cities");
}

TEST_F(FindListsTest, GroupRowsLastFirstAndTheMapsCategoryTable) {
  Groups({"BASE", "NORTH", "SOUTH"}, 5);
  // The "x" entries only fill places, so that the two real names stand at indexes 3 and 5.
  NameTables({"x", "x", "x", "Gas_Stations", "x", "Food_and_Drink"});
  set_.SearchGroups = std::make_unique<SearchGroupList>();
  set_.SearchGroups->Count = 2;
  set_.SearchGroups->Groups = {5, 3};
  FindSourceListScreen screen("Goto", kPurposeBrowse, &set_);
  // A group row's id is 41 plus the group index, so SOUTH, index 2, is 43; the base map at index 0
  // gets no row. A category row's id is its table index plus 1, in the order of SearchGroups: 5
  // gives row 6, 3 gives row 4. Underscores are shown as blanks.
  EXPECT_EQ(RowsOf(screen.List()), (std::vector<std::string>{"43 SOUTH", "42 NORTH", "-", "1 User Waypoint",
                                                             "6 Food and Drink", "4 Gas Stations"}));
  EXPECT_EQ(screen.SelectedRow(), 43);
  // One map group: no group rows, no separator; an empty table adds none.
  set_.GroupCount = 1;
  // The two entries stay in Groups; the count alone decides how many are used.
  set_.SearchGroups->Count = 0;
  FindSourceListScreen single("Goto", kPurposeBrowse, &set_);
  EXPECT_EQ(RowsOf(single.List()), (std::vector<std::string>{"1 User Waypoint"}));
  // No map set open: "User Waypoint" alone.
  set_.OpenStatus = 0;
  FindSourceListScreen closed("Goto", kPurposeBrowse, &set_);
  EXPECT_EQ(RowsOf(closed.List()), (std::vector<std::string>{"1 User Waypoint"}));
}

TEST_F(FindListsTest, ANonEnglishInterfaceShowsItsTextForAnEnglishCategoryName) {
  // All entries but one are null, so "Car_Rental" finds no text of its own and falls back to the
  // English name with a blank for the underscore.
  std::vector<const char*> texts(kUiMessageCount, nullptr);
  texts[515] = "Aeroports";
  FillUiMessages(texts);
  SetCurrentLanguage(1);
  EXPECT_EQ(FindSourceListScreen::ShownCategoryName("Airports"), "Aeroports");
  EXPECT_EQ(FindSourceListScreen::ShownCategoryName("Car_Rental"), "Car Rental");
  SetCurrentLanguage(kLanguageEnglish);
  EXPECT_EQ(FindSourceListScreen::ShownCategoryName("Airports"), "Airports");
  // Empties the message table again, so the text set here does not reach later tests.
  FillUiMessages({});
  // Two digits and an underscore in front of a group name are a sorting prefix and are dropped. A
  // single digit is not taken as one, so "5_Gas" keeps it.
  EXPECT_EQ(GroupCategoryScreen::ShownGroupName("05_Gas_Stations"), "Gas Stations");
  EXPECT_EQ(GroupCategoryScreen::ShownGroupName("5_Gas"), "5 Gas");
}

TEST_F(FindListsTest, TheFindByLineFollowsTheFix) {
  ClearFix();
  WriteSetting(setting::FindByMode, 0);
  // Without a fix there is nothing to be nearest to: the screen opens as alphabetical and the
  // setting agrees with it.
  auto* screen = Open(new FindSourceListScreen("Goto", kPurposeBrowse, &set_));
  EXPECT_EQ(screen->ShownMode(), kFindAlphabetical);
  EXPECT_EQ(ReadSetting(setting::FindByMode), kFindAlphabetical);
  PushKey(gui::kKeyLeft);
  RunLoop();
  EXPECT_EQ(screen->ShownMode(), kFindAlphabetical) << "no change without a fix";
  // The fix arrives while the screen is open, and the next key already takes it into account.
  SetFix(45, 10, 100, 3, true);
  PushKey(gui::kKeyRight);
  RunLoop();
  EXPECT_EQ(screen->ShownMode(), kFindNearest);
  EXPECT_EQ(ReadSetting(setting::FindByMode), kFindNearest);
  // The Nearest To reference has no line.
  FindSourceListScreen reference("Nearest To", kPurposeNearestReference, &set_);
  // -1 stands for no Find By line. The fix is still there, so it is the purpose that leaves the
  // line out.
  EXPECT_EQ(reference.ShownMode(), -1);
}

TEST_F(FindListsTest, AChosenWaypointUnwindsTheListsWithTheSelectedRow) {
  Groups({"BASE", "NORTH"}, 5);
  // The first table lies above the last, which makes an empty range. NORTH therefore has no
  // categories of its own, and its screen lists only the four fixed rows.
  set_.Groups[1].FirstNameTable = 6;
  set_.Groups[1].LastNameTable = 5;  // no name tables
  auto* source = Open(new FindSourceListScreen("Goto", kPurposeNearestReference, &set_));
  // NORTH is group 1, so its row is 41 + 1, at the top of the list.
  EXPECT_EQ(source->SelectedRow(), 42);
  PushKey(gui::kKeyEnter);
  RunLoop();
  auto* categories = TopAs<GroupCategoryScreen>();
  ASSERT_NE(categories, nullptr);
  EXPECT_EQ(RowsOf(categories->List()),
            (std::vector<std::string>{"11 Address", "7 Streets, Roads", "9 Waterways", "10 Parks"}));
  // Delivered to the category screen as if a search above it had answered. Both lists close in
  // turn and the recorder gets the answer: the word 17 comes through unchanged, while the
  // parameter carries the source list's row.
  gui::GuiMessage answer(kMsgWaypointChosen, 0);
  answer.word = 17;
  DeliverToTopWindow(answer);
  RunLoop();
  EXPECT_EQ(TopAs<AnswerRecorder>(), beneath_);
  ASSERT_EQ(beneath_->Chosen().size(), 1u);
  EXPECT_EQ(beneath_->Chosen()[0], (std::pair<int, int>{41, 17})) << "the source row 42 - 1";
}

TEST_F(FindListsTest, ASubcategoryTableWithoutChoicesOpensTheSearchAtOnce) {
  NameTables({"POI"});
  auto tables = std::make_unique<AttributeTable[]>(1);
  // The search keeps a pointer to its table. Moving the unique_ptr into the database below leaves
  // the array where it is, so this pointer stays valid.
  tables[0].Search = std::make_unique<RecordSearch>(&tables[0]);
  tables[0].Search->Loaded = 1;
  tables[0].Search->Ranges.resize(1);
  // One range with a single category leaves nothing to choose between, which is what
  // NoSubcategories() reports.
  tables[0].Search->Ranges[0].categories.resize(1);
  set_.AttributeDb = new AttributeDatabase(std::move(tables), 1);
  Groups({"BASE"}, 1);
  auto* sub = new SubcategoryScreen("Fuel", kPurposeBrowse, 0, 0, &set_);
  EXPECT_TRUE(sub->NoSubcategories());
  // With a fix present, the alphabetical search can come only from the setting and not from a
  // missing position.
  WriteSetting(setting::FindByMode, kFindAlphabetical);
  SetFix(45, 10, 100, 3, true);
  Open(sub);
  // The found objects screen asks for a name first: its dialog is on top.
  ASSERT_NE(TopAs<FindByNameDialog>(), nullptr);
  ASSERT_GE(Windows().size(), 2u);
  // Windows() runs from the top down: the name dialog is at 0 and the found objects screen beneath
  // it at 1.
  auto* found = dynamic_cast<FoundObjectsScreen*>(Windows()[1]);
  ASSERT_NE(found, nullptr) << "alphabetical: the found objects";
  EXPECT_EQ(found->Category(), 0);
  // 255 is passed on when no subcategory was chosen.
  EXPECT_EQ(found->Subcategory(), 255);
  // The pointer sub may no longer be valid here, so the windows are searched by type instead.
  for (gui::GuiWidget* window : Windows())
    EXPECT_EQ(dynamic_cast<SubcategoryScreen*>(window), nullptr) << "the subcategory screen closed";
}

TEST_F(FindListsTest, BearingAndDistanceAgreeWithGeodSolve) {
  gui::GuiWidget parent(gui::GuiRect(0, 0, 239, 319));
  BearingDistanceBox box;
  box.Init(gui::GuiRect(0, 260, 239, 319), gui::kFrameThin, &parent, nullptr);
  EXPECT_STREQ(box.BearingText(), " - - - ");
  EXPECT_STREQ(box.DistanceText(), "-.- -");
  ClearFix();
  box.Update(false, 45.1 * testing::kDeg, 10.0 * testing::kDeg, false);
  EXPECT_STREQ(box.DistanceText(), "-.- -") << "no origin";
  SetFix(45, 10, 100, 3, true);
  // 1e-7 degrees of longitude is less than a centimetre here: the distance shows as zero, and a
  // point that close has no bearing.
  box.Update(false, 45.0 * testing::kDeg, 10.0000001 * testing::kDeg, false);
  EXPECT_STREQ(box.BearingText(), " - - - ");
  EXPECT_STREQ(box.DistanceText(), "0.00");
  WriteSetting(setting::DistanceUnits, 2);  // kilometres
  WriteSetting(setting::NorthReference, 0);  // true north
  // The inverse problem prints the azimuth at the start, the azimuth at the end and the distance
  // in metres, in the order read below.
  const std::vector<std::string> out =
      testing::RunFilter("GeodSolve -i " + testing::EarthSphereForGeodSolve(), {"45 10 45.3 10.4"});
  ASSERT_EQ(out.size(), 1u);
  double azimuth = 0, back = 0, metres = 0;
  ASSERT_EQ(std::sscanf(out[0].c_str(), "%lf %lf %lf", &azimuth, &back, &metres), 3);
  box.Update(false, 45.3 * testing::kDeg, 10.4 * testing::kDeg, false);
  // The box shows whole degrees. The target lies north-east, at about 43 degrees, so GeodSolve's
  // azimuth is positive and needs no turn added before the comparison.
  EXPECT_EQ(std::atoi(box.BearingText()), int(std::lround(azimuth)));
  EXPECT_NEAR(std::atof(box.DistanceText()), metres / 1000, 0.1);
  // A bare distance has no direction, so a label takes the place of the bearing.
  box.ShowDistance(1500);
  EXPECT_STREQ(box.BearingText(), "Dist");
}

class MapSearchScreenTest : public FindListsTest {
 protected:
  MapSearchScreenTest() {
    SetCurrentMapSet(&set_);
    Groups({"BASE"}, 5);
    // With the flag at 0 a new search screen leaves the recent references alone; the test that
    // wants them cleared sets it to 1. The list itself outlives a test, so it is emptied here.
    WriteSetting(setting::SearchScreenFlag, uint8_t(0));
    ClearRecentReferences();
  }
  std::vector<std::string> ListedNames(MapSearchScreen* screen) {
    std::vector<std::string> names;
    for (int k = 0; k < screen->Found(); ++k) names.push_back(screen->RowText(k));
    return names;
  }
};

TEST_F(MapSearchScreenTest, WaypointsByNameIncludeThoseStoredFromCoordinates) {
  AddWaypoint("CAMP", 45.1, 10.0);
  AddWaypoint("ALPHA", 45.2, 10.0, kWaypointEntered);
  AddWaypoint("BRIDGE", 45.05, 10.0);
  // The first argument picks the search: 1 lists by name, 0 by distance and asks for the reference
  // first.
  auto* screen = Open(new MapSearchScreen(1, 0, kPurposeNearestReference, "User Waypoint", nullptr, 255, 255));
  EXPECT_EQ(ListedNames(screen), (std::vector<std::string>{"ALPHA", "BRIDGE", "CAMP"}));
  EXPECT_EQ(TopAs<MapSearchScreen>(), screen) << "no chooser for a search by name";
  PushKey(gui::kKeyDown);
  RunLoop();
  EXPECT_EQ(screen->Selected(), 1);
  PushKey(gui::kKeyEnter);
  RunLoop();
  ASSERT_EQ(beneath_->Chosen().size(), 1u);
  // The answer carries the waypoint's slot in the store, not its row. Row 1 is BRIDGE, the second
  // name in the index, although it was stored last.
  EXPECT_EQ(beneath_->Chosen()[0].second, WaypointNameIndex::SlotAt(1));
  EXPECT_EQ(TopAs<AnswerRecorder>(), beneath_);
}

// A list longer than the screen shows its scroll bar, and no row is left
// out of view unseen; a short one has no bar.
TEST_F(MapSearchScreenTest, AListLongerThanTheScreenShowsItsScrollBar) {
  for (int k = 0; k < 3; ++k) AddWaypoint(("W" + std::to_string(k)).c_str(), 45.1 + 0.01 * k, 10.0);
  auto* shortList = Open(new MapSearchScreen(1, 0, kPurposeNearestReference, "User Waypoint", nullptr, 255, 255));
  ASSERT_NE(shortList->List(), nullptr);
  EXPECT_EQ(shortList->List()->VerticalBar(), nullptr);
  // Closed before more waypoints are added, so the long list is built by a new screen.
  shortList->Destroy();
  RunLoop();
  for (int k = 3; k < 30; ++k) AddWaypoint(("W" + std::to_string(k)).c_str(), 45.1 + 0.01 * k, 10.0);
  // Collects the texts that were cut for lack of room while the screen draws, which is why a draw
  // is forced before the check.
  gui::TextFitRecorder fit;
  gui::SetTextFitSink(&fit);
  auto* screen = Open(new MapSearchScreen(1, 0, kPurposeNearestReference, "User Waypoint", nullptr, 255, 255));
  ASSERT_EQ(screen->Found(), 30);
  ASSERT_NE(screen->List()->VerticalBar(), nullptr);
  EXPECT_TRUE(screen->List()->VerticalBar()->IsVisible());
  desktop_->DrawInvalid();
  // The text after << is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(fit.cuts.empty()) << fit.cuts.front().text;
  // The sink points to a local object and must be taken off before that goes out of scope.
  gui::SetTextFitSink(nullptr);
}

TEST_F(MapSearchScreenTest, TheChoosersPositionListsTheWaypointsByDistance) {
  SetFix(45, 10, 100, 3, true);
  // Roughly 33 km, 1 km and 14 km from the fix. Neither the order of storing nor the order of
  // names matches the distances, so only a sort by distance passes.
  const int far = AddWaypoint("FAR", 45.3, 10.0);
  const int near = AddWaypoint("NEAR", 45.01, 10.0);
  const int mid = AddWaypoint("MID", 44.9, 10.1);
  auto* screen = Open(new MapSearchScreen(0, 0, kPurposeBrowse, "User Waypoint", nullptr, 255, 255));
  auto* chooser = TopAs<NearestToChooser>();
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(RowsOf(chooser->List()), (std::vector<std::string>{"2 Position", "3 Cities", "6 Other"}));
  EXPECT_EQ(ReadSetting(setting::FindByMode), kFindNearest);
  // ENTER takes the chooser's first row, "Position", and uncovers the search screen with its list
  // made.
  PushKey(gui::kKeyEnter);
  RunLoop();
  EXPECT_EQ(TopAs<MapSearchScreen>(), screen);
  EXPECT_EQ(screen->WaypointOrder(), (std::vector<int16_t>{int16_t(near), int16_t(mid), int16_t(far)}));
  EXPECT_STRNE(screen->Panel().DistanceText(), "-.- -");
}

TEST_F(MapSearchScreenTest, TheChooserOffersTheCursorInCursorModeAndTheRecentReferences) {
  // Cursor mode adds row 4 in its place by number; a recent reference comes after a separator as
  // row 7.
  SetMapCursorMode(true);
  AddRecentReference("HOME", 45 * testing::kDeg, 10 * testing::kDeg);
  NearestToChooser chooser(gui::GuiRect(4, 20, 235, 299), &set_);
  EXPECT_EQ(RowsOf(chooser.List()),
            (std::vector<std::string>{"2 Position", "3 Cities", "4 Cursor", "6 Other", "-", "7 HOME"}));
}

TEST_F(MapSearchScreenTest, AFourthReferencePushesTheOldestOut) {
  for (const char* name : {"ONE", "TWO", "THREE", "A_VERY_LONG_NAME_OF_A_PLACE"}) AddRecentReference(name, 0.1, 0.2);
  // A reference to the live list, not a copy, so the loop at the end sees what the new screen did
  // to it.
  const RecentReferenceList& list = RecentReferences();
  EXPECT_STREQ(list[0].name, "A_VERY_LONG_NA") << "14 characters kept";
  EXPECT_STREQ(list[1].name, "THREE");
  EXPECT_STREQ(list[2].name, "TWO");
  // The same number as the chooser's row for a recent reference.
  EXPECT_EQ(list[2].kind, 7);
  for (const RecentReference& slot : list) EXPECT_EQ(slot.inUse, 1);
  // The first search screen after a start clears them.
  WriteSetting(setting::SearchScreenFlag, uint8_t(1));
  // Building the screen is enough to clear the list; it also resets the flag, so later screens
  // keep what is added.
  MapSearchScreen screen(1, 0, kPurposeBrowse, "User Waypoint", nullptr, 255, 255);
  for (const RecentReference& slot : list) EXPECT_EQ(slot.inUse, 0);
  EXPECT_EQ(ReadSetting(setting::SearchScreenFlag), 0);
}

TEST_F(MapSearchScreenTest, AReferenceWaypointChosenFromOtherBecomesARecentReference) {
  SetFix(45, 10, 100, 3, true);
  const int home = AddWaypoint("HOME", 46.0, 11.0);
  AddWaypoint("NEARHOME", 46.01, 11.0);
  AddWaypoint("FARAWAY", 44.0, 10.0);
  auto* screen = Open(new MapSearchScreen(0, 0, kPurposeBrowse, "User Waypoint", nullptr, 255, 255));
  gui::GuiMessage chosen(kMsgWaypointChosen, 0);
  chosen.word = uintptr_t(home);
  // Sent to the search screen itself although the chooser lies on top, as the answer from the
  // lists behind "Other" would be.
  screen->Message(chosen);
  // The distances run from HOME, which is at zero from itself. From the fix FARAWAY would come
  // first, at about 111 km against some 136 km for HOME.
  EXPECT_EQ(ListedNames(screen), (std::vector<std::string>{"HOME", "NEARHOME", "FARAWAY"}));
  EXPECT_STREQ(RecentReferences()[0].name, "HOME");
}

TEST_F(MapSearchScreenTest, NothingFoundShowsTheNoticeAndClearsThePanel) {
  auto* screen = Open(new MapSearchScreen(1, 0, kPurposeBrowse, "User Waypoint", nullptr, 255, 255));
  EXPECT_TRUE(screen->NothingFoundShown());
  EXPECT_STREQ(screen->Panel().BearingText(), " - - - ");
  EXPECT_TRUE(Shows("No Objects Found"));
  PushKey(gui::kKeyEnter);
  RunLoop();
  EXPECT_EQ(TopAs<AnswerRecorder>(), beneath_) << "ENTER on an empty list closes";
}

TEST_F(MapSearchScreenTest, DeletingAWaypointOfARouteAndTheGotoEnds) {
  const int a = AddWaypoint("A", 45.0, 10.0);
  const int b = AddWaypoint("B", 45.1, 10.0);
  const int c = AddWaypoint("C", 45.2, 10.0);
  ASSERT_TRUE(AddRoute(0, {a, b, c}));
  SetFix(45, 10, 100, 3, true);
  ASSERT_EQ(StartGoto(b), 1);
  auto* screen = Open(new MapSearchScreen(1, 0, kPurposeBrowse, "User Waypoint", nullptr, 255, 255));
  PushKey(gui::kKeyDown);  // B
  RunLoop();
  // The answer is queued before the message goes out, because the question is asked and answered
  // inside that call; the checks follow without running the loop.
  Script({TapYes()});
  screen->Message(gui::GuiMessage(kMsgDeleteSearchWaypoint));
  EXPECT_EQ(Stored(b).status, kWaypointFree);
  EXPECT_EQ(GetDestinationWaypoint(), -1) << "the Goto to it ended";
  const RouteRecord& route = GetRouteRecords()[0];
  // Three points make two legs. Without B the route is A to C, so C moves up to point 1 and one
  // leg remains.
  EXPECT_EQ(route.legCount, 1);
  EXPECT_EQ(route.points[1].waypoint, c);
  EXPECT_EQ(ListedNames(screen), (std::vector<std::string>{"A", "C"}));
}

TEST_F(MapSearchScreenTest, AKeyThatStoppedASearchIsSwallowed) {
  AddWaypoint("A", 45.0, 10.0);
  auto* screen = Open(new MapSearchScreen(1, 0, kPurposeBrowse, "User Waypoint", nullptr, 255, 255));
  // Set by hand to the state that a key leaves when it stops a running search. The first ESC only
  // clears it, and the second closes the screen as usual.
  screen->SearchState().interrupted = 1;
  PushKey(gui::kKeyEsc);
  RunLoop();
  EXPECT_EQ(TopAs<MapSearchScreen>(), screen) << "the ESC that stopped the search does nothing";
  EXPECT_FALSE(screen->Interrupted());
  PushKey(gui::kKeyEsc);
  RunLoop();
  EXPECT_EQ(TopAs<AnswerRecorder>(), beneath_);
}

}  // namespace
}  // namespace ostrel
