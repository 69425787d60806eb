// The receiver decoders' state: the working fix, the receiver's time of week,
// the epoch state machine and the status values of the receiver. Touched by
// the receiver link thread only, unless a comment says otherwise.
//
// One position epoch a second: the position sentence moves EpochState to 1,
// each measurement adds one while the left counts fall (the last moves it to
// 2), the binary position completes the epoch and returns it to 0.
#pragma once
#include <atomic>
#include <cstdint>

#include "navigation/fix/position_fix.h"

namespace ostrel {

enum : uint32_t { kEpochIdle = 0, kEpochPositionReceived = 1, kEpochMeasurementsComplete = 2 };

inline constexpr uint16_t kNoLeftCount = 65535;

// StatusFlags bits the decoders change.
inline constexpr uint32_t kStatusReceiverFix = 0x0004;

struct ReceiverWorkingFix {
  PositionFix fix;
  FixHeader header;
  VelocityRecord velocity;
};

struct ReceiverTimeOfWeek {
  uint16_t week;  // 0 until the first time-and-date sentence
  int32_t seconds;  // whole seconds of week
};

struct ObservationIndicatorValues {
  double indicator;
  uint32_t companion;
  uint32_t skipNext;
  uint32_t firstA2d;
  uint32_t secondA2d;
};

struct ReceiverDecodeState {
  ReceiverWorkingFix working;
  ReceiverTimeOfWeek time;
  int16_t epochWeek;  // week of the last completed epoch
  uint32_t epochState;
  uint8_t positionValid;
  uint16_t lastLeft;
  uint8_t clockSetPending;
  uint32_t recordedEpochs;  // raw-recorded epochs since the last flush
  ObservationIndicatorValues indicator;
};

ReceiverDecodeState& GetReceiverDecodeState();

// 1 when the receiver reported SBAS corrections in use: the commander learns
// it at set-up, the position decoder reads it. Not part of the decoders'
// start state.
extern std::atomic<uint8_t> SbasInUseFlag;

// The start state: nothing received, the device clock to be set once.
void ResetReceiverDecoders();

// FixLock: taken around the decoders' changes of StatusFlags.
void LockFix();
void UnlockFix();
void SetStatusBitsUnderFixLock(uint32_t set, uint32_t clear);

// Stores the receiver's GPS week and whole seconds of week (truncated) and
// sets the GPS clock from them. A week outside 1..9999 or seconds outside
// 0..604799 are refused (false) and nothing changes.
bool SetReceiverTime(int week, double secondsOfWeek);

// A copy of ObservationIndicatorValues; the skip-next flag may be set from
// another thread (RequestObservationIndicatorReset), the rest is written on
// the receiver link thread.
ObservationIndicatorValues GetObservationIndicatorValues();
void SetObservationIndicatorSkipNext();
// Clears the stored indicator and its companion and skips the next
// indicator message (the one that answers a reset); any thread.
void ClearObservationIndicatorValues();

}  // namespace ostrel
