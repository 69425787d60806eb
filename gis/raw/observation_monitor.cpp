/*
 * Keeps one process-wide tally of satellite observation behind a single mutex.
 * UpdateObservationMonitor drives it: an epoch moves the window clock, a measurement epoch adds to
 * the occupation minutes, and the epoch that opens a new window also feeds its entries into the
 * satellite slots and leaves a copied result for GetObservationResult. Epochs inside a window do
 * not touch the slots. The mutex is not recursive: the helpers expect it held, and the public
 * functions that use the state take it themselves.
 */
#include "gis/raw/observation_monitor.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

#include "frame/base/gps_time.h"
#include "frame/settings/settings_store.h"
#include "platform/win/debug_output.h"

namespace ostrel {
namespace {

constexpr int kResultKind = 1;

// count goes up with each entry that is strong enough, observations with the usable ones among
// them. scaled and words hold the latest usable values, while signalSum adds up.
struct MonitorSlot {
  int32_t id = -1;
  int32_t count = 0;
  uint8_t tracked = 0;
  int32_t observations = 0;
  float signalSum = 0.0f;
  double scaled[2] = {0.0, 0.0};
  uint32_t words[2] = {0, 0};
};

struct ObservationMonitor {
  uint8_t restart = 1;
  double windowStart = 0.0;
  double windowTime = 0.0;
  float firstEpochTime = 0.0f;
  int32_t epochs = 0;
  float minutes = 0.0f;
  int8_t status = 0;
  int8_t trackedCount = 0;
  MonitorSlot slots[kMonitoredSatellites];
  std::unique_ptr<uint8_t[]> result;
};

std::mutex& MonitorMutex() {
  static std::mutex mutex;
  return mutex;
}

ObservationMonitor& Monitor() {
  static ObservationMonitor monitor;
  return monitor;
}

// Clearing restart here makes a requested restart happen once. The last published result is left
// in place.
void ResetLocked(ObservationMonitor& m) {
  m.restart = 0;
  m.windowStart = 0.0;
  m.windowTime = 0.0;
  m.firstEpochTime = 0.0f;
  m.epochs = 0;
  m.minutes = 0.0f;
  m.status = 0;
  m.trackedCount = 0;
  for (MonitorSlot& slot : m.slots) slot = MonitorSlot{};
}

MonitorSlot* FindSlot(ObservationMonitor& m, int32_t id) {
  for (int i = 0; i < m.trackedCount; ++i) {
    if (m.slots[i].id == id) return &m.slots[i];
  }
  return nullptr;
}

void Observe(MonitorSlot& slot, const ObservationEntry& entry) {
  slot.tracked = 1;
  ++slot.observations;
  for (int k = 0; k < 2; ++k) {
    slot.scaled[k] = entry.values[k] * kObservationScale;
    slot.words[k] = entry.words[k];
  }
  slot.signalSum += entry.signal;
}

// The negated comparison also turns away a NaN signal. A satellite gets a slot with its first
// usable entry and keeps that index until the next reset; once the slots are full, further
// satellites are ignored.
void TakeEntry(ObservationMonitor& m, const ObservationEntry& entry) {
  constexpr uint32_t kUsable = 1;
  if (entry.present == 0 || !(entry.signal >= kLowestObservedSignal)) return;
  if (MonitorSlot* slot = FindSlot(m, entry.id)) {
    ++slot->count;
    if (entry.flags & kUsable) Observe(*slot, entry);
  } else if (m.trackedCount < kMonitoredSatellites && (entry.flags & kUsable)) {
    MonitorSlot& added = m.slots[m.trackedCount++];
    added = MonitorSlot{};
    added.id = entry.id;
    added.count = 1;
    Observe(added, entry);
  }
}

void FillResult(const ObservationMonitor& m, uint32_t word, uint8_t* buffer) {
  ObservationResult result{};
  result.tracked = m.trackedCount;
  result.minutes = word == 0 ? m.minutes : 0.0f;
  for (int i = 0; i < m.trackedCount; ++i) {
    const MonitorSlot& slot = m.slots[i];
    ObservationResultSlot& out = result.slots[i];
    out.tracked = slot.tracked;
    out.observations = slot.observations;
    out.signalSum = slot.signalSum;
    std::memcpy(out.scaled, slot.scaled, sizeof out.scaled);
    std::memcpy(out.words, slot.words, sizeof out.words);
  }
  std::memcpy(buffer, &result, sizeof result);
}

}  // namespace

int UpdateObservationMonitor(bool restart, const ObservationEpoch* epoch) {
  std::unique_lock lock(MonitorMutex());
  ObservationMonitor& m = Monitor();
  if (restart || epoch == nullptr) {
    m.restart = 1;
    return 0;
  }
  if (m.restart) {
    ResetLocked(m);
    m.windowStart = epoch->time;
  }
  m.windowTime = epoch->time - m.windowStart;
  // The time of week falls back to 0 at the week's end: a window begun at 604790 s gives -604770
  // at 20 s, and adding a week makes it 30, which opens the next window.
  if (m.windowTime < 0.0) m.windowTime += kSecondsPerWeek;
  std::unique_ptr<uint8_t[]> buffer;
  if (m.windowTime >= kObservationWindowSeconds) {
    m.windowStart = epoch->time;
    m.windowTime = 0.0;
    buffer = AllocateZeroed(sizeof(ObservationResult));
    if (buffer == nullptr) {
      char status[32];
      std::snprintf(status, sizeof status, "DM_STAT=%d", m.status);
      lock.unlock();
      win::DebugOutput("Error getting ambigdop buffer");
      win::DebugOutput(status);
      return 0;
    }
    // Slots outlive the window, so tracked is cleared to show which satellites this epoch brings;
    // the sums run on.
    for (MonitorSlot& slot : m.slots) slot.tracked = 0;
  }
  const bool publishes = buffer != nullptr;
  if (m.firstEpochTime == 0.0f && epoch->word == 0) m.firstEpochTime = static_cast<float>(epoch->time);
  if (epoch->word == 0) {
    ++m.epochs;
    // Worked out from the whole epoch count: 24 epochs at an interval of 5 s give 2 minutes, and a
    // changed interval applies to the earlier epochs as well.
    m.minutes = static_cast<float>(ReadSetting(setting::SurveyRecordInterval) * double(m.epochs) / kSecondsPerMinute);
  }
  if (!publishes) return 0;
  for (const ObservationEntry& entry : epoch->entries) TakeEntry(m, entry);
  FillResult(m, epoch->word, buffer.get());
  // PublishObservationResult locks the same mutex, so holding it here would deadlock.
  lock.unlock();
  PublishObservationResult(kResultKind, std::move(buffer));
  return 1;
}

void ResetObservationMonitor() {
  std::lock_guard lock(MonitorMutex());
  ResetLocked(Monitor());
}

int8_t GetObservationMonitorFlag() {
  std::lock_guard lock(MonitorMutex());
  return Monitor().status;
}

uint32_t GetObservationMonitorCount() {
  std::lock_guard lock(MonitorMutex());
  // The float's bits, not its value: 2 minutes come back as 0x40000000.
  return std::bit_cast<uint32_t>(Monitor().minutes);
}

std::unique_ptr<uint8_t[]> AllocateZeroed(size_t n) {
  return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[n]());
}

void PublishObservationResult(int kind, std::unique_ptr<uint8_t[]> buffer) {
  if (kind != kResultKind) return;
  std::lock_guard lock(MonitorMutex());
  Monitor().result = std::move(buffer);
}

bool GetObservationResult(ObservationResult& out) {
  std::lock_guard lock(MonitorMutex());
  const ObservationMonitor& m = Monitor();
  if (m.result == nullptr) return false;
  // The buffer carries no length, so whatever is published must be at least
  // sizeof(ObservationResult) long.
  std::memcpy(&out, m.result.get(), sizeof out);
  return true;
}

}  // namespace ostrel
