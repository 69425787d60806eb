// The alarm display of the periodic step: announces the alarm display to
// the alarms screen (program message 16417, parameter 20000), and while no
// alarm pop-up is open shows the oldest pending alarm, unless that alarm has
// ended meanwhile. Either way the pending copy is taken off the list.
#pragma once
#include <cstdint>

namespace ostrel {

constexpr uint16_t kMsgAlarmDisplay = 16417;
constexpr int16_t kAlarmDisplayParameter = 20000;

void ShowPendingAlarms();

}  // namespace ostrel
