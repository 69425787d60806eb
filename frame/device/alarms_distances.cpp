/*
 * Turns a stored alarm choice into a distance in metres and a label. The unit setting picks one of
 * four sets, then that set is searched for the row carrying the wanted id. Both steps have a
 * fallback, so callers always get a reference to a row of the constant table and need no null
 * check.
 */
#include "frame/device/alarms_distances.h"

#include "frame/base/unit_lengths.h"
#include "frame/texts/text_ids.h"

namespace ostrel {
namespace {

// The rows' distances in metres, rounded once to single precision.
constexpr float Feet(double n) { return static_cast<float>(n * kMetresPerFoot); }
constexpr float Yards(double n) { return static_cast<float>(n * kMetresPerYard); }
constexpr float Miles(double n) { return static_cast<float>(n * kMetresPerStatuteMile); }
constexpr float NauticalMiles(double n) { return static_cast<float>(n * kMetresPerNauticalMile); }

}  // namespace

// Row B (nautical) choice 2 is the 100 ft distance of row A, labelled as it is.
const AlarmDistanceChoice kAlarmDistanceTable[kAlarmDistanceRows][kAlarmDistanceChoices] = {
    {{text::kAlarmOff, 0.0f, 0}, {text::k30Ft, Feet(30), 1}, {text::k100Ft, Feet(100), 2}, {text::k300Ft, Feet(300), 3},
     {text::k02Mi, Miles(0.2), 4}, {text::k05Mi, Miles(0.5), 5}, {text::k1Mi, Miles(1), 6}},
    {{text::kAlarmOff, 0.0f, 0}, {text::k30Ft, Feet(30), 1}, {text::k100Ft, Feet(100), 2}, {text::k300Ft, Feet(300), 3},
     {text::k02Nm, NauticalMiles(0.2), 4}, {text::k05Nm, NauticalMiles(0.5), 5}, {text::k1Nm, NauticalMiles(1), 6}},
    {{text::kAlarmOff, 0.0f, 0}, {text::k10M, 10.0f, 1}, {text::k30M, 30.0f, 2}, {text::k100M, 100.0f, 3},
     {text::k250M, 250.0f, 4}, {text::k500M, 500.0f, 5}, {text::k1Km, 1000.0f, 6}},
    {{text::kAlarmOff, 0.0f, 0}, {text::k10Yd, Yards(10), 1}, {text::k30Yd, Yards(30), 2}, {text::k100Yd, Yards(100), 3},
     {text::k02Mi, Miles(0.2), 4}, {text::k05Mi, Miles(0.5), 5}, {text::k1Mi, Miles(1), 6}},
};

// The results index kAlarmDistanceTable, so reordering its sets means changing these returns too.
// Value 1 has no case and takes set 0, feet with statute miles.
int SelectAlarmDistanceSet(int32_t distanceUnits) {
  switch (distanceUnits) {
    case 0: return 1;
    case 2: return 2;
    case 3: return 3;
    default: return 0;
  }
}

const AlarmDistanceChoice& FindAlarmDistanceInSet(int set, int32_t choice) {
  // The range test precedes the indexing: a set of -1 or 4 reads set 0, not memory outside the
  // table.
  const AlarmDistanceChoice* rows = kAlarmDistanceTable[set >= 0 && set < kAlarmDistanceRows ? set : 0];
  for (int i = 0; i < kAlarmDistanceChoices; ++i) {
    // Rows are matched by their id, not by position, so a choice needs no range check.
    if (rows[i].choice == choice) return rows[i];
  }
  // Row 0 is Off with 0 metres in all four sets, so a choice of 9 ends as Off.
  return rows[0];
}

const AlarmDistanceChoice& FindAlarmDistance(int32_t distanceUnits, int32_t choice) {
  return FindAlarmDistanceInSet(SelectAlarmDistanceSet(distanceUnits), choice);
}

}  // namespace ostrel
