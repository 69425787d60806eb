#include "frame/device/alarms_distances.h"

namespace ostrel {

// Row B (nautical) choice 2 is the 100 ft distance of row A, labelled as it is.
const AlarmDistanceChoice kAlarmDistanceTable[kAlarmDistanceRows][kAlarmDistanceChoices] = {
    {{115, 0.0f, 0}, {867, 9.144f, 1}, {258, 30.48f, 2}, {868, 91.44f, 3},
     {261, 321.8688f, 4}, {262, 804.672f, 5}, {263, 1609.344f, 6}},
    {{115, 0.0f, 0}, {867, 9.144f, 1}, {258, 30.48f, 2}, {868, 91.44f, 3},
     {264, 370.4f, 4}, {265, 926.0f, 5}, {266, 1852.0f, 6}},
    {{115, 0.0f, 0}, {869, 10.0f, 1}, {267, 30.0f, 2}, {870, 100.0f, 3},
     {871, 250.0f, 4}, {872, 500.0f, 5}, {271, 1000.0f, 6}},
    {{115, 0.0f, 0}, {873, 9.144f, 1}, {273, 27.432f, 2}, {874, 91.44f, 3},
     {261, 321.8688f, 4}, {262, 804.672f, 5}, {263, 1609.344f, 6}},
};

int SelectAlarmDistanceSet(int32_t distanceUnits) {
  switch (distanceUnits) {
    case 0: return 1;
    case 2: return 2;
    case 3: return 3;
    default: return 0;
  }
}

const AlarmDistanceChoice& FindAlarmDistanceInSet(int set, int32_t choice) {
  const AlarmDistanceChoice* rows = kAlarmDistanceTable[set >= 0 && set < kAlarmDistanceRows ? set : 0];
  for (int i = 0; i < kAlarmDistanceChoices; ++i) {
    if (rows[i].choice == choice) return rows[i];
  }
  return rows[0];
}

const AlarmDistanceChoice& FindAlarmDistance(int32_t distanceUnits, int32_t choice) {
  return FindAlarmDistanceInSet(SelectAlarmDistanceSet(distanceUnits), choice);
}

}  // namespace ostrel
