// The device status monitor, run by the main window's periodic step every
// 700 ms on the GUI thread: poor GPS coverage, external power lost, low
// battery, PDOP and anchor alarms, and the external-power watch of a
// recording survey.
//
// The anchor check: while AnchorAlarmDistance names a row other than "Off"
// and the anchor circle (AnchorAlarmState metres around AnchorLatitude,
// AnchorLongitude) is sound, a current fix outside the circle raises the
// anchor alarm and one inside clears it; without a fix it stays as it is.
// Switched off, the alarm is cleared.
//
// What it asks of the layers above it comes through queries those layers set
// at start: whether a survey records (InstallGisHooks, gis/gis_hooks.cpp)
// and whether the map is in cursor mode (InstallMapviewHooks,
// mapview/screen/mapview_hooks.cpp). A query not set answers false.
#pragma once
#include <cstdint>

namespace ostrel {

void MonitorDeviceStatus();

// The monitor's state between steps.
struct StatusMonitorState {
  uint32_t coverageDeadline = 0;  // tick counter units
  int16_t powerLossSteps = 0;     // consecutive steps without external power, 0..3
  bool powerLostAlarmArmed = true;
  int16_t surveyPowerState[2] = {0, 0};
};

StatusMonitorState GetStatusMonitorState();
// Back to the state at start (start-up and tests).
void ResetStatusMonitor();

struct StatusMonitorQueries {
  bool (*surveyRecording)() = nullptr;  // a survey records raw data
  bool (*mapCursorMode)() = nullptr;    // the map page is in cursor mode
};
void SetStatusMonitorQueries(const StatusMonitorQueries& queries);
StatusMonitorQueries GetStatusMonitorQueries();

}  // namespace ostrel
