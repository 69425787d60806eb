// Making and storing waypoints: the fix quality of a new record, the
// display datum checked against PROJ's cs2cs, the next free name, the store
// step's questions, replace and error boxes, and the stored-from-coordinates
// waypoints with their titles.
#include "screens/waypoints/edit/waypoint_creation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "frame/settings/settings_store.h"
#include "geodesy/datums/datum_conversion.h"
#include "geodesy/datums/datum_table.h"
#include "geodesy/earth/geoid_height.h"
#include "frame/base/status_flags.h"
#include "navigation/fix/initial_fix_record.h"
#include "navigation/guidance/goto_target.h"
#include "navigation/stores/nav_math.h"
#include "navigation/guidance/simulator.h"
#include "navigation/stores/waypoint_message_store.h"
#include "navigation/stores/waypoint_name_index.h"
#include "platform/gui/text/text_codec.h"
#include "navigation/guidance/destination_caption.h"
#include "navigation/stores/store_coordinate_waypoint.h"
#include "tests/screens/waypoints/waypoint_fixture.h"
#include "tests/support/maths_constants.h"
#include "tests/support/tool_filter.h"
#include "ui/screen/titled_screen.h"

namespace ostrel {
namespace {

using testing::kDatumNad27;
using testing::kDeg;
using testing::kSecondsPerWeek;
using testing::Key;
using testing::Note;
using testing::TapNo;
using testing::TapYes;

// The same number is written to the datum setting and passed to the cs2cs helper and ConvertDatum,
// so all three must agree on its meaning.
constexpr int16_t kDatumOsgb36 = 31;

// Calls the creation functions directly and reads the result back from the waypoint, message,
// route and Goto stores. A new record holds radians in the display datum and a height above the
// geoid, while a stored one holds WGS 84 and a height above the ellipsoid, so expected values are
// converted between the two. Questions and boxes are answered by a script queued before the call.
class WaypointCreationTest : public testing::WaypointScreenTest {
 protected:
  // A record named `name` at the position (degrees, display datum), height
  // above the geoid.
  static NewWaypointRecord Record(const char* name, double latDeg, double lonDeg, float height = 0.0f) {
    // The zeroed name supplies the terminator that strncpy leaves out for a long name. The datum
    // is read at this moment, so a test that changes the setting must do so before building its
    // record.
    NewWaypointRecord r{};
    r.datum = ReadSetting(setting::PrimaryDatum);
    r.position.latitude = latDeg * kDeg;
    r.position.longitude = lonDeg * kDeg;
    r.position.height = height;
    std::strncpy(r.name, name, sizeof r.name - 1);
    return r;
  }
  // An owner screen on the desktop, which the store step closes.
  gui::GuiWidget* Owner() {
    // The close asked for by the store step shows up only once the loop has run, so tests call
    // RunLoop before they look at the windows.
    auto* owner = new TitledScreen("Mark", false);
    desktop_->Add(owner, true);
    return owner;
  }
  // Builds the string from the whole buffer because the stored text is padded with blanks and not
  // terminated: the 11 characters of "BY THE LAKE" come back as 30.
  static std::string Message(int slot) {
    char text[kWaypointMessageLength];
    return WaypointMessageStore::Get(slot, text) ? std::string(text, sizeof text) : std::string("(none)");
  }
  // Compares the number of indexed names with the number of slots in use, adding up the 1 that Get
  // returns for a used slot. Names and order are not compared, so an entry pointing at the wrong
  // slot would need a lookup by name to show.
  static bool IndexMatchesStore() {
    int inUse = 0;
    for (int i = 0; i < kUserWaypointSlots; ++i) {
      WaypointRecord w{};
      inUse += WaypointStore::Get(w, i);
    }
    return WaypointNameIndex::Count() == inUse;
  }
};

TEST_F(WaypointCreationTest, FixQualityFollowsTheFixAndTheElevationMode) {
  struct Case {
    const char* what;
    bool fix;
    uint32_t fixMode;
    bool received;
    int32_t elevationMode;
    int32_t quality;
  };
  // The fix mode alone does not settle the quality. Mode 2 becomes 3D once the elevation mode is
  // 1, and mode 3 still gives none when the fix was not received.
  const Case cases[] = {
      {"no fix", false, 0, false, 0, kFixQualityNone},
      {"2D", true, 2, true, 0, kFixQuality2d},
      {"2D with the user's elevation", true, 2, true, 1, kFixQuality3d},
      {"3D", true, 3, true, 0, kFixQuality3d},
      {"3D not from the receiver", true, 3, false, 0, kFixQualityNone},
      {"entered position", true, 0, true, 0, kFixQualityNone},
  };
  for (const Case& c : cases) {
    // Written for each row, because the setting would otherwise carry over from the row before and
    // turn a plain 2D fix into a 3D one.
    WriteSetting(setting::ElevationMode, c.elevationMode);
    if (c.fix) {
      SetFix(45.0, 7.0, 500.0f, c.fixMode, c.received);
    } else {
      ClearFix();
    }
    NewWaypointRecord record{};
    InitNewWaypointRecord(record, nullptr);
    EXPECT_EQ(record.fixQuality, c.quality) << c.what;
    if (c.fix) {
      // The fix height of 500 m is above the ellipsoid, and the record wants it above the geoid,
      // so the geoid height at that place is taken off.
      EXPECT_NEAR(record.position.height, 500.0f - GeoidHeight(45.0 * kDeg, 7.0 * kDeg), 1e-3) << c.what;
    }
  }
  // The simulator's fixes count as three-dimensional.
  SetFix(45.0, 7.0, 500.0f, 3, false);
  // The route has to be created after the fix is set, since that fix becomes the starting position
  // checked below. One step must then run before the record is made, so that the present fix is a
  // simulated one.
  ASSERT_EQ(CreateSimulatorRoute(kSimulatorUserHeading, 10.0f, 0.0f, true), 1);
  RunSimulatorStep();
  NewWaypointRecord simulated{};
  InitNewWaypointRecord(simulated, nullptr);
  EXPECT_EQ(simulated.fixQuality, kFixQuality3d);
  StopSimulator();
  // Read after the simulator has moved and stopped, which shows that neither the step nor the stop
  // overwrote the starting position.
  const PositionFix initial = GetInitialFixRecord();
  EXPECT_DOUBLE_EQ(initial.latitude, 45.0 * kDeg) << "the fix the simulation started from";
  EXPECT_DOUBLE_EQ(initial.longitude, 7.0 * kDeg);
}

TEST_F(WaypointCreationTest, WithoutAFixAMapPointHasNoHeightAndNoneGivesTheGridDefault) {
  ClearFix();
  // Longitude comes first in this type: the point is 46.25 north, 7.5 east.
  const MapPointDegrees point{7.5, 46.25};
  NewWaypointRecord record{};
  InitNewWaypointRecord(record, &point);
  EXPECT_EQ(record.fixQuality, kFixQualityNone);
  EXPECT_DOUBLE_EQ(record.position.latitude, 46.25 * kDeg);
  EXPECT_DOUBLE_EQ(record.position.longitude, 7.5 * kDeg);
  // A map point brings no height, so zero on the ellipsoid is assumed. Above the geoid that is 0
  // minus the geoid height, hence the sign.
  EXPECT_FLOAT_EQ(record.position.height, -GeoidHeight(46.25 * kDeg, 7.5 * kDeg)) << "0 m above the ellipsoid";
  NewWaypointRecord fallback{};
  InitNewWaypointRecordDefault(fallback);
  NewWaypointRecord noPoint{};
  // With neither a fix nor a point, the general function must end at the same position as the
  // explicit default. Only the positions are compared; the quality is checked for the explicit
  // default alone.
  InitNewWaypointRecord(noPoint, nullptr);
  EXPECT_EQ(fallback.fixQuality, kFixQualityGiven);
  EXPECT_EQ(noPoint.position.latitude, fallback.position.latitude) << "the primary grid's default position";
  EXPECT_EQ(noPoint.position.longitude, fallback.position.longitude);
}

TEST_F(WaypointCreationTest, MapPointsKeepTheirPlaceThroughTheDisplayDatum) {
  struct Case {
    int16_t datum;
    MapPointDegrees point;
  };
  const Case cases[] = {{kDatumOsgb36, {-1.5, 52.0}}, {kDatumNad27, {-100.25, 40.5}}};
  ClearFix();
  for (const Case& c : cases) {
    // The setting must be in place before the record is made, because the map point is converted
    // into whatever display datum is set at that time.
    WriteSetting(setting::PrimaryDatum, c.datum);
    const double lat = c.point.latitude * kDeg, lon = c.point.longitude * kDeg;
    NewWaypointRecord record{};
    InitNewWaypointRecord(record, &c.point);
    // The helper takes longitude before latitude but returns latitude first, in radians.
    const auto [refLat, refLon] = testing::Cs2csToDatum(c.datum, c.point.longitude, c.point.latitude);
    EXPECT_NEAR(record.position.latitude, refLat, 1e-9) << "display latitude as cs2cs gives it";
    EXPECT_NEAR(record.position.longitude, refLon, 1e-9);
    // A shift of 1e-7 radians is about 0.6 m on the ground, a hundred times the 1e-9 allowed
    // above. It proves that the datum really moves the point, so the round trip below cannot pass
    // by converting nothing in either direction.
    EXPECT_GT(std::fabs(record.position.latitude - lat) + std::fabs(record.position.longitude - lon), 1e-7)
        << "the datum shift is there";

    // The record made from a map point is named by hand here. With no owner and an ask flag of 0
    // the store step needs no script.
    std::strcpy(record.name, "MAPPT");
    const int slot = StoreNewWaypoint(record, nullptr, 0);
    WaypointRecord stored{};
    ASSERT_EQ(WaypointStore::Get(stored, slot), 1);
    EXPECT_NEAR(stored.latitude, lat, 1e-9) << "stored back as the map point";
    EXPECT_NEAR(stored.longitude, lon, 1e-9);

    // A WGS 84 map position converted to the display datum before the call.
    double dLat = lat, dLon = lon;
    // ConvertDatum changes its last two arguments in place, so it works on copies and lat and lon
    // stay available as the expected WGS 84 values.
    ConvertDatum(kWgs84ToDatum, c.datum, 1, dLat, dLon);
    const int coordinate = StoreCoordinateWaypoint(-1, dLat, dLon, "COORD");
    ASSERT_EQ(WaypointStore::Get(stored, coordinate), 1);
    EXPECT_NEAR(stored.latitude, lat, 1e-9);
    EXPECT_NEAR(stored.longitude, lon, 1e-9);
    // Unlike the map point above, which sits on the ellipsoid, a waypoint stored from coordinates
    // has height 0 above the geoid. Its stored height is therefore the geoid height itself.
    EXPECT_FLOAT_EQ(stored.height, GeoidHeight(stored.latitude, stored.longitude)) << "on the geoid";
    // Empties the stores so that the second datum's MAPPT and COORD are new records and do not
    // overwrite those of the first.
    ResetStores();
  }
}

TEST_F(WaypointCreationTest, NextNameIsTheFirstFreeNumber) {
  AddWaypoint("WPT001", 1, 1);
  AddWaypoint("WPT003", 1, 2);
  NewWaypointRecord record{};
  // The number in the name and the slot are found independently. 001 and 003 are taken, so the
  // name gets 002, while slots 0 and 1 are taken and the record gets slot 2.
  ASSERT_EQ(MakeNextWaypointName(record, nullptr, "WPT"), 0);
  EXPECT_STREQ(record.name, "WPT002");
  EXPECT_EQ(record.slot, 2);
  EXPECT_EQ(FindWaypointByName("WPT003  "), 1) << "trailing blanks are ignored";
  EXPECT_EQ(FindWaypointByName("WPT004"), -1);
  // The prefix is cut to seven characters to fit three digits, ten in all. That is two more than
  // the eight name bytes a stored waypoint keeps.
  ASSERT_EQ(MakeNextWaypointName(record, nullptr, "WAYPOINT-LONG"), 0);
  EXPECT_STREQ(record.name, "WAYPOIN001") << "a long prefix leaves room for the number";
}

TEST_F(WaypointCreationTest, FullStoreShowsItsBoxAndKeepsTheOwnerWhenNaming) {
  for (int i = 0; i < kUserWaypointSlots; ++i) ASSERT_GE(AddWaypoint("W" + std::to_string(i), 0, 0), 0);
  gui::GuiWidget* owner = Owner();
  // Queued before the call because the box is answered while the call is still running. The text
  // is noted first, since Esc then closes the box.
  Script({Note("Full!"), Key(gui::kKeyEsc)});
  NewWaypointRecord record{};
  EXPECT_EQ(MakeNextWaypointName(record, owner, "WPT"), 1);
  EXPECT_TRUE(Noted("Full!")) << "\"Waypoint$Memory$Full!\"";
  // A pending close would take effect here, so the owner still being on top proves that naming did
  // not ask for one.
  RunLoop();
  EXPECT_EQ(desktop_->TopWindow(), owner);

  Script({Note("Full!"), Key(gui::kKeyEsc)});
  // The same full store gives a different ending here: the result is -1 as for a refused replace,
  // but the owner is closed, which a refusal does not do.
  EXPECT_EQ(StoreNewWaypoint(Record("ONEMORE", 1, 1), owner, 1), -1);
  EXPECT_TRUE(Noted("Full!"));
  RunLoop();
  EXPECT_TRUE(Windows().empty()) << "storing closes the owner even when the store is full";
}

TEST_F(WaypointCreationTest, NewWaypointIsIndexedWithItsMessageAndClosesTheOwner) {
  gui::GuiWidget* owner = Owner();
  NewWaypointRecord record = Record("CABIN", 46.0, 8.0, 1200.0f);
  record.icon = 5;
  // The flag accompanies the text: the message is expected in the store after both have been set.
  record.hasMessage = 1;
  std::strcpy(record.message, "BY THE LAKE");
  const int slot = StoreNewWaypoint(record, owner, 1);
  ASSERT_GE(slot, 0);
  WaypointRecord stored{};
  ASSERT_EQ(WaypointStore::Get(stored, slot), 1);
  EXPECT_EQ(std::string(stored.name, 5), "CABIN");
  EXPECT_EQ(stored.status, kWaypointInUse);
  EXPECT_EQ(stored.icon, 5);
  // The way back from geoid to ellipsoid: the geoid height that is subtracted when a record is
  // made from a fix is added again on storing.
  EXPECT_NEAR(stored.height, 1200.0f + GeoidHeight(46.0 * kDeg, 8.0 * kDeg), 1e-3);
  EXPECT_EQ(stored.time, uint32_t(testing::kClockWeek) * kSecondsPerWeek + uint32_t(testing::kClockSeconds));
  EXPECT_EQ(Message(slot), "BY THE LAKE                   ");
  EXPECT_EQ(FindWaypointByName("CABIN"), slot);
  RunLoop();
  EXPECT_TRUE(Windows().empty());
}

TEST_F(WaypointCreationTest, AskFlagZeroOverwritesInPlaceAndDropsTheMessage) {
  AddWaypoint("OTHER", 1, 1);
  const int home = AddWaypoint("HOME", 45, 7);
  ASSERT_EQ(WaypointMessageStore::Set(home, "OLD NOTE"), 1);
  // No script is queued, so a question here would go unanswered. The result must be the old slot,
  // and since OTHER was added first, that slot is not the first one.
  EXPECT_EQ(StoreNewWaypoint(Record("HOME", 45.5, 7.5), nullptr, 0), home);
  WaypointRecord stored{};
  WaypointStore::Get(stored, home);
  EXPECT_NEAR(stored.latitude, 45.5 * kDeg, 1e-12);
  // The new record has no message, and the old note must go with the old data or it would describe
  // a different place.
  EXPECT_EQ(Message(home), "(none)");
  EXPECT_EQ(WaypointNameIndex::Count(), 2);
  EXPECT_TRUE(IndexMatchesStore());
}

TEST_F(WaypointCreationTest, ReplaceQuestionsCanRefuseAndAReplaceMovesTheGotoAndTheRouteLegs) {
  const int a = AddWaypoint("A", 45.0, 7.0);
  const int home = AddWaypoint("HOME", 45.1, 7.0);
  const int c = AddWaypoint("C", 45.2, 7.0);
  ASSERT_TRUE(AddRoute(0, {a, home, c}));
  SetFix(44.9, 7.0, 0.0f, 3, true);
  ASSERT_EQ(StartGoto(home), 1);
  gui::GuiWidget* owner = Owner();
  // Only the longitude differs from the stored HOME, so the longitude alone tells below whether a
  // replace took place.
  const NewWaypointRecord moved = Record("HOME", 45.1, 7.3);

  Script({TapNo()});
  EXPECT_EQ(StoreNewWaypoint(moved, owner, 1), -1) << "no replace";
  // The questions come one after the other: first whether to replace, then whether to do so
  // although a route uses the waypoint. Refusing either one gives -1 and changes nothing.
  Script({TapYes(), TapNo()});
  EXPECT_EQ(StoreNewWaypoint(moved, owner, 1), -1) << "not while a route uses it";
  RunLoop();
  EXPECT_EQ(desktop_->TopWindow(), owner) << "a refusal leaves the owner open";
  WaypointRecord stored{};
  WaypointStore::Get(stored, home);
  EXPECT_NEAR(stored.longitude, 7.0 * kDeg, 1e-12) << "nothing changed";

  Script({TapYes(), TapYes()});
  EXPECT_EQ(StoreNewWaypoint(moved, owner, 1), home);
  // Both taps were used up, so both questions were really asked.
  EXPECT_EQ(Played(), 2u);
  LegRecord leg{}, expected{};
  RoutePointRef from{}, to{};
  ASSERT_EQ(RouteStore::GetLeg(0, 0, leg, from, to), 1);
  // The outputs come in the order back bearing, length, bearing. Leg 0 runs from A to HOME, so it
  // must show the move to 7.3 east.
  GreatCircle(45.0 * kDeg, 7.0 * kDeg, 45.1 * kDeg, 7.3 * kDeg, expected.backBearing, expected.length,
              expected.bearing);
  EXPECT_FLOAT_EQ(leg.length, expected.length) << "the route's legs follow the new position";
  EXPECT_FLOAT_EQ(leg.bearing, expected.bearing);
  ASSERT_EQ(GetGotoLeg(leg, from, to), 1);
  EXPECT_EQ(to.waypoint, home);
  // The Goto leg begins at the present fix, 44.9 north, and not at a waypoint of the route.
  GreatCircle(44.9 * kDeg, 7.0 * kDeg, 45.1 * kDeg, 7.3 * kDeg, expected.backBearing, expected.length,
              expected.bearing);
  EXPECT_FLOAT_EQ(leg.length, expected.length) << "the Goto starts again toward the new position";
  RunLoop();
  EXPECT_TRUE(Windows().empty());
}

TEST_F(WaypointCreationTest, FullMessageAreaKeepsTheWaypointWithoutMessage) {
  // Gives a message to a new waypoint per pass until no message slot is left. Waypoint slots must
  // still be free afterwards, or the store step would fail for the wrong reason.
  for (int i = 0; i < kWaypointMessageUsableSlots; ++i) {
    const int w = AddWaypoint("M" + std::to_string(i), 1, 1);
    ASSERT_EQ(WaypointMessageStore::Set(w, "NOTE"), 1);
  }
  NewWaypointRecord record = Record("NOTED", 2, 2);
  record.hasMessage = 1;
  std::strcpy(record.message, "NO ROOM");
  // The ask flag of 0 used below does not silence this box, so it still needs a key to close it.
  Script({Note("full!"), Key(gui::kKeyEnter)});
  const int slot = StoreNewWaypoint(record, nullptr, 0);
  EXPECT_TRUE(Noted("full!")) << "\"Waypoint$Message$area is$full!\"";
  EXPECT_GE(slot, 0);
  EXPECT_EQ(Message(slot), "(none)");
}

TEST_F(WaypointCreationTest, CoordinateTitlesBecomeNameAndMessage) {
  struct Case {
    const char* title;
    const char* name;     // the 8 stored name bytes, NULs as '.'
    const char* message;  // null for none, else the text before its blank padding
  };
  // Up to eight bytes, after trailing blanks are dropped, fit the name and leave no message. From
  // nine on, the name takes the first eight and the message up to 30. "A TITLE " ends in a blank
  // at its eighth byte, which is dropped too, and the two-byte character would begin at byte
  // eight, so that name stops at seven.
  const Case cases[] = {
      {"EIGHTCHR", "EIGHTCHR", nullptr},
      {"NINECHARS", "NINECHAR", "NINECHARS"},
      {"SHORT   ", "SHORT...", nullptr},
      {"A TITLE LONGER THAN THIRTY CHARACTERS", "A TITLE.", "A TITLE LONGER THAN THIRTY CHA"},
      // A two-byte character across the eighth byte stays out of the name.
      {"ABCDEFG\x88\x9f" "XYZ", "ABCDEFG.", "ABCDEFG\x88\x9f" "XYZ"},
  };
  // The provider is shared state of the text code, not of the fixture, so it is set back to null
  // after the loop.
  gui::SetDoubleByteTextProvider([]() { return true; });
  for (const Case& c : cases) {
    const int slot = StoreCoordinateWaypoint(-1, 0.1, 0.2, c.title);
    ASSERT_GE(slot, 0);
    char name[kWaypointNameLength];
    ASSERT_EQ(WaypointStore::GetName(slot, name), 1);
    // A full name has no terminator, so the string is built from the array size. The dots then
    // make the NUL bytes visible to the comparison.
    std::string shown(name, sizeof name);
    std::replace(shown.begin(), shown.end(), '\0', '.');
    EXPECT_EQ(shown, c.name) << c.title;
    const std::string message = c.message ? std::string(c.message) : "(none)";
    // The padding is 30 minus the length, an unsigned value, so an expected message in the table
    // must not exceed 30 characters.
    EXPECT_EQ(Message(slot), c.message ? message + std::string(30 - message.size(), ' ') : message) << c.title;
  }
  gui::SetDoubleByteTextProvider(nullptr);
  EXPECT_TRUE(IndexMatchesStore());
}

TEST_F(WaypointCreationTest, DisplayNamesAndTheDestinationCaption) {
  // The title is exactly 30 characters and fills the message without padding. The stored name
  // holds only its first eight bytes, so the full text below can only come from the message; PLAIN
  // has none and shows its name.
  const int entered = StoreCoordinateWaypoint(-1, 0.1, 0.2, "ZURICH MAIN STATION WEST EXIT!");
  const int plain = AddWaypoint("PLAIN", 1, 1);
  char text[40];
  GetWaypointDisplayName(entered, text, sizeof text);
  EXPECT_STREQ(text, "ZURICH MAIN STATION WEST EXIT!");
  GetWaypointDisplayName(plain, text, sizeof text);
  EXPECT_STREQ(text, "PLAIN");
  GetWaypointDisplayName(900, text, sizeof text);
  EXPECT_STREQ(text, "") << "a free slot";
  // The size counts the terminator: 6 leaves room for five characters.
  GetWaypointDisplayName(entered, text, 6);
  EXPECT_STREQ(text, "ZURIC");

  // Twenty bytes are just enough for "To:", 16 characters of the title and the terminator.
  char caption[20];
  FormatDestinationCaption(caption, sizeof caption);
  EXPECT_STREQ(caption, "To:") << "nothing navigated to";
  SetFix(47.0, 8.0, 0.0f, 3, true);
  ASSERT_EQ(StartGoto(entered), 1);
  FormatDestinationCaption(caption, sizeof caption);
  EXPECT_STREQ(caption, "To:ZURICH MAIN STAT") << "the first 16 characters of the title";
}

}  // namespace
}  // namespace ostrel
