// The Goto command of the list screens and the waypoint it stores for a
// search result: question and answer, the temporary waypoints, the screen
// handed back to the page key, and the entered-coordinates waypoint record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "frame/settings/settings_store.h"
#include "geodesy/datums/datum_conversion.h"
#include "geodesy/earth/geoid_height.h"
#include "navigation/fix/fix_pipeline.h"
#include "navigation/guidance/goto_from_list.h"
#include "navigation/guidance/goto_target.h"
#include "frame/time/gps_clock.h"
#include "navigation/fix/navigation_state.h"
#include "navigation/stores/waypoint_message_store.h"
#include "navigation/stores/waypoint_name_index.h"
#include "navigation/stores/waypoint_store.h"
#include "navigation/stores/store_coordinate_waypoint.h"
#include "tests/ui/ui_test_kit.h"
#include "ui/titled_screen.h"

namespace ostrel {
namespace {

// Radians in one degree. Fixes and waypoint records hold radians, while the tests are written in
// degrees.
constexpr double kDeg = 0.017453292519943295;
// Week and seconds go to both the clock and the fix, and the expected time stamp of a stored
// waypoint is worked out from them.
constexpr int16_t kWeek = 2000;
constexpr double kSeconds = 100000.0;

// Stands in for the window beneath a list. Key presses end here with 0 and never reach
// TitledScreen, so a page key is recorded and not acted on; other messages take the normal way.
class KeyRecorder : public TitledScreen {
 public:
  KeyRecorder() : TitledScreen("Page", false) {}
  int Message(const gui::GuiMessage& message) override {
    if (message.type != gui::kMsgKeyDown) return TitledScreen::Message(message);
    keys.push_back(message.parameter);
    return 0;
  }
  std::vector<int> keys;
};

class GotoFromListTest : public testing::ScreenTest {
 protected:
  // The tests count on empty stores: one expects a single indexed name after a single store. The
  // index is rebuilt after the waypoint store it is made from. The valid fix at 45 N 10 E is
  // needed because a Goto stays off without one.
  void SetUp() override {
    WaypointStore::Validate(2);
    WaypointMessageStore::Validate(2);
    WaypointNameIndex::Rebuild();
    InstallNavigationTargetReceivers();
    ClearGoto();
    StoreGpsClock(kSeconds, kWeek);
    PositionFix fix{};
    fix.latitude = 45.0 * kDeg;
    fix.longitude = 10.0 * kDeg;
    fix.week = kWeek;
    fix.secondsOfWeek = kSeconds;
    fix.fixMode = 3;
    fix.valid = 1;
    ProcessNewFix(fix, FixHeader{}, VelocityRecord{});
  }
  // Goto, navigation state and stores outlive the fixture, so they are cleared again for whatever
  // test runs next in the process.
  void TearDown() override {
    ClearGoto();
    InitNavigationState(2);
    WaypointStore::Validate(2);
    WaypointMessageStore::Validate(2);
    WaypointNameIndex::Rebuild();
  }
  // Answers the question by key: Yes is the button in front, so ENTER on
  // it; ESC answers No.
  void AnswerWith(int key) {
    // Must be called before GotoFromList, which waits for the answer inside the call. The key is
    // pushed at the first idle moment; later idle calls return false, so it is sent only once.
    scripted_ = false;
    SetIdle([this, key]() {
      if (scripted_) return false;
      scripted_ = true;
      PushKey(key);
      return true;
    });
  }
  // Copies at most 8 characters and no terminator; a shorter name keeps the zero bytes of the
  // cleared record. Returns what the store's Add gives, which the tests use as the waypoint's
  // number.
  int AddWaypoint(const char* name, double latDeg, double lonDeg) {
    WaypointRecord record{};
    std::memcpy(record.name, name, std::min<size_t>(std::strlen(name), 8));
    record.latitude = latDeg * kDeg;
    record.longitude = lonDeg * kDeg;
    record.status = kWaypointInUse;
    return WaypointStore::Add(record);
  }
  // Gives -1 when there is no Goto leg, so one comparison checks both that a Goto runs and where
  // it leads.
  static int GotoDestination() {
    LegRecord leg{};
    RoutePointRef from{}, to{};
    return GetGotoLeg(leg, from, to) ? to.waypoint : -1;
  }
  bool scripted_ = false;
};

TEST_F(GotoFromListTest, SearchResultBecomesWaypoint1003AndTheScreenGoes) {
  auto* page = new KeyRecorder;
  desktop_->Add(page, true);
  auto* list = new TitledScreen("Results", false);
  desktop_->Add(list, true);
  // Put there beforehand so that its deletion by the Goto can be seen further down.
  StoreCoordinateWaypoint(kGisFeatureWaypoint, 0.1, 0.1, "FEATURE");

  // No Goto is running, so no answer is scripted. The final false lets the list close; the test
  // that passes true there finds its list still on top.
  EXPECT_EQ(GotoFromList(list, kSearchResultWaypoint, "ZURICH MAIN STATION", 47.378 * kDeg,
                         8.540 * kDeg, true, false),
            1);
  // Delivers what the call left in the queue before the windows and the recorded keys are checked.
  RunLoop();

  EXPECT_EQ(GotoDestination(), kSearchResultWaypoint);
  WaypointRecord record{};
  ASSERT_EQ(WaypointStore::Get(record, kSearchResultWaypoint), 1);
  // The record's name takes the first 8 of the 19 characters. The whole text goes to the message
  // store, filled with blanks to its fixed length, so both strings are built with an explicit
  // size.
  EXPECT_EQ(std::string(record.name, 8), "ZURICH M");
  EXPECT_EQ(record.status, kWaypointEntered);
  char message[kWaypointMessageLength];
  ASSERT_EQ(WaypointMessageStore::Get(kSearchResultWaypoint, message), 1);
  EXPECT_EQ(std::string(message, sizeof message), "ZURICH MAIN STATION           ");
  EXPECT_EQ(WaypointStore::Get(record, kGisFeatureWaypoint), 0) << "the GIS feature point is deleted";
  EXPECT_EQ(desktop_->TopWindow(), page);
  EXPECT_EQ(page->keys, std::vector<int>{gui::kKeyPage}) << "the page key goes on to the window beneath";
}

TEST_F(GotoFromListTest, NoLeavesTheGotoAndTheScreenAlone) {
  const int first = AddWaypoint("FIRST", 45.1, 10.0);
  const int second = AddWaypoint("SECOND", 45.2, 10.0);
  // A Goto must already be running, or there would be nothing to ask about replacing.
  ASSERT_EQ(StartGoto(first), 1);
  auto* list = new TitledScreen("List", false);
  desktop_->Add(list, true);

  AnswerWith(gui::kKeyEsc);
  EXPECT_EQ(GotoFromList(list, second, "SECOND", 0, 0, false, false), 0);
  EXPECT_EQ(GotoDestination(), first);
  EXPECT_EQ(desktop_->TopWindow(), list);
}

TEST_F(GotoFromListTest, YesReplacesTheGotoAndKeepsTheScreenWhenAsked) {
  const int first = AddWaypoint("FIRST", 45.1, 10.0);
  const int second = AddWaypoint("SECOND", 45.2, 10.0);
  ASSERT_EQ(StartGoto(first), 1);
  auto* list = new TitledScreen("List", false);
  desktop_->Add(list, true);

  AnswerWith(gui::kKeyEnter);
  EXPECT_EQ(GotoFromList(list, second, "SECOND", 0, 0, false, true), 1);
  EXPECT_EQ(GotoDestination(), second);
  EXPECT_EQ(desktop_->TopWindow(), list);
}

TEST_F(GotoFromListTest, WithoutAFixTheGotoStaysOff) {
  const int w = AddWaypoint("THERE", 45.1, 10.0);
  // Wipes the fix made by SetUp. The call still returns 1 although no leg results, so that value
  // alone does not prove that a Goto is running.
  GetCurrentFixBlock() = CurrentFixBlock{};
  EXPECT_EQ(GotoFromList(nullptr, w, "THERE", 0, 0, true, true), 1);
  EXPECT_EQ(GotoDestination(), -1);
}

class StoreCoordinateWaypointTest : public GotoFromListTest {};

TEST_F(StoreCoordinateWaypointTest, NewSlotIsIndexedAndSitsOnTheGeoidInWgs84) {
  // With a primary datum other than WGS 84 the conversion on storing shows in the result. The
  // ScreenTest destructor puts the factory settings back.
  WriteSetting(setting::PrimaryDatum, int16_t{12});
  const double lat = 52.0 * kDeg, lon = 5.0 * kDeg;
  const int slot = StoreCoordinateWaypointWithIcon(-1, lat, lon, "TOWER   ", 7);
  ASSERT_GE(slot, 0);
  // ConvertDatum changes its arguments in place, so it works on copies and the entered position
  // stays as it was.
  double wLat = lat, wLon = lon;
  ConvertDatum(kDatumToWgs84, 12, 1, wLat, wLon);
  WaypointRecord record{};
  ASSERT_EQ(WaypointStore::Get(record, slot), 1);
  EXPECT_NEAR(record.latitude, wLat, 1e-12);
  EXPECT_NEAR(record.longitude, wLon, 1e-12);
  EXPECT_FLOAT_EQ(record.height, GeoidHeight(wLat, wLon));
  EXPECT_EQ(record.icon, 7);
  // Seconds counted from GPS week 0: 2000 x 604800 + 100000 = 1209700000, which fits in 32
  // unsigned bits.
  EXPECT_EQ(record.time, uint32_t(kWeek) * 604800u + uint32_t(kSeconds));
  int found = -1;
  EXPECT_EQ(WaypointStore::FindByName("TOWER", found), 1);
  EXPECT_EQ(found, slot);
  EXPECT_EQ(WaypointNameIndex::Count(), 1);
  char message[kWaypointMessageLength];
  EXPECT_EQ(WaypointMessageStore::Get(slot, message), 0) << "a short name has no message";
}

TEST_F(StoreCoordinateWaypointTest, FullStoreGivesMinusOne) {
  // Each name differs, W0, W1 and so on, and each Add has to succeed, so the store is really full
  // when the next waypoint asks for a new slot with -1.
  for (int i = 0; i < kUserWaypointSlots; ++i) {
    const std::string name = "W" + std::to_string(i);
    ASSERT_GE(AddWaypoint(name.c_str(), 0.0, 0.0), 0);
  }
  EXPECT_EQ(StoreCoordinateWaypoint(-1, 0.0, 0.0, "ONE MORE"), -1);
}

}  // namespace
}  // namespace ostrel
