// The alarm display of the periodic step. So far there is no list of
// pending alarms and no alarm window to open: the call only announces the
// alarm display to the alarm windows (program message 16417, parameter
// 20000).
#pragma once
#include <cstdint>

namespace ostrel {

constexpr uint16_t kMsgAlarmDisplay = 16417;
constexpr int16_t kAlarmDisplayParameter = 20000;

void ShowPendingAlarms();

}  // namespace ostrel
