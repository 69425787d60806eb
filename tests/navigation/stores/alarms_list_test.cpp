// The alarm lists: limits, eviction, switched alarms, arrival texts and the
// pending copies.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frame/device/alarms.h"
#include "navigation/guidance/arrival_alarm.h"
#include "frame/device/alarms_distances.h"
#include "frame/settings/settings_store.h"
#include "frame/language/ui_messages.h"
#include "navigation/stores/waypoint_message_store.h"
#include "navigation/stores/waypoint_store.h"
#include "platform/gui/text/text_codec.h"
#include "tests/support/text_number.h"

namespace ostrel {
namespace {

// Lets a test change the answer of an installed IsJapanese without installing another provider.
// TearDown sets it back.
bool g_japanese = false;
bool IsJapanese() { return g_japanese; }

// Alarm lists, settings and waypoint stores are global, so they are emptied both before and after
// each test.
class AlarmListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAlarms();
    ResetSettingsToFactory();
    WaypointStore::Validate(2);
    WaypointMessageStore::Validate(2);
  }
  void TearDown() override {
    ResetAlarms();
    ResetSettingsToFactory();
    WaypointStore::Validate(2);
    WaypointMessageStore::Validate(2);
    g_japanese = false;
    gui::SetDoubleByteTextProvider(nullptr);
  }

  // Walks the list from its head, which is the oldest alarm; front() is therefore the first raised
  // and back() the latest.
  static std::vector<AlarmKind> ListedKinds() {
    std::vector<AlarmKind> kinds;
    for (const AlarmRecord* r = AlarmListHead(); r; r = r->next) kinds.push_back(r->kind);
    return kinds;
  }
  static std::vector<int16_t> ListedSubjects() {
    std::vector<int16_t> subjects;
    for (const AlarmRecord* r = AlarmListHead(); r; r = r->next) subjects.push_back(r->subject);
    return subjects;
  }
  // Pads the name with blanks and leaves out a terminator; a name longer than the field is cut to
  // its size. The record needs kWaypointInUse, because an arrival at a free slot raises no alarm.
  static void PutWaypoint(int index, const char* name) {
    WaypointRecord record{};
    std::memset(record.name, ' ', sizeof record.name);
    std::memcpy(record.name, name, std::min(std::strlen(name), sizeof record.name));
    record.status = kWaypointInUse;
    ASSERT_EQ(WaypointStore::Put(record, index), 1);
  }
  // Builds an expected text from the message tables: the label message replaces the first %s of
  // the pattern message. Looking both up by number keeps the wording out of the tests. A pattern
  // without %s comes back unchanged.
  static std::string Filled(int pattern, int label) {
    std::string text = GetUiMessage(testing::TextNumber(pattern));
    const size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, GetUiMessage(testing::TextNumber(label)));
    return text;
  }
  // Ten switched alarms of distinct kinds, oldest first.
  static void RaiseTenOthers(bool withArrival) {
    SetPoorCoverageAlarm(true);
    SetLowBatteryAlarm(true);
    // Third place goes to either an arrival or the power-lost alarm, which leaves the other kind
    // free to be raised as the eleventh.
    if (withArrival) {
      PutWaypoint(5, "WP5");
      RaiseArrivalAlarm(5);
    } else {
      SetPowerLostAlarm(true);
    }
    RaiseXteAlarm(true);
    RaisePdopAlarm(true);
    SetLowMemoryAlarm(true);
    SetOutOfMemoryAlarm(true);
    SetFileTransferAlarm(true, "A.JOB");
    SetLossOfLockAlarm(true);
    ShowNoSdCardAlarm();
    ASSERT_EQ(AlarmListCount(), kAlarmListLimit);
  }
};

TEST_F(AlarmListTest, EleventhAlarmEvictsTheHead) {
  RaiseTenOthers(false);
  PutWaypoint(7, "WP7");
  // No arrival is listed yet, so the head makes room: poor coverage goes and low battery, raised
  // second, becomes the front.
  RaiseArrivalAlarm(7);
  const std::vector<AlarmKind> kinds = ListedKinds();
  ASSERT_EQ(kinds.size(), size_t(kAlarmListLimit));
  EXPECT_EQ(kinds.front(), AlarmKind::kLowBattery) << "poor coverage, the oldest, went";
  EXPECT_EQ(kinds.back(), AlarmKind::kArrival);
}

TEST_F(AlarmListTest, EleventhAlarmEvictsTheOldestArrivalFirst) {
  RaiseTenOthers(true);
  // The arrival stands third, behind two older alarms, yet it is the one to go. The list stays at
  // its limit with the new alarm at the end.
  SetPowerLostAlarm(true);
  const std::vector<AlarmKind> kinds = ListedKinds();
  ASSERT_EQ(kinds.size(), size_t(kAlarmListLimit));
  EXPECT_EQ(kinds.front(), AlarmKind::kPoorCoverage) << "the head stays";
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), AlarmKind::kArrival), 0);
  EXPECT_EQ(kinds.back(), AlarmKind::kPowerLost);
}

TEST_F(AlarmListTest, SwitchedAlarmIsListedOnceAndClearedByItsRaiser) {
  RaiseXteAlarm(true);
  // Raising a listed alarm again adds neither a list entry nor a pending copy. Clearing it twice
  // does no harm either.
  RaiseXteAlarm(true);
  EXPECT_EQ(AlarmListCount(), 1);
  EXPECT_EQ(PendingAlarmCount(), 1) << "a listed alarm is not shown again";
  RaiseXteAlarm(false);
  EXPECT_EQ(AlarmListCount(), 0);
  EXPECT_FALSE(IsAlarmActive(AlarmKind::kCrossTrackError));
  RaiseXteAlarm(false);
  EXPECT_EQ(AlarmListCount(), 0);
}

TEST_F(AlarmListTest, ArrivalTextHasTheLabelAndTheNameUpToItsFirstBlank) {
  WriteSetting(setting::DistanceUnits, int32_t{1});
  WriteSetting(setting::ArrivalAlarmDistance, int32_t{1});
  PutWaypoint(3, "HOME ONE");
  RaiseArrivalAlarm(3);
  AlarmRecord* record = FindAlarm(AlarmKind::kArrival, 3);
  ASSERT_NE(record, nullptr);
  // Units 1 with distance choice 1 select label 867. The name stops at its first blank, so "HOME
  // ONE" contributes only "HOME".
  EXPECT_EQ(std::string(record->text), Filled(666, 867) + "HOME");
  EXPECT_STREQ(record->title, GetUiMessage(testing::TextNumber(646)));
  EXPECT_EQ(record->subject, 3);
  EXPECT_EQ(record->id, -1);
  RaiseArrivalAlarm(3);
  EXPECT_EQ(AlarmListCount(), 1) << "the same waypoint is not listed twice";
  RaiseArrivalAlarm(4);
  EXPECT_EQ(AlarmListCount(), 1) << "a free slot raises nothing";
}

TEST_F(AlarmListTest, ArrivalTextAppendsTheWaypointMessage) {
  WriteSetting(setting::ArrivalAlarmDistance, int32_t{9});  // no such choice: the first ("Off")
  PutWaypoint(8, "DOCK");
  ASSERT_EQ(WaypointMessageStore::Set(8, "North pier"), 1);
  RaiseArrivalAlarm(8);
  const AlarmRecord* record = FindAlarm(AlarmKind::kArrival, 8);
  ASSERT_NE(record, nullptr);
  // Label 115 belongs to row 0, which stands in for the unknown choice 9. The waypoint message
  // follows the name after " - ".
  EXPECT_EQ(std::string(record->text), Filled(666, 115) + "DOCK - North pier");
}

TEST_F(AlarmListTest, NauticalRowTwoIsTheHundredFeetDistance) {
  const AlarmDistanceChoice& nautical = FindAlarmDistance(0, 2);
  const AlarmDistanceChoice& statute = FindAlarmDistance(1, 2);
  EXPECT_EQ(nautical.label, statute.label);
  // Units 0 and 1 show the same label in this row, so the metres have to match what it says: 100
  // feet x 0.3048 = 30.48.
  EXPECT_FLOAT_EQ(nautical.metres, 30.48f);
  EXPECT_EQ(FindAlarmDistance(2, 6).label.Number(), 271);
  EXPECT_EQ(FindAlarmDistance(3, 2).metres, 27.432f);
  EXPECT_EQ(FindAlarmDistance(7, 4).label.Number(), 261) << "other units use row A";
}

TEST_F(AlarmListTest, NoSdCardAlarmIsListedOnceAndQueuedOnEveryCall) {
  ShowNoSdCardAlarm();
  ShowNoSdCardAlarm();
  // The second call finds the alarm listed and adds no entry, but it still counts as a raise.
  EXPECT_EQ(AlarmListCount(), 1);
  EXPECT_EQ(AlarmRaiseCount(AlarmKind::kNoSdCard), 2);
}

TEST_F(AlarmListTest, PendingListDropsItsOldestCopyAtTheBound) {
  // The alarm has to be cleared in each round, because one that is still listed queues no new
  // copy. Clearing leaves the pending copy behind, so the loop alone queues five more than the
  // limit.
  for (int i = 0; i < kPendingAlarmLimit + 5; ++i) {
    SetLowBatteryAlarm(true);
    SetLowBatteryAlarm(false);
  }
  SetPoorCoverageAlarm(true);
  EXPECT_EQ(PendingAlarmCount(), kPendingAlarmLimit);
  int16_t lastKind = 0;
  // New copies join at the tail, so the last record visited is the newest.
  for (const AlarmRecord* r = PendingAlarmListHead(); r; r = r->next) lastKind = int16_t(r->kind);
  EXPECT_EQ(lastKind, int16_t(AlarmKind::kPoorCoverage)) << "the newest copy is kept";
}

TEST_F(AlarmListTest, DeletingAListedRecordUnlinksIt) {
  SetPoorCoverageAlarm(true);
  SetLowBatteryAlarm(true);
  // A plain delete is enough to take a record off the list; the neighbouring entry stays linked
  // and becomes the only one.
  delete FindAlarm(AlarmKind::kPoorCoverage, 0);
  EXPECT_EQ(ListedKinds(), std::vector<AlarmKind>{AlarmKind::kLowBattery});
  // Lives on the stack, so RemoveAlarm must not delete a record it does not find in the list.
  AlarmRecord stray;
  stray.Init(AlarmKind::kPdop, "T", "X", false);
  RemoveAlarm(&stray);  // not listed: left alone (and not deleted)
  EXPECT_EQ(AlarmListCount(), 1);
}

TEST_F(AlarmListTest, TakenPendingCopyIsDetachedAndTheSameAlarm) {
  SetPowerLostAlarm(true);
  // The caller owns the copy it takes and has to delete it. Taking it also removes it from the
  // pending list, which is empty by the end of this test.
  AlarmRecord* copy = TakePendingAlarm();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->next, nullptr);
  EXPECT_TRUE(copy->IsSameAlarm(*FindAlarm(AlarmKind::kPowerLost, 0)));
  // Searching backwards from position 0 can match only at the start, so a result of 0 means the
  // text begins with message 665.
  EXPECT_EQ(std::string(copy->text).rfind(GetUiMessage(testing::TextNumber(665)), 0), 0u);
  delete copy;
  EXPECT_EQ(AlarmListCount(), 1) << "deleting a copy leaves the listed alarm";
  EXPECT_EQ(TakePendingAlarm(), nullptr);
}

// Two waypoints reached in the same second raise two arrival alarms with the
// same week, time and kind: each is the same alarm only as itself.
TEST_F(AlarmListTest, ArrivalsOfTheSameSecondAreDifferentAlarms) {
  PutWaypoint(3, "NORTH");
  PutWaypoint(4, "SOUTH");
  RaiseArrivalAlarm(3);
  RaiseArrivalAlarm(4);
  AlarmRecord* north = FindAlarm(AlarmKind::kArrival, 3);
  AlarmRecord* south = FindAlarm(AlarmKind::kArrival, 4);
  ASSERT_TRUE(north && south);
  // Guards the premise: if the clock moved between the two raises, the time alone would tell the
  // alarms apart and the test would prove nothing.
  ASSERT_EQ(north->time, south->time);
  EXPECT_FALSE(north->IsSameAlarm(*south));
  AlarmRecord copy;
  CopyAlarmRecord(copy, *south);
  EXPECT_EQ(copy.next, nullptr);
  EXPECT_STREQ(copy.text, south->text);
  // North stands earlier in the list with the same kind and time, so finding south shows that the
  // subject decides.
  EXPECT_EQ(FindSameAlarm(copy), south);
  RaiseXteAlarm(true);
  AlarmRecord xte;
  CopyAlarmRecord(xte, *FindAlarm(AlarmKind::kCrossTrackError, 0));
  xte.subject = 9;  // the subject counts for arrivals only
  EXPECT_EQ(FindSameAlarm(xte), FindAlarm(AlarmKind::kCrossTrackError, 0));
}

TEST_F(AlarmListTest, DistanceSetOfEveryUnitSystem) {
  struct Case {
    int32_t units;
    int set;
    int label6;
  };
  // The set number is not the units number: units 0 use set 1 and units 1 use set 0. Units 4, -1
  // and 99 all fall back to set 0.
  for (const Case& c : {Case{0, 1, 266}, Case{1, 0, 263}, Case{2, 2, 271}, Case{3, 3, 263}, Case{4, 0, 263},
                        Case{-1, 0, 263}, Case{99, 0, 263}}) {
    EXPECT_EQ(SelectAlarmDistanceSet(c.units), c.set) << c.units;
    EXPECT_EQ(FindAlarmDistance(c.units, 6).label.Number(), c.label6) << c.units;
    EXPECT_EQ(FindAlarmDistance(c.units, 0).label.Number(), 115);
    EXPECT_EQ(FindAlarmDistance(c.units, 7).choice, 0) << "a row the set lacks reads as row 0";
  }
  // An unknown set number falls back to set 0 as well.
  EXPECT_EQ(FindAlarmDistanceInSet(9, 5).metres, FindAlarmDistanceInSet(0, 5).metres);
}

// The title holds 15 bytes and the text 63, each plus a terminator. A two-byte character that
// straddles the cut is dropped whole, leaving 14 and 62. "B" is a literal of its own because the
// hex escape before it would swallow it as a further digit.
TEST_F(AlarmListTest, TitleAndTextCutsNeverSplitADoubleByteCharacter) {
  g_japanese = true;
  gui::SetDoubleByteTextProvider(&IsJapanese);
  // 14 single bytes, then a two-byte character that would end at byte 16.
  const std::string title = std::string(14, 'A') + "\x88\x9F" + "B";
  std::string text(62, 'x');
  text += "\x82\xA0";  // would end at byte 64
  AlarmRecord record;
  record.Init(AlarmKind::kPdop, title.c_str(), text.c_str(), false);
  EXPECT_EQ(std::string(record.title), std::string(14, 'A'));
  EXPECT_EQ(std::string(record.text), std::string(62, 'x'));
  // The provider stays installed and only its answer changes, so the same bytes are now cut one by
  // one and half a character may remain.
  g_japanese = false;
  record.Init(AlarmKind::kPdop, title.c_str(), text.c_str(), false);
  EXPECT_EQ(std::strlen(record.title), 15u) << "single-byte texts cut at 15";
  EXPECT_EQ(std::strlen(record.text), 63u);
}

}  // namespace
}  // namespace ostrel
