// Path drawing and the profile source chooser through the real kit: the
// 1 m rule and the 31-point limit, the hint texts, the "Path Check" popup
// and saving a path as a route (names, elevations, the route number in the
// notice, a full store), and the chooser's rows and answers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frame/language/ui_messages.h"
#include "geodesy/earth/geoid_height.h"
#include "mapview/view/map_region_code.h"
#include "platform/gui/controls/gui_text_item.h"
#include "platform/gui/windows/gui_vertical_list.h"
#include "screens/nav/profile/elevation_profile_screen.h"
#include "screens/nav/profile/profile_source_chooser.h"
#include "screens/waypoints/path/path_draw_screen.h"
#include "screens/waypoints/path/path_route.h"
#include "screens/waypoints/routes/route_list_screen.h"
#include "tests/screens/nav/profile/profile_fixture.h"
#include "ui/dialogs/message_box.h"
#include "ui/base/standard_fonts.h"
#include "tests/support/maths_constants.h"

namespace ostrel {
namespace {

// Scales a northward step in metres to degrees, so 0.9 of it stays under the 1 m rule and 1.5 of
// it clears the rule.
constexpr double kMetreOfLatitude = 1.0 / testing::kMetresPerDegree;  // degrees on the sphere

// ProfileTest's constructor has already emptied the waypoint, route and track stores, so each test
// may pick slot numbers freely. The helpers here write and read those global stores directly.
class PathTest : public ProfileTest {
 protected:
  // The region code is global state that decides whether the chooser lists "Route", so it is
  // emptied here to keep one test's code from changing the rows another test sees.
  ~PathTest() override { SetMapRegionCode(""); }
  // Stores the record and enters its name in the index as a separate step, because code that looks
  // names up needs both to agree. The ASSERTs return from this helper only; the calling test
  // records the failure but runs on.
  static void PutNamed(int slot, const char* name) {
    WaypointRecord w{};
    std::strncpy(w.name, name, sizeof w.name);
    w.status = kWaypointInUse;
    ASSERT_EQ(WaypointStore::Put(w, slot), 1);
    ASSERT_TRUE(WaypointNameIndex::Insert(w.name, int16_t(slot)));
  }
  // The zeroed buffer and the strnlen bound let a name that fills the whole field, with no
  // terminator, be read without running past the end.
  static std::string NameOf(int slot) {
    char name[kWaypointNameLength] = {};
    WaypointStore::GetName(slot, name);
    return std::string(name, strnlen(name, sizeof name));
  }
  // The cast is unchecked, so this is valid only for lists whose rows are all GuiTextItem objects.
  // The texts are copied and stay usable after the list is gone.
  std::vector<std::string> RowTexts(gui::GuiVerticalList* list) {
    std::vector<std::string> texts;
    for (gui::GuiWidget* row : list->Rows()) texts.push_back(static_cast<gui::GuiTextItem*>(row)->Text());
    return texts;
  }
  // Searches the whole screen, x 0 to 239 and y 0 to 319, for text in the default font. A message
  // broken over several lines has to be asked for line by line.
  bool ShowsBoxLine(const char* text) { return ShowsText(gui::GuiRect(0, 0, 239, 319), text, DefaultTextFont()); }
};

TEST_F(PathTest, PointsCloserThanAMetreAreIgnoredAndThe32ndIsLeftOut) {
  OpenPathBuffers();
  EXPECT_EQ(AddPathPoint(16.0, 45.0), kPathPointStored) << "the first point is always taken";
  EXPECT_EQ(AddPathPoint(16.0, 45.0), kPathPointIgnored) << "marking twice at one place";
  EXPECT_EQ(AddPathPoint(16.0, 45.0 + 0.9 * kMetreOfLatitude), kPathPointIgnored);
  EXPECT_EQ(PathPointCount(), 1);
  // Adds points 2 to 31, each 1.5 m north of the one before: i = 1 lies 1.5 m from the start and i
  // = 30 lies 45 m from it.
  for (int i = 1; i < 31; ++i) ASSERT_EQ(AddPathPoint(16.0, 45.0 + i * 1.5 * kMetreOfLatitude), kPathPointStored) << i;
  EXPECT_EQ(PathPointCount(), 31);
  // This point is a whole degree of latitude away, so the distance rule cannot be the cause and
  // only the limit of 31 can refuse it.
  EXPECT_EQ(AddPathPoint(16.0, 46.0), kPathFull);
  EXPECT_EQ(PathPointCount(), 31);
  ClosePathBuffers();
  EXPECT_EQ(PathPointCount(), 0);
  EXPECT_EQ(AddPathPoint(16.0, 45.0), kPathPointIgnored) << "no path open";
}

TEST_F(PathTest, HintTexts) {
  // A null line1 skips that check, while a null line2 is compared with the bearing and distance
  // text formatted below.
  const struct {
    int16_t hint;
    const char* line1;  // null: the cursor's text
    const char* line2;  // null: bearing and distance
    bool centred;
  } cases[] = {
      {kHintCursor, nullptr, nullptr, false},     {kHintMark, "GOTO to Mark", nullptr, true},
      {kHintEnterEnd, "ENTER to End", nullptr, false}, {kHintExit, "GOTO to Mark", "ESC to Exit", true},
      {kHintMenuEnd, "MENU to End", nullptr, false},
  };
  char bearingDistance[48];
  FormatCursorBearingDistance(bearingDistance, sizeof bearingDistance);
  EXPECT_NE(std::string(bearingDistance).find("   "), std::string::npos) << "bearing, three blanks, distance";
  for (const auto& c : cases) {
    char line1[84], line2[48];
    // Starts as the opposite of the expected value, so a call that leaves the argument unwritten
    // fails the test.
    bool centred = !c.centred;
    PathCursorWindow::GetHintTexts(c.hint, line1, line2, centred);
    if (c.line1 != nullptr) {
      EXPECT_STREQ(line1, c.line1) << c.hint;
    }
    EXPECT_STREQ(line2, c.line2 != nullptr ? c.line2 : bearingDistance) << c.hint;
    EXPECT_EQ(centred, c.centred) << c.hint;
  }
}

TEST_F(PathTest, TheDrawingScreenMarksPointsAndOffersTheCheck) {
  WriteSetting(setting::MapDataStripShown, 1);
  // The test never deletes the screen; it uses the pointer only while the screen is still open.
  auto* screen = new PathDrawScreen(1);
  OpenScreen(screen);
  RunLoop();
  EXPECT_EQ(screen->Hint(), kHintMark);
  Key(gui::kKeyMenu);
  EXPECT_EQ(TopAs<PathDrawScreen>(), screen) << "MENU does nothing on an empty path";
  Key(gui::kKeyEnter);
  EXPECT_EQ(TopAs<PathDrawScreen>(), screen) << "ENTER without points or a highlighted road";
  Key(gui::kKeyMark);
  Key(gui::kKeyLog);
  EXPECT_EQ(PathPointCount(), 1) << "both at the same cursor position";
  // A second point (the cursor's position moved by hand).
  GetMapViewRecord(kCursorViewRecord).Latitude += 0.001;
  // Longitude comes first, latitude second. A thousandth of a degree of latitude is about 111 m,
  // far beyond the 1 m rule, so the point is stored.
  ASSERT_EQ(AddPathPoint(0.0, 0.001), kPathPointStored);
  Key(gui::kKeyMenu);
  auto* check = TopAs<PathCheckScreen>();
  ASSERT_NE(check, nullptr);
  EXPECT_EQ(screen->Hint(), kHintExit);
  EXPECT_EQ(RowTexts(check->List()), (std::vector<std::string>{"Save to Rte", "Clear"}));
  // Rows are counted from 1 here: 2 is "Clear", the second of the two rows. A plain ENTER
  // therefore clears, and saving needs a step up first.
  EXPECT_EQ(check->Selected(), 2) << "Clear first";
  Key(gui::kKeyEnter);
  EXPECT_EQ(TopAs<PathDrawScreen>(), screen) << "Clear keeps the drawing screen";
  EXPECT_EQ(PathPointCount(), 0);
  // Marking works again straight after Clear, which shows that the path was emptied but its
  // buffers stayed open.
  Key(gui::kKeyMark);
  Key(gui::kKeyMenu);
  check = TopAs<PathCheckScreen>();
  ASSERT_NE(check, nullptr);
  EXPECT_EQ(RowTexts(check->List()), (std::vector<std::string>{"Clear"})) << "no saving one point";
  Key(gui::kKeyEsc);
  EXPECT_EQ(TopAs<PathDrawScreen>(), screen);
  Key(gui::kKeyEsc);
  EXPECT_EQ(TopAs<PathDrawScreen>(), nullptr);
  EXPECT_FALSE(PathBuffersOpen()) << "leaving empties the path";
}

TEST_F(PathTest, WithoutALayerTheHintSaysMenuAndEnterOpensNothing) {
  WriteSetting(setting::MapDataStripShown, 1);
  auto* screen = new PathDrawScreen(1);
  OpenScreen(screen);
  RunLoop();
  // Without a map set the cursor's position reads 0, 0: a point off it,
  // then the cursor's.
  ASSERT_EQ(AddPathPoint(0.0, 0.01), kPathPointStored);
  Key(gui::kKeyMark);
  ASSERT_EQ(PathPointCount(), 2);
  EXPECT_EQ(screen->Hint(), kHintMenuEnd);
  ASSERT_NE(screen->HintWindow(), nullptr);
  EXPECT_STREQ(screen->HintWindow()->Line(0), "MENU to End");
  // Looks for the drawn text in the bottom 60 pixel rows, as the window's stored line alone would
  // not prove that it reached the screen.
  EXPECT_TRUE(ShowsText(gui::GuiRect(0, 260, 239, 319), "MENU to End", DefaultTextFont()));
  Key(gui::kKeyEnter);
  EXPECT_EQ(TopAs<PathDrawScreen>(), screen);
  Key(gui::kKeyEsc);
}

TEST_F(PathTest, ASavedPathTakesTheNextFreePrefixAndItsElevationsFromTheLayer) {
  // The hole covers samples 256 to 383 both ways, so the points at 300 and 310 get no height,
  // while sample 150 lies at 100 + 150 = 250 m.
  MountLayer(true);
  // One waypoint is enough to take a whole prefix, whatever its point number. With P01 and P03
  // taken the search must return the gap, P02, and not the number after the highest.
  PutNamed(900, "P01T05");
  PutNamed(901, "P03T01");
  char prefix[5] = {};
  ASSERT_TRUE(FindPathNamePrefix(prefix));
  EXPECT_STREQ(prefix, "P02T");
  OpenPathBuffers();
  // A leading point in the hole, one with data, one in the hole.
  ASSERT_EQ(AddPathPoint(SampleLongitude(300), SampleLatitude(300)), kPathPointStored);
  ASSERT_EQ(AddPathPoint(SampleLongitude(150), SampleLatitude(150)), kPathPointStored);
  ASSERT_EQ(AddPathPoint(SampleLongitude(310), SampleLatitude(310)), kPathPointStored);
  // Set before the elevations are filled, because the default is derived from it: 77 less the
  // geoid height at the first point. GeoidHeight takes radians, hence the kDeg factors on the
  // sample degrees below.
  GetMapViewRecord(kCursorViewRecord).Fix.height = 77;
  FillPathElevations();
  EXPECT_EQ(PathElevations()[0], GetDefaultPathElevation()) << "a leading hole takes the default";
  EXPECT_NEAR(GetDefaultPathElevation(), 77 - GeoidHeight(SampleLatitude(300) * kDeg, SampleLongitude(300) * kDeg), 1);
  EXPECT_NEAR(PathElevations()[1], 250, 1);
  EXPECT_EQ(PathElevations()[2], PathElevations()[1]) << "a hole repeats the value before";
  // The result is the number of points saved. Three points make two legs, and the waypoint names
  // count from 01 while the route's points array counts from 0.
  ASSERT_EQ(SavePathToRoute(4, prefix), 3);
  const RouteRecord& route = GetRouteRecords()[4];
  ASSERT_EQ(route.inUse, 1);
  EXPECT_EQ(route.legCount, 2);
  EXPECT_EQ(NameOf(route.points[0].waypoint), "P02T01");
  EXPECT_EQ(NameOf(route.points[1].waypoint), "P02T02");
  EXPECT_EQ(NameOf(route.points[2].waypoint), "P02T03");
  WaypointRecord w{};
  ASSERT_EQ(WaypointStore::Get(w, route.points[1].waypoint), 1);
  // Path elevations are above the geoid, so saving adds the geoid height back. The record's
  // latitude and longitude are already in radians and need no factor.
  EXPECT_NEAR(w.height, PathElevations()[1] + GeoidHeight(w.latitude, w.longitude), 0.01) << "ellipsoidal";
  EXPECT_EQ(w.icon, 0);
}

TEST_F(PathTest, PrefixesEndAt99AndAFullStoreGivesNoSlot) {
  // The number n serves both as slot and as prefix, so slots 1 to 99 take P01T to P99T.
  for (int n = 1; n <= 99; ++n) {
    char name[9];
    std::snprintf(name, sizeof name, "P%02dT01", n);
    PutNamed(n, name);
  }
  char prefix[5] = {};
  EXPECT_FALSE(FindPathNamePrefix(prefix)) << "no prefix beyond P99T";
  // Get returning 0 marks a free slot, so this fills just the slots the loop above left empty and
  // keeps its waypoints.
  for (int i = 0; i < kUserWaypointSlots; ++i) {
    WaypointRecord w{};
    if (WaypointStore::Get(w, i) == 0) {
      std::snprintf(w.name, sizeof w.name, "X%d", i);
      w.status = kWaypointInUse;
      ASSERT_EQ(WaypointStore::Put(w, i), 1);
    }
  }
  WaypointRecord record{};
  // No stored name begins with this prefix, so the refusal can come only from the lack of a slot
  // and not from a name clash.
  const char free[5] = "Q01T";
  EXPECT_EQ(StorePathWaypoint(record, free), -1) << "never a temporary slot";
  OpenPathBuffers();
  ASSERT_EQ(AddPathPoint(1, 1), kPathPointStored);
  EXPECT_FALSE(HasRoomForPathWaypoints());
}

TEST_F(PathTest, SavingShowsTheRouteNumberAndClosesTheDrawing) {
  // Takes route slots 0 to 5, so the first free one is 6. The notice counts from 1 and must
  // therefore say "Route 07".
  for (int r = 0; r < 6; ++r) GetRouteRecords()[size_t(r)].inUse = 1;
  EXPECT_EQ(FindFreeRouteSlot(), 6);
  auto* screen = new PathDrawScreen(1);
  OpenScreen(screen);
  RunLoop();
  ASSERT_EQ(AddPathPoint(16.0, 45.0), kPathPointStored);
  ASSERT_EQ(AddPathPoint(16.0, 45.01), kPathPointStored);
  Key(gui::kKeyMenu);
  ASSERT_NE(TopAs<PathCheckScreen>(), nullptr);
  bool shown = false;
  // UP moves from the preselected "Clear" to "Save to Rte" and ENTER saves. The last step looks at
  // the notice while it is up, then dismisses it with ESC. As shown starts false, the test also
  // fails if that step never runs.
  Play({K(gui::kKeyUp), K(gui::kKeyEnter), [&] {
          shown = ShowsBoxLine("Saving") && ShowsBoxLine("to Route 07");
          PushKey(gui::kKeyEsc);
        }});
  EXPECT_TRUE(shown);
  EXPECT_EQ(GetRouteRecords()[6].inUse, 1);
  RunLoop();
  EXPECT_EQ(TopAs<PathCheckScreen>(), nullptr);
  EXPECT_EQ(TopAs<PathDrawScreen>(), nullptr) << "key 5 closed the popup and the drawing";
}

// ---- the chooser -------------------------------------------------------------

TEST_F(PathTest, TheChoosersRowsFollowTheLayerTheRegionAndTheRoad) {
  // Reads the rows of a chooser that is built but never opened. The road argument only permits the
  // road row; an object must be highlighted as well.
  auto rows = [&](uint8_t road) {
    ProfileSourceChooser chooser(road);
    return RowTexts(chooser.List());
  };
  EXPECT_EQ(rows(1), (std::vector<std::string>{"Track History", "Path Check"}));
  SetMapRegionCode("n.a");
  EXPECT_EQ(rows(0), (std::vector<std::string>{"Track History", "Path Check", "Route"}));
  // Emptied again so that the "Route" row in the next check can come only from the mounted layer.
  SetMapRegionCode("");
  MountLayer();
  EXPECT_EQ(rows(1), (std::vector<std::string>{"Track History", "Path Check", "Route"}));
  const uint32_t ids[3] = {201, 0, 0};
  SetHighlightedObject(ids, "Main St");
  EXPECT_EQ(rows(1), (std::vector<std::string>{"Track History", "Path Check", "Route", "Highlighted road"}));
  EXPECT_EQ(rows(0), (std::vector<std::string>{"Track History", "Path Check", "Route"}));
  // The highlight is set through a free function and does not belong to the chooser, so it is put
  // back to none before the test ends.
  const uint32_t none[3] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  SetHighlightedObject(none, "");
}

TEST_F(PathTest, TheChooserExplainsWhatItCannotOpen) {
  auto* chooser = new ProfileSourceChooser(0);
  OpenScreen(chooser);
  RunLoop();
  bool shown = false;
  // "Track History" is the row selected on opening, so ENTER alone picks it, and the fixture has
  // left the track empty.
  Play({K(gui::kKeyEnter), [&] {
          shown = ShowsBoxLine("Track") && ShowsBoxLine("is not") && ShowsBoxLine("available.");
          PushKey(gui::kKeyEsc);
        }});
  EXPECT_TRUE(shown) << "an empty track";
  EXPECT_EQ(TopAs<ProfileSourceChooser>(), nullptr);
  // No routes.
  SetMapRegionCode("NA");
  OpenScreen(new ProfileSourceChooser(0));
  RunLoop();
  shown = false;
  Play({K(gui::kKeyDown), K(gui::kKeyDown), K(gui::kKeyEnter), [&] {
          shown = ShowsBoxLine("No") && ShowsBoxLine("routes") && ShowsBoxLine("defined.");
          PushKey(gui::kKeyEsc);
        }});
  EXPECT_TRUE(shown);
  // A route but no elevation layer.
  GetRouteRecords()[3].inUse = 1;
  OpenScreen(new ProfileSourceChooser(0));
  RunLoop();
  shown = false;
  Play({K(gui::kKeyDown), K(gui::kKeyDown), K(gui::kKeyEnter), [&] {
          shown = ShowsBoxLine("Data from") && ShowsBoxLine("is required.");
          PushKey(gui::kKeyEsc);
        }});
  EXPECT_TRUE(shown);
  EXPECT_EQ(TopAs<ProfileSourceChooser>(), nullptr);
}

TEST_F(PathTest, TheChoosersRouteOpensTheRouteListToPickARoute) {
  // The layer does two jobs here: it makes the "Route" row appear and it meets the demand for
  // elevation data that stopped the test above.
  MountLayer();
  GetRouteRecords()[3].inUse = 1;
  OpenScreen(new ProfileSourceChooser(0));
  RunLoop();
  Key(gui::kKeyDown);
  Key(gui::kKeyDown);
  Key(gui::kKeyEnter);
  auto* list = TopAs<RouteListScreen>();
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->ProfilePick());
  EXPECT_EQ(TopAs<ProfileSourceChooser>(), nullptr);
  Key(gui::kKeyEsc);
}

TEST_F(PathTest, TheChooserOpensTheTrackProfileAndWithoutAMapSetNoPath) {
  // Ten track points give the nine legs expected below.
  FillTrack(10, 300);
  OpenScreen(new ProfileSourceChooser(0));
  RunLoop();
  Key(gui::kKeyEnter);
  auto* profile = TopAs<ElevationProfileScreen>();
  ASSERT_NE(profile, nullptr);
  EXPECT_EQ(profile->Profile().Source().kind, kProfileSourceTrack);
  EXPECT_EQ(profile->Profile().Legs(), 9);
  Key(gui::kKeyEsc);
  OpenScreen(new ProfileSourceChooser(0));
  RunLoop();
  Key(gui::kKeyDown);
  Key(gui::kKeyEnter);
  EXPECT_EQ(TopAs<PathDrawScreen>(), nullptr) << "no map set: nothing to draw on";
  EXPECT_EQ(TopAs<ProfileSourceChooser>(), nullptr);
  // The same two keys are pressed again with a map set in place, so the map set alone accounts for
  // the different outcome.
  MountLayer();
  OpenScreen(new ProfileSourceChooser(0));
  RunLoop();
  Key(gui::kKeyDown);
  Key(gui::kKeyEnter);
  auto* path = TopAs<PathDrawScreen>();
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(path->LeaveByEsc(), 1) << "the map page is not in cursor mode";
  // Leaves the drawing screen before the fixture's destructor frees the map set it was opened on.
  Key(gui::kKeyEsc);
}

}  // namespace
}  // namespace ostrel
