// The street address screen on the demonstration town: a street chosen
// from its list fills the number block and places the default number on
// the street segment; a typed number moves the point along the segment
// as the ranges say (a number off the block: the error and the middle);
// Mark opens the mark screen with an "Adrs" name and the composed message;
// OK answers temporary waypoint 1001 in WGS 84 whatever the display datum;
// the range lookup leaves the engine where it was.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "frame/settings/settings_fields.h"
#include "frame/settings/settings_store.h"
#include "mapdb/db/db_engine.h"
#include "platform/gui/base/gui_constants.h"
#include "screens/common/screen_messages.h"
#include "screens/waypoints/details/map_position_screen.h"
#include "screens/waypoints/edit/waypoint_creation.h"
#include "screens/waypoints/edit/waypoint_mark_screen.h"
#include "screens/waypoints/find/find_by_list_screen.h"
#include "screens/waypoints/find/find_by_name_dialog.h"
#include "screens/waypoints/find/map_search_screen.h"
#include "screens/waypoints/find/name_result_screen.h"
#include "screens/waypoints/search/record_cursor.h"
#include "screens/waypoints/find/select_region_screen.h"
#include "screens/waypoints/find/street_address_screen.h"
#include "tests/screens/waypoints/demo_search_fixture.h"
#include "tests/screens/waypoints/find/answer_recorder.h"
#include "tests/support/shown_text.h"
#include "ui/base/standard_fonts.h"
#include "ui/entry/masked_edit_field.h"
#include "ui/dialogs/message_box.h"

namespace ostrel {
namespace {

using testing::AnswerRecorder;
using demo::DemoPosition;
using demo::DemoStreetSegment;

class StreetAddressTest : public testing::DemoSearchTest {
 protected:
  StreetAddressTest() {
    streets_ = GroupOfLayer(demo::kDemoStreets);
    beneath_ = new AnswerRecorder();
    OpenScreen(beneath_);
    SetFix(45.0, 16.0, 240, 3, true);
    AddressListMode() = 1;
  }
  ~StreetAddressTest() override {
    AddressListMode() = 0;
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
  // Opens the screen and chooses the first street whose name begins with
  // the letters.
  StreetAddressScreen* ChooseStreet(const std::string& letters, uint8_t purpose) {
    auto* screen = new StreetAddressScreen("Address", uint8_t(streets_), purpose, 0);
    OpenScreen(screen);
    RunLoop();
    EXPECT_NE(TopAs<FindByNameDialog>(), nullptr) << "the street list's name dialog";
    Type(letters);
    Press(gui::kKeyEnter);
    EXPECT_NE(TopAs<NameResultScreen>(), nullptr);
    Press(gui::kKeyEnter);
    EXPECT_EQ(TopAs<StreetAddressScreen>(), screen);
    return screen;
  }
  // The segment of the street record (its main record number).
  const DemoStreetSegment* SegmentOf(const StreetAddressScreen& screen) {
    const RecordCursor cursor = RecordCursor::ForMapSetGroup(uint8_t(streets_));
    uint32_t current = 0;
    DbGetCurrentRecord(current, cursor.Database);
    for (const DemoStreetSegment& s : Town().streets)
      if (s.shown == screen.StreetName() && s.record == DbAddressSlot(current)) return &s;
    return nullptr;
  }
  // The point at fraction t of a segment, in map units.
  static MapUnitPoint Along(const DemoStreetSegment& s, double t) {
    const demo::DemoLonLat a = demo::DemoToLonLat(s.from), b = demo::DemoToLonLat(s.to);
    return {a.longitude + t * (b.longitude - a.longitude), -(a.latitude + t * (b.latitude - a.latitude))};
  }
  static double Metres(MapUnitPoint a, MapUnitPoint b) {
    return std::hypot((a.x - b.x) * demo::kDemoMetresPerDegreeLongitude,
                      (a.y - b.y) * demo::kDemoMetresPerDegreeLatitude);
  }
  // Enters a number in the number field (ENTER starts and ends editing).
  void EnterNumber(StreetAddressScreen* screen, const std::string& digits) {
    ASSERT_TRUE(screen->NumberField()->HasFocus());
    Press(gui::kKeyEnter);
    for (size_t i = 0; i < digits.size(); ++i) Press(gui::kKeyLeft);  // to the first place
    Type(digits);
    Press(gui::kKeyEnter);
  }

  int streets_ = -1;
  AnswerRecorder* beneath_ = nullptr;
};

TEST_F(StreetAddressTest, AChosenStreetFillsTheBlockAndPlacesTheNumber) {
  StreetAddressScreen* screen = ChooseStreet("JAV", kPurposeGoto);
  ASSERT_TRUE(screen->StreetChosen());
  EXPECT_STREQ(screen->StreetName(), "Javor St");
  const DemoStreetSegment* segment = SegmentOf(*screen);
  ASSERT_NE(segment, nullptr);
  // The first segment (k = 0): 2..20 on the first side, 1..19 on the second.
  EXPECT_STREQ(screen->Block().numberLabel, "20-2");
  EXPECT_STREQ(screen->Block().blockLabel, "19-1");
  EXPECT_STREQ(screen->Block().mask, "cc");
  EXPECT_STREQ(screen->NumberField()->Text(), "20");
  EXPECT_LT(Metres(screen->PlacedPoint(), Along(*segment, 1.0)), 1.0) << "20: the segment's end";
  EXPECT_STREQ(screen->SideA().zip, segment->zip.c_str());
  EXPECT_NE(std::string(screen->SummaryText()).find(segment->zip), std::string::npos);
  EXPECT_TRUE(testing::ShowsText(display_.Surface(), "20-2", ListRowFont()));
  EXPECT_TRUE(testing::ShowsText(display_.Surface(), "19-1", ListRowFont()));
  EXPECT_TRUE(Shows("Javor St"));

  EnterNumber(screen, "14");
  EXPECT_STREQ(screen->Block().number, "14");
  EXPECT_LT(Metres(screen->PlacedPoint(), Along(*segment, 12.0 / 18)), 1.0);
  EnterNumber(screen, "17");
  EXPECT_STREQ(screen->Block().number, "17");
  EXPECT_LT(Metres(screen->PlacedPoint(), Along(*segment, 16.0 / 18)), 1.0) << "17 on the odd side";
  // A number the segment does not hold: the error, and the middle.
  EnterNumber(screen, "55");
  EXPECT_NE(TopAs<MessageBoxWindow>(), nullptr) << "The street number was not within the block.";
  Press(gui::kKeyEnter);
  EXPECT_LT(Metres(screen->PlacedPoint(), Along(*segment, 0.5)), 1.0);
}

TEST_F(StreetAddressTest, TheRangeLookupLeavesTheEngineWhereItWas) {
  StreetAddressScreen* screen = ChooseStreet("KES", kPurposeGoto);
  const RecordCursor cursor = RecordCursor::ForMapSetGroup(uint8_t(streets_));
  ASSERT_TRUE(PositionCursorByName(cursor, "Vrba St", 2, 1));
  uint32_t before = 0;
  DbGetCurrentRecord(before, cursor.Database);
  double t = -1;
  EXPECT_TRUE(screen->LocateHouseNumber("8", t));
  EXPECT_NEAR(t, 6.0 / 18, 1e-12);
  uint32_t after = 0;
  DbGetCurrentRecord(after, cursor.Database);
  EXPECT_EQ(after, before);
  EXPECT_FALSE(screen->LocateHouseNumber("999", t)) << "a failed lookup";
  DbGetCurrentRecord(after, cursor.Database);
  EXPECT_EQ(after, before);
}

TEST_F(StreetAddressTest, MarkOpensTheMarkScreenWithAnAddressName) {
  StreetAddressScreen* screen = ChooseStreet("JAV", kPurposeGoto);
  EnterNumber(screen, "14");
  Press(gui::kKeyDown);  // street
  Press(gui::kKeyDown);  // Mark
  Press(gui::kKeyEnter);
  auto* mark = TopAs<WaypointMarkScreen>();
  ASSERT_NE(mark, nullptr);
  for (gui::GuiWidget* window : Windows()) EXPECT_EQ(dynamic_cast<StreetAddressScreen*>(window), nullptr);
  EXPECT_TRUE(Shows("Adrs001"));
  Press(gui::kKeyEnter);  // Save
  const int slot = FindWaypointByName("Adrs001");
  ASSERT_GE(slot, 0);
  EXPECT_EQ(MessageOf(slot).rfind("14 Javor St", 0), 0u) << MessageOf(slot);
}

TEST_F(StreetAddressTest, OkAnswersTheAddressAsWaypoint1001InWgs84) {
  WriteSetting(setting::PrimaryDatum, int16_t{1});  // NAD27 shown
  StreetAddressScreen* screen = ChooseStreet("KES", kPurposeNearestReference);
  EXPECT_TRUE(Shows("OK"));
  const MapUnitPoint placed = screen->PlacedPoint();
  Press(gui::kKeyDown);
  Press(gui::kKeyDown);
  Press(gui::kKeyEnter);
  ASSERT_EQ(beneath_->ChosenWaypoints(), (std::vector<int>{kAnsweredMapObjectWaypoint}));
  const WaypointRecord stored = Stored(kAnsweredMapObjectWaypoint);
  EXPECT_NEAR(stored.latitude, -placed.y * testing::kDeg, 1e-7);
  EXPECT_NEAR(stored.longitude, placed.x * testing::kDeg, 1e-7);
  EXPECT_EQ(std::string(stored.name, 8), "20 Keste") << "number and street";
}

TEST_F(StreetAddressTest, ViewShowsThePlacedPointAndTheMarkKeyMarksIt) {
  StreetAddressScreen* screen = ChooseStreet("KES", kPurposeGoto);
  const MapUnitPoint placed = screen->PlacedPoint();
  Press(gui::kKeyUp);     // Mark
  Press(gui::kKeyRight);  // View
  Press(gui::kKeyEnter);
  auto* view = TopAs<MapPositionScreen>();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->Title(), "Kesten St");
  EXPECT_NEAR(view->Latitude(), -placed.y * testing::kDeg, 1e-6);
  EXPECT_NEAR(view->Longitude(), placed.x * testing::kDeg, 1e-6);
  Press(gui::kKeyEsc);
  EXPECT_EQ(TopAs<StreetAddressScreen>(), screen) << "View leaves the screen open";
  // The Mark key with a street chosen names the point as the button does.
  Press(gui::kKeyMark);
  ASSERT_NE(TopAs<WaypointMarkScreen>(), nullptr);
  EXPECT_TRUE(Shows("Adrs001"));
}

TEST_F(StreetAddressTest, LeavingTheStreetListWithoutAChoiceClosesTheScreen) {
  auto* screen = new StreetAddressScreen("Address", uint8_t(streets_), kPurposeGoto, 0);
  OpenScreen(screen);
  RunLoop();
  Press(gui::kKeyEsc);  // the name dialog
  EXPECT_EQ(TopAs<AnswerRecorder>(), beneath_);
}

}  // namespace
}  // namespace ostrel
