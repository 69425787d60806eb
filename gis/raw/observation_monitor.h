// The observation monitor: how well the satellites are observed during a
// post-processing occupation. It tracks up to 12 satellites over windows of
// 30 seconds, counts measurement epochs into an occupation time in minutes
// (from the survey's recording interval) and publishes, at the start of each
// window, a result buffer for the survey screens. The raw-data recorder asks
// it to restart with every new raw-data session; the survey screen reads its
// status byte and its counter word.
//
// Nothing in the program passes epochs to the update step yet, so both
// published values stay 0 while the program runs. The monitor's state has a
// lock of its own (taken last, never held while calling out).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

namespace ostrel {

inline constexpr int kMonitoredSatellites = 12;
inline constexpr double kObservationWindowSeconds = 30.0;
inline constexpr double kObservationScale = 1.567855942887398e-07;
inline constexpr float kLowestObservedSignal = 15.0f;

// One satellite of an epoch handed to the update step (10 words).
struct ObservationEntry {
  int32_t id;
  int32_t present;
  uint32_t flags;  // bit 0: usable
  float signal;
  double values[2];
  uint32_t words[2];
};
static_assert(sizeof(ObservationEntry) == 40);

struct ObservationEpoch {
  double time;    // seconds of week
  uint32_t word;  // 0 for a measurement epoch
  ObservationEntry entries[kMonitoredSatellites];
};

// One tracked slot as the result buffer carries it.
struct ObservationResultSlot {
  uint32_t tracked;
  int32_t observations;
  float signalSum;
  uint32_t padding;
  double scaled[2];
  uint32_t words[2];
};
static_assert(sizeof(ObservationResultSlot) == 40);

// The published result: tracked count, minutes (0 for a non-measurement
// epoch) and the tracked slots.
struct ObservationResult {
  int32_t tracked;
  float minutes;
  ObservationResultSlot slots[kMonitoredSatellites];
};
static_assert(sizeof(ObservationResult) == 488);
static_assert(offsetof(ObservationResult, slots) == 8);

// With restart set or no epoch: only asks for a restart at the next update,
// 0. Otherwise one update; 1 when it opened a window and published.
int UpdateObservationMonitor(bool restart, const ObservationEpoch* epoch);
void ResetObservationMonitor();
// The status byte and the counter word (the observation minutes' f32 bits).
int8_t GetObservationMonitorFlag();
uint32_t GetObservationMonitorCount();

// A zero-filled buffer of n bytes, or null.
std::unique_ptr<uint8_t[]> AllocateZeroed(size_t n);
// Keeps the buffer of kind 1 as the latest result (the previous one is
// freed); other kinds are dropped.
void PublishObservationResult(int kind, std::unique_ptr<uint8_t[]> buffer);
// Copies the latest result; false when none was published.
bool GetObservationResult(ObservationResult& out);

}  // namespace ostrel
