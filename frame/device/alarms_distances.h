// The distances of the anchor, arrival and cross-track alarms
// (AlarmDistanceTable): four sets, one per unit system, of seven rows. The
// AnchorAlarmDistance, ArrivalAlarmDistance and XteAlarmDistance settings
// hold a row id (0 = off); DistanceUnits picks the set.
#pragma once
#include <cstdint>

#include "frame/texts/text_id.h"

namespace ostrel {

struct AlarmDistanceChoice {
  TextId label;
  float metres;
  int32_t choice; // 0..6
};

constexpr int kAlarmDistanceRows = 4;
constexpr int kAlarmDistanceChoices = 7;
extern const AlarmDistanceChoice kAlarmDistanceTable[kAlarmDistanceRows][kAlarmDistanceChoices];

// The set of a DistanceUnits value: 0 (nautical miles and yards) gives set
// 1, 2 (metric) set 2, 3 (miles and yards) set 3, anything else set 0.
int SelectAlarmDistanceSet(int32_t distanceUnits);
// The row of the units' set whose id equals choice; row 0 ("Off") when none
// does.
const AlarmDistanceChoice& FindAlarmDistance(int32_t distanceUnits, int32_t choice);
// The same in a set given by number (taken as set 0 outside 0..3).
const AlarmDistanceChoice& FindAlarmDistanceInSet(int set, int32_t choice);

}  // namespace ostrel
