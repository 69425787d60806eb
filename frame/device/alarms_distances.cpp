#include "frame/device/alarms_distances.h"

#include "frame/texts/text_ids.h"

namespace ostrel {

// Row B (nautical) choice 2 is the 100 ft distance of row A, labelled as it is.
const AlarmDistanceChoice kAlarmDistanceTable[kAlarmDistanceRows][kAlarmDistanceChoices] = {
    {{text::kAlarmOff, 0.0f, 0}, {text::k30Ft, 9.144f, 1}, {text::k100Ft, 30.48f, 2}, {text::k300Ft, 91.44f, 3},
     {text::k02Mi, 321.8688f, 4}, {text::k05Mi, 804.672f, 5}, {text::k1Mi, 1609.344f, 6}},
    {{text::kAlarmOff, 0.0f, 0}, {text::k30Ft, 9.144f, 1}, {text::k100Ft, 30.48f, 2}, {text::k300Ft, 91.44f, 3},
     {text::k02Nm, 370.4f, 4}, {text::k05Nm, 926.0f, 5}, {text::k1Nm, 1852.0f, 6}},
    {{text::kAlarmOff, 0.0f, 0}, {text::k10M, 10.0f, 1}, {text::k30M, 30.0f, 2}, {text::k100M, 100.0f, 3},
     {text::k250M, 250.0f, 4}, {text::k500M, 500.0f, 5}, {text::k1Km, 1000.0f, 6}},
    {{text::kAlarmOff, 0.0f, 0}, {text::k10Yd, 9.144f, 1}, {text::k30Yd, 27.432f, 2}, {text::k100Yd, 91.44f, 3},
     {text::k02Mi, 321.8688f, 4}, {text::k05Mi, 804.672f, 5}, {text::k1Mi, 1609.344f, 6}},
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
