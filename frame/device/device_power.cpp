/*
 * Answers battery and external power queries through one shared reader, which either asks the
 * system each time or reuses a reading held for the calling thread. PowerStatusSnapshot objects
 * only count nesting; the reading itself is made by the first query that needs it.
 */
#include "frame/device/device_power.h"

#include <optional>

#include "platform/win/beep.h"
#include "platform/win/power.h"
#include "platform/win/win_constants.h"

namespace ostrel {
namespace {

struct Snapshot {
  int depth = 0;
  bool taken = false;
  bool ok = false;
  win::PowerStatus status;
};

// One per thread, so a snapshot needs no lock and does not affect queries made by other threads.
thread_local Snapshot snapshot;

// The power status, from the snapshot while one lives.
bool ReadPowerStatus(win::PowerStatus& out) {
  if (snapshot.depth == 0) return win::GetPowerStatus(out);
  if (!snapshot.taken) {
    // A failed reading is remembered as well, so queries under one snapshot agree and the call is
    // not repeated.
    snapshot.ok = win::GetPowerStatus(snapshot.status);
    snapshot.taken = true;
  }
  if (snapshot.ok) out = snapshot.status;
  return snapshot.ok;
}

// The battery level in percent, or nothing when it cannot be trusted.
std::optional<int32_t> ReadBatteryPercent() {
  win::PowerStatus status;
  if (!ReadPowerStatus(status)) return std::nullopt;
  if (status.batteryFlag > win::kBatteryFlagCritical) return std::nullopt;  // charging, none, unknown
  if (status.batteryLifePercent > 100) return std::nullopt;
  return status.batteryLifePercent;
}

}  // namespace

int32_t GetBatteryPermille() { return ReadBatteryPercent().value_or(0) * 10; }

bool IsBatteryStateKnown() { return ReadBatteryPercent().has_value(); }

int IsOnExternalPower() {
  win::PowerStatus status;
  if (!ReadPowerStatus(status)) return 1;
  return status.acLineStatus == win::kAcLineOnline ? 1 : 0;
}

void WarningBeep() { win::DeviceBeep(win::kMbIconExclamation); }

PowerStatusSnapshot::PowerStatusSnapshot() { ++snapshot.depth; }

PowerStatusSnapshot::~PowerStatusSnapshot() {
  // Only the end of the outermost snapshot discards the reading; the next one then starts with a
  // fresh query.
  if (--snapshot.depth == 0) snapshot.taken = false;
}

}  // namespace ostrel
