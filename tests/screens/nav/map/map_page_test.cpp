// The map page through the real kit, without a map set: which strip panel
// the page builds from the strip switch, the strip choice and cursor mode;
// cursor mode entered by the cursor's report and left by ESC, and the
// second ESC going on to the previous page; the map's Customize popup (its
// rows without an elevation layer, a stored profile choice put back, the
// choices written, "Customize Fields" starting the fields' walk); the pick
// list's order, its bounds against the loaded map set and a name that
// fills its bytes; the cursor panel's bearing and distance against
// GeographicLib; the profile graph's axis and rows; the position's height
// above the geoid in another datum.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "frame/settings/settings_store.h"
#include "geodesy/earth/geoid_height.h"
#include "mapview/screen/map_cursor.h"
#include "mapview/screen/map_overlays.h"
#include "mapview/view/map_view_record.h"
#include "navigation/format/unit_format_bearing.h"
#include "navigation/format/unit_format_distance.h"
#include "navigation/stores/waypoint_store.h"
#include "screens/common/screen_messages.h"
#include "screens/nav/map/map_cursor_info_panel.h"
#include "screens/nav/map/map_customize_menu.h"
#include "screens/nav/map/map_page.h"
#include "screens/nav/state/map_page_flags.h"
#include "screens/nav/map/map_pick_list_popup.h"
#include "screens/nav/menu/menu_commands.h"
#include "screens/nav/pages/nav_page_switching.h"
#include "screens/nav/pages/two_field_panel.h"
#include "screens/nav/profile/profile_graph.h"
#include "screens/nav/profile/profile_source_chooser.h"
#include "screens/waypoints/details/object_details_screen.h"
#include "tests/screens/nav/nav_screen_kit.h"
#include "tests/support/maths_constants.h"
#include "tests/support/shown_text.h"
#include "tests/support/tool_filter.h"
#include "ui/base/program_messages.h"

namespace ostrel {
namespace {

using testing::NavScreenTest;
using Strip = MapPage::Strip;
using testing::kDeg;

// Runs the map page against state that outlives it: settings, map view records, the selection
// under the cursor and the cursor mode flag. Open writes the settings first and then opens the
// page, which builds its strip panel from them; later messages and keys make it swap that panel,
// open a popup or leave. Popups and panels are also built alone where the page adds nothing. The
// fixture resets the shared state before and after a test, while the two plain tests at the end
// work without it.
class MapPageTest : public NavScreenTest {
 protected:
  // Clears what an earlier test may have left: view records, selections and cursor mode are
  // shared, and a leftover hit or mode would change what ENTER and the strip do.
  MapPageTest() {
    WaypointStore::Validate(2);
    ResetMapViewRecords();
    ResetMapSelections();
    MapPageCursorMode() = 0;
  }
  // Also clears the strip-shown flag, which opening a page sets.
  ~MapPageTest() override {
    ResetMapViewRecords();
    ResetMapSelections();
    MapPageCursorMode() = 0;
    MapPageStripShown() = 0;
  }
  // The settings must be written before the page opens, as the strip is built from them. The
  // result is null when the window on top is not a map page.
  MapPage* Open(int32_t strip, int32_t extra) {
    WriteSetting(setting::MapDataStripShown, strip);
    WriteSetting(setting::MapPageExtra, extra);
    WriteSetting(setting::NavPageIndex, int32_t{kMapPageIndex});
    OpenCurrentNavigationPage();
    RunLoop();
    return TopAs<MapPage>();
  }
  // Stands in for the map's report that its cursor moved; the message has been handled when this
  // returns.
  void CursorMoved() {
    gui::GuiMessage moved(gui::kMsgMapCursor);
    queue_.Push(moved);
    RunLoop();
  }
};

// ---- The strip ----------------------------------------------------------

struct StripCase {
  // Only 1 turns the strip on; the table's row with 2 gets no panel.
  int32_t strip;  // MapDataStripShown
  int32_t extra;  // MapPageExtra
  bool cursor;    // cursor mode when the strip is built
  Strip expected;
};

// GoogleTest names a failing case by this, not by its bytes (the padding
// and unused buffers among them are set by nobody).
void PrintTo(const StripCase& c, std::ostream* os) {
  *os << "strip " << c.strip << ", extra " << c.extra << (c.cursor ? ", cursor mode" : "");
}

class MapStripTable : public MapPageTest, public ::testing::WithParamInterface<StripCase> {};

TEST_P(MapStripTable, StripPanelFollowsTheChoice) {
  const StripCase c = GetParam();
  MapPage* page = Open(c.strip, c.extra);
  ASSERT_NE(page, nullptr);
  // Sets the mode by hand and rebuilds, so the table checks the choice of panel alone, without the
  // cursor report that normally leads there.
  if (c.cursor) {
    MapPageCursorMode() = 1;
    page->RebuildStrip();
  }
  EXPECT_EQ(page->StripKind(), c.expected);
  EXPECT_EQ(MapPageStripShown(), c.strip == 1 ? 1 : 0);
  EXPECT_EQ(MapScreenActive(), 1);
  int panels = 0;
  // The || gives a bool, so a child adds 0 or 1 to the count, even if it meets both conditions.
  for (gui::GuiWidget* child : page->Children()) panels += child->Type() == 25 || dynamic_cast<TwoFieldPanel*>(child);
  EXPECT_EQ(panels, c.expected == Strip::kNone ? 0 : 1) << "at most one panel";
}

// Without a map set no profile can show: its choices give two data fields.
INSTANTIATE_TEST_SUITE_P(Choices, MapStripTable,
                         ::testing::Values(StripCase{1, 0, false, Strip::kTwoFields},
                                           StripCase{1, 1, false, Strip::kStreetInfo},
                                           StripCase{1, 2, false, Strip::kTwoFields},
                                           StripCase{1, 3, false, Strip::kTwoFields},
                                           StripCase{1, 9, false, Strip::kTwoFields},
                                           StripCase{1, 1, true, Strip::kCursorInfo},
                                           StripCase{0, 0, false, Strip::kNone},
                                           StripCase{0, 1, false, Strip::kNone},
                                           StripCase{0, 1, true, Strip::kNone},
                                           StripCase{2, 1, false, Strip::kNone}));

// The panel follows the number of lines found: at 0 UpdateStrip swaps street information for two
// fields, at 1 it swaps back. The stored choice stays 1 throughout, which is why the panel can
// return. The count is shared, so it is set to 0 again at the end.
TEST_F(MapPageTest, StreetInfoFallsBackToTheFieldsWhileNothingWasFound) {
  MapPage* page = Open(1, 1);
  ASSERT_EQ(page->StripKind(), Strip::kStreetInfo);
  GetMapCursorInfoLines().count = 0;
  page->UpdateStrip();
  EXPECT_EQ(page->StripKind(), Strip::kTwoFields);
  GetMapCursorInfoLines().count = 1;
  page->UpdateStrip();
  EXPECT_EQ(page->StripKind(), Strip::kStreetInfo);
  GetMapCursorInfoLines().count = 0;
}

// ---- Cursor mode --------------------------------------------------------

TEST_F(MapPageTest, TheCursorReportEntersCursorModeAndEscLeavesItOnTheMap) {
  MapPage* page = Open(1, 1);
  CursorMoved();
  EXPECT_EQ(MapPageCursorMode(), 1);
  EXPECT_EQ(page->StripKind(), Strip::kCursorInfo);
  EXPECT_TRUE(IsMapCursorMode()) << "the cursor information entered the map's cursor mode";
  // A second report must not be taken for a new entry into the mode.
  CursorMoved();
  EXPECT_EQ(page->StripKind(), Strip::kCursorInfo) << "a further move keeps the panel";

  Key(gui::kKeyEsc);
  ASSERT_EQ(TopAs<MapPage>(), page) << "still the map page";
  EXPECT_EQ(MapPageCursorMode(), 0);
  EXPECT_EQ(page->StripKind(), Strip::kTwoFields) << "whatever the stored choice, until the next tick";
  // ESC replaces the panel but not the choice, so street information can come back later.
  EXPECT_EQ(page->ExtraChoice(), 1);

  Key(gui::kKeyEsc);
  EXPECT_EQ(TopAs<MapPage>(), nullptr) << "the previous page";
}

// The mode does not depend on the strip: it is entered with the strip off, and ESC is used up in
// leaving it, so the page stays.
TEST_F(MapPageTest, WithoutTheStripCursorModeBuildsNoPanel) {
  MapPage* page = Open(0, 0);
  CursorMoved();
  EXPECT_EQ(MapPageCursorMode(), 1);
  EXPECT_EQ(page->StripKind(), Strip::kNone);
  Key(gui::kKeyEsc);
  EXPECT_EQ(MapPageCursorMode(), 0);
  EXPECT_EQ(TopAs<MapPage>(), page);
}

TEST_F(MapPageTest, EnterWithNothingUnderTheCursorOpensNothing) {
  MapPage* page = Open(1, 0);
  Key(gui::kKeyEnter);
  EXPECT_EQ(TopAs<MapPage>(), page);
  // Waypoint index 0 is a real hit, not an empty slot; after a reset the same ENTER found nothing.
  GetMapSelection().waypointHits[0] = 0;
  PutWaypoint(0, "HOME");
  Key(gui::kKeyEnter);
  EXPECT_NE(TopAs<MapPickListPopup>(), nullptr);
}

TEST_F(MapPageTest, CustomizeFieldsReachesTheTwoFieldStrip) {
  MapPage* page = Open(1, 0);
  ASSERT_EQ(page->StripKind(), Strip::kTwoFields);
  // Handed straight to the page without the queue; the page has to pass it on to the panel.
  page->Message(gui::GuiMessage(kMsgCustomizeFields));
  EXPECT_TRUE(static_cast<TwoFieldPanel*>(page->StripPanel())->Walk().IsOn());
}

// ---- Customize ----------------------------------------------------------

std::vector<std::string> RowTexts(gui::GuiVerticalList* list) {
  // Takes the rows as GuiPrompts without checking, so it suits only lists built from them. The
  // texts are copied and outlast the menu.
  std::vector<std::string> texts;
  for (gui::GuiWidget* row : list->Rows()) texts.push_back(static_cast<gui::GuiPrompt*>(row)->Text());
  return texts;
}

// The stored 2 is a profile choice. With no elevation layer the menu cannot offer it, so it stores
// 0 and highlights the fields row. That row reads "Customize Fields" because the two fields are
// now the current choice.
TEST_F(MapPageTest, CustomizeWithoutElevationOffersNoProfileAndPutsAStoredOneBack) {
  MapPage* page = Open(1, 2);
  page->Message(gui::GuiMessage(kMsgMapCustomize));
  RunLoop();
  auto* menu = TopAs<MapCustomizeMenu>();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(RowTexts(menu->List()), (std::vector<std::string>{"Customize Fields", "Street info"}));
  EXPECT_EQ(ReadSetting(setting::MapPageExtra), 0) << "written back";
  EXPECT_EQ(menu->Highlighted(), MapCustomizeMenu::kRowFields);
}

// The first row does two jobs. While street information is chosen it reads "Two Data Fields" and
// picking it only brings the fields back; while the fields are chosen it reads "Customize Fields"
// and picking it starts their walk. The test goes from 0 to 1, back to 0 and then picks the row
// once more.
TEST_F(MapPageTest, CustomizeChoicesAreWrittenAndTheStripFollows) {
  MapPage* page = Open(1, 0);
  page->Message(gui::GuiMessage(kMsgMapCustomize));
  RunLoop();
  Key(gui::kKeyDown);
  Key(gui::kKeyEnter);
  EXPECT_EQ(ReadSetting(setting::MapPageExtra), 1);
  ASSERT_EQ(TopAs<MapPage>(), page);
  EXPECT_EQ(page->StripKind(), Strip::kStreetInfo) << "rebuilt on the focus";

  page->Message(gui::GuiMessage(kMsgMapCustomize));
  RunLoop();
  auto* menu = TopAs<MapCustomizeMenu>();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(RowTexts(menu->List()).front(), "Two Data Fields");
  EXPECT_EQ(menu->Highlighted(), MapCustomizeMenu::kRowStreet);
  Key(gui::kKeyUp);
  Key(gui::kKeyEnter);
  EXPECT_EQ(ReadSetting(setting::MapPageExtra), 0);
  EXPECT_EQ(page->StripKind(), Strip::kTwoFields);
  ASSERT_EQ(page->StripKind(), Strip::kTwoFields);
  EXPECT_FALSE(static_cast<TwoFieldPanel*>(page->StripPanel())->Walk().IsOn()) << "not yet customizing";

  // "Customize Fields" while they show starts their walk.
  page->Message(gui::GuiMessage(kMsgMapCustomize));
  RunLoop();
  // The menu opens on the current choice, the fields, so ENTER needs no arrow key before it.
  Key(gui::kKeyEnter);
  ASSERT_EQ(page->StripKind(), Strip::kTwoFields);
  EXPECT_TRUE(static_cast<TwoFieldPanel*>(page->StripPanel())->Walk().IsOn());
}

// The menu's rows show whole in every language: a text too long for the
// menu ("Deux champs donn\xE9es") is cut and ends in "...".
TEST_F(MapPageTest, CustomizeRowsShowWholeOrCutInEveryLanguage) {
  MapPage* page = Open(1, 1);
  testing::EveryLanguage([&](int language) {
    page->Message(gui::GuiMessage(kMsgMapCustomize));
    RunLoop();
    auto* menu = TopAs<MapCustomizeMenu>();
    ASSERT_NE(menu, nullptr);
    desktop_->DrawInvalid();
    for (gui::GuiWidget* row : menu->List()->Rows()) {
      auto* item = static_cast<gui::GuiPrompt*>(row);
      EXPECT_TRUE(testing::ShowsTextIn(display_.Surface(), row->Rect(), item->Text(), item->Font()))
          << "language " << language << ": " << item->Text();
    }
    // Closes the menu without a choice, so the stored 1, and with it the wording of the first row,
    // is the same for the next language.
    menu->Destroy();
    RunLoop();
  });
}

TEST_F(MapPageTest, ProfileRegionFollowsTheRegionCode) {
  // No map data fills the region code: only an elevation layer offers the
  // profiles.
  EXPECT_FALSE(IsRouteProfileRegion());
  EXPECT_FALSE(MapCustomizeMenu::OffersProfiles());
}

// ---- Pick list ----------------------------------------------------------

void PutObject(int slot, const char* name) {
  MapObjectSlot& s = GetMapSelection().objects[slot];
  // Zeroing first ends a shorter name. The copy stops at the field's size, so a name that fills it
  // has no terminator and readers must go by the size.
  std::memset(s.name, 0, sizeof s.name);
  std::memcpy(s.name, name, std::min(std::strlen(name), sizeof s.name));
  s.nameTable = 0;
  s.layer = 0;
}

TEST_F(MapPageTest, PickListShowsWaypointsLastHitFirstThenObjectsLastFirst) {
  PutWaypoint(4, "ALPHA");
  PutWaypoint(7, "BRAVO");
  MapSelection& selection = GetMapSelection();
  selection.waypointHits[0] = 4;
  // Slot 1 stays empty on purpose of the count: gaps in the hits and objects must be skipped, not
  // end the search.
  selection.waypointHits[2] = 7;
  PutObject(0, "Mill Lane");
  PutObject(3, "Town Museum");
  const std::string full(kSelectionNameBytes, 'Q');
  PutObject(4, full.c_str());  // all 42 bytes, no terminator
  // Two waypoints from slots 0 and 2 and three objects from slots 0, 3 and 4.
  EXPECT_EQ(CountMapSelections(), 5);

  auto* popup = new MapPickListPopup();
  desktop_->Add(popup, false);
  RunLoop();
  const std::vector<std::string> rows = RowTexts(popup->List());
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0].substr(0, 5), "BRAVO");
  EXPECT_EQ(rows[1].substr(0, 5), "ALPHA");
  EXPECT_EQ(rows[2], full);
  EXPECT_EQ(rows[3], "Town Museum");
  EXPECT_EQ(rows[4], "Mill Lane");
  std::vector<int> ids;
  for (gui::GuiWidget* row : popup->List()->Rows()) ids.push_back(row->Id());
  // A row's Id tells kind and slot: waypoint slots start at 2, so slot 2 gives 4 and slot 0 gives
  // 2; object slots start at 20, so slot 4 gives 24. The Id leads from a row back to its
  // selection.
  EXPECT_EQ(ids, (std::vector<int>{4, 2, 24, 23, 20}));
  EXPECT_EQ(popup->Highlighted(), 4);

  // An object whose name table the (absent) map set does not have: nothing
  // opens and the list stays.
  Key(gui::kKeyUp);
  Key(gui::kKeyUp);
  Key(gui::kKeyUp);
  // Three Ups from the first of five rows wrap to the last and go on to the third, Id 24. Three
  // Downs later wrap back to the first.
  ASSERT_EQ(popup->List()->Current()->Id(), 24);
  Key(gui::kKeyEnter);
  EXPECT_EQ(TopAs<MapPickListPopup>(), popup);
  EXPECT_FALSE(MapPickListPopup::IsSlotInMapSet(selection.objects[4]));

  // A waypoint row opens its details and the list closes.
  Key(gui::kKeyDown);
  Key(gui::kKeyDown);
  Key(gui::kKeyDown);
  ASSERT_EQ(popup->List()->Current()->Id(), 4);
  Key(gui::kKeyEnter);
  EXPECT_EQ(TopAs<MapPickListPopup>(), nullptr);
  auto* details = TopAs<ObjectDetailsScreen>();
  ASSERT_NE(details, nullptr);
  EXPECT_EQ(details->ShortName().substr(0, 5), "BRAVO") << "the last hit's waypoint";
  // TopAs only shows that the popup is not on top, so the windows are searched for it too. The old
  // pointer is compared but never followed, as the popup may be gone.
  bool listed = false;
  for (gui::GuiWidget* w : Windows()) listed = listed || w == popup;
  EXPECT_FALSE(listed);
}

// ---- The cursor panel ---------------------------------------------------

TEST_F(MapPageTest, CursorPanelBearingAndDistanceAgreeWithGeodSolve) {
  // The text is formed from these two settings, and the expected text below is built to match
  // them.
  WriteSetting(setting::NorthReference, int32_t{0});  // true north
  WriteSetting(setting::DistanceUnits, int32_t{2});   // metric
  struct Case {
    double lat1, lon1, lat2, lon2;
  };
  // The second case is in the southern hemisphere and heads south-west. The third crosses the
  // 180th meridian, where 179.9 to -179.8 is 0.3 degrees eastward and not 359.7 westward.
  for (const Case c : {Case{46.0, 10.0, 46.012, 10.021}, Case{-33.9, 18.4, -34.2, 18.1}, Case{60.0, 179.9, 60.1, -179.8}}) {
    // The map centre is the start and the cursor record's fix is the end; swapping them would turn
    // the bearing round.
    SetMapCenter(c.lat1 * kDeg, c.lon1 * kDeg);
    MapViewRecord& cursor = GetMapViewRecord(kCursorViewRecord);
    cursor.Fix.latitude = c.lat2 * kDeg;
    cursor.Fix.longitude = c.lon2 * kDeg;
    char text[96] = {};
    FormatCursorPanelBearingDistance(text, sizeof text);

    char line[128];
    std::snprintf(line, sizeof line, "%.12f %.12f %.12f %.12f", c.lat1, c.lon1, c.lat2, c.lon2);
    const std::vector<std::string> out =
        testing::RunFilter("GeodSolve -i " + testing::EarthSphereForGeodSolve(), {line});
    ASSERT_EQ(out.size(), 1u);
    // With -i GeodSolve solves the inverse problem and prints the azimuth at the start, the
    // azimuth at the end and the distance in metres.
    double azi1 = 0, azi2 = 0, s12 = 0;
    ASSERT_EQ(std::sscanf(out[0].c_str(), "%lf %lf %lf", &azi1, &azi2, &s12), 3);
    char bearing[32] = {}, distance[32] = {};
    // GeodSolve's azimuths can be negative, so -135 becomes 225 before formatting. The expected
    // text uses the program's own formatters, so a difference points to the geometry or to how the
    // panel joins the two parts.
    FormatBearing(bearing, 0.0f, float(std::fmod(azi1 + 360.0, 360.0) * kDeg), 0);
    FormatDistanceValue(float(s12), 2, distance);
    EXPECT_EQ(std::string(text), std::string(bearing) + "   " + distance) << line;
  }
}

TEST_F(MapPageTest, CursorPanelShowsTheCursorTextAndDrawsNothingWithoutTheStrip) {
  MapCursorInfo& info = GetMapCursorInfo();
  // 42 characters long; the first 20 are "Konoba Stari Mlin at", which is what the line holds
  // before its first update.
  const std::string text = "Konoba Stari Mlin at the corner of Lipa St";
  std::memset(info.shown, 0, sizeof info.shown);
  std::memcpy(info.shown, text.data(), text.size());
  auto* panel = new MapCursorInfoPanel(gui::GuiRect(kStripLeft, kStripTop, kStripRight, kStripBottom), 2);
  EXPECT_EQ(std::string(panel->Line(0)->Text()), text.substr(0, 20)) << "the first 20 characters at first";
  EXPECT_EQ(std::string(panel->Line(1)->Text()), "023M  1234M");
  desktop_->Add(panel, false);
  // The strip switch is read when the panel draws, not when it is built, so it can be turned off
  // and on around the same panel.
  WriteSetting(setting::MapDataStripShown, int32_t{0});
  panel->Draw();
  EXPECT_EQ(std::string(panel->Line(0)->Text()), text.substr(0, 20)) << "no draw, no update";
  WriteSetting(setting::MapDataStripShown, int32_t{1});
  // Too wide for the strip in its own font and in the narrower one: it
  // ends in "..." within the strip; so does the whole 84-byte text.
  const auto fitted = [&](const std::string& whole) {
    // Accepts a text that ends in three dots, is otherwise a beginning of the whole text and fits
    // the line's width. The length is tested first, because subtracting 3 from a shorter size
    // would wrap round.
    const std::string shown = panel->Line(0)->Text();
    // The font is read at the time of the check, since fitting may have changed it to the narrower
    // one.
    const gui::GuiPrompt* line = panel->Line(0);
    return shown.size() > 3 && shown.substr(shown.size() - 3) == "..." &&
           whole.rfind(shown.substr(0, shown.size() - 3), 0) == 0 &&
           gui::MeasureText(shown.c_str(), line->Font()) <= line->ClientRect().Width();
  };
  panel->Draw();
  EXPECT_TRUE(fitted(text)) << panel->Line(0)->Text();
  // Fills the whole buffer, so the panel must stop at its size and not look for a terminator.
  const std::string full(kMapCursorTextBytes, 'W');  // no terminator
  std::memcpy(info.shown, full.data(), full.size());
  panel->UpdateTexts();
  EXPECT_TRUE(fitted(full)) << panel->Line(0)->Text();
  std::memset(info.shown, 0, sizeof info.shown);
}

// ---- The profile graph's axis ------------------------------------------

struct AxisCase {
  // Lowest and highest elevation given to the graph, followed by the axis ends expected from them.
  int32_t minimum, maximum;
  float bottom, top;
};

// Both ends are cut toward zero to a multiple of 20, and the top then gets 20 more. From 103 and
// 149 come 100 and 140 + 20 = 160; from -45 and -21 come -40 and -20 + 20 = 0. The extra step
// keeps the axis from having no height when both elevations are equal: 120 and 120 give 120 to
// 140.
TEST(ProfileGraphAxis, TwentyMetreStepsRoundTowardZero) {
  ProfileGraph graph(gui::GuiRect(0, 260, 239, 319), ProfileGraph::kHorizontal);
  for (const AxisCase c : {AxisCase{103, 149, 100, 160}, AxisCase{-15, 37, 0, 40}, AxisCase{120, 120, 120, 140},
                           AxisCase{-45, -21, -40, 0}, AxisCase{0, 0, 0, 20}}) {
    graph.SetScale(c.minimum, c.maximum);
    EXPECT_EQ(graph.AxisBottom(), c.bottom) << c.minimum;
    EXPECT_EQ(graph.AxisTop(), c.top) << c.maximum;
    // Rows 260 to 319 are 60 pixels, both ends included.
    EXPECT_FLOAT_EQ(graph.MetresPerPixel(), (c.top - c.bottom) / 60.0f);
  }
  graph.SetScale(103, 149);  // 1 m a pixel from 100 m at row 319
  EXPECT_EQ(graph.ElevationToY(100), 319);
  // 20 m above the bottom at 1 m a pixel is 20 rows up from 319.
  EXPECT_EQ(graph.ElevationToY(120), 299);
  EXPECT_EQ(graph.ElevationToY(159), 260);
  EXPECT_EQ(graph.ElevationToY(400), 260) << "clamped to the top";
  EXPECT_EQ(graph.ElevationToY(-50), 319) << "clamped to the bottom";
  EXPECT_EQ(graph.Samples().size(), 240u) << "one sample a column, an even count";
  // Columns 0 to 400 are 401, rounded up to the even 402.
  ProfileGraph wide(gui::GuiRect(0, 0, 400, 59), ProfileGraph::kAhead);
  EXPECT_EQ(wide.Samples().size(), 402u) << "wider than 241 pixels";
}

TEST(PositionElevation, HeightAboveTheGeoidInThePrimaryDatum) {
  // This test has no fixture, so it resets the settings itself, here and at the end.
  ResetSettingsToFactory();
  MapViewRecord& position = GetMapViewRecord(kPositionViewRecord);
  position.Fix.latitude = 51.5 * kDeg;
  position.Fix.longitude = -0.12 * kDeg;
  position.Fix.height = 160.7f;
  const int16_t wgs84 = GetPositionElevation();
  // The height is above the ellipsoid, so the geoid height is subtracted: 160.7 less about 47 is
  // about 113. The cast cuts the fraction toward zero, and the expected value must do the same to
  // match exactly.
  EXPECT_EQ(wgs84, int16_t(int32_t(160.7f - GeoidHeight(51.5 * kDeg, -0.12 * kDeg))));
  EXPECT_GT(wgs84, 100);
  EXPECT_LT(wgs84, 120) << "about 47 m of geoid in London";
  WriteSetting(setting::PrimaryDatum, int16_t{31});  // a datum shifted by about a hundred metres
  const int16_t shifted = GetPositionElevation();
  // A difference of 1 is allowed because a small change can carry the value across a whole metre
  // before the fraction is cut.
  EXPECT_LE(std::abs(shifted - wgs84), 1) << "the geoid barely changes over the shift";
  // -20 less about 47 is about -67, so the result must keep its sign through the conversion to 16
  // bits.
  position.Fix.height = -20.0f;
  EXPECT_LT(GetPositionElevation(), -60) << "below the geoid";
  // Settings and view records are shared, so the changed datum and position must not reach a later
  // test.
  ResetSettingsToFactory();
  ResetMapViewRecords();
}

}  // namespace
}  // namespace ostrel
