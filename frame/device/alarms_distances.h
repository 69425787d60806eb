// The distances of the arrival and cross-track alarms: four unit rows of
// seven choices. The ArrivalAlarmDistance and XteAlarmDistance settings hold
// a choice number (0 = off); DistanceUnits picks the row.
#pragma once
#include <cstdint>

namespace ostrel {

struct AlarmDistanceChoice {
  int label;      // UI message number
  float metres;
  int32_t choice; // 0..6
};

constexpr int kAlarmDistanceRows = 4;
constexpr int kAlarmDistanceChoices = 7;
extern const AlarmDistanceChoice kAlarmDistanceTable[kAlarmDistanceRows][kAlarmDistanceChoices];

// The row of a DistanceUnits value: 0 gives row 1 (B), 2 row 2 (C), 3 row 3
// (D), anything else row 0 (A).
int AlarmDistanceRow(int32_t distanceUnits);
// The choice of the row whose number equals choice; choice 0 when none does.
const AlarmDistanceChoice& FindAlarmDistance(int32_t distanceUnits, int32_t choice);

}  // namespace ostrel
