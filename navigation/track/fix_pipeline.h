// The fix pipeline: every fix of the receiver or the simulator passes through
// ProcessNewFix, which smooths the velocity, keeps the trip statistics and
// the odometers, keeps the fix history (the newest fix and one fix about
// every FixHistoryInterval seconds before it), stores the current fix and
// feeds the track log. The caller then runs the navigation update.
#pragma once
#include <cstdint>

#include "navigation/fix/position_fix.h"

namespace ostrel {

// The stopwatch of the data fields. Page commands start and stop it; while
// it runs, its value is the time since the start plus what it had
// accumulated before.
struct TripStopwatch {
  uint8_t running;
  int16_t startWeek;
  double startSeconds;  // seconds of week at the start
  double accumulated;   // seconds before the start
  double current;       // the value last shown, seconds
};

// Program-wide trip statistics.
struct TripComputer {
  double lastFixTime;  // seconds of week; -1.0 none yet
  float smoothedNorth;  // m/s
  float smoothedEast;   // m/s
  int16_t smoothingCount;
  float maximumSpeed;      // m/s
  double distance;         // metres since reset
  double movingTime;       // seconds
  uint16_t trackPoints;    // points the pipeline appended to the track
  double secondsCounter;   // the seconds counter of the data fields
  TripStopwatch stopwatch;
};

void ProcessNewFix(const PositionFix& fix, const FixHeader& header, const VelocityRecord& velocity);
// Stores the fix (valid byte forced to 1) with its header and either zero
// odometers or the ones stored now; sets StatusFlags 0x0001, clears 0x4000
// unless the fix mode is 2.
void SetCurrentFix(const PositionFix& fix, const FixHeader& header, bool zeroOdometers);
// An entered position: fix mode 0, both odometers 0, velocity invalid.
void SetInitialPosition(const PositionFix& fix, const FixHeader& header);

// The navigation copy of the velocity; StoreVelocity marks it valid.
void StoreVelocity(const VelocityRecord& velocity);
uint8_t GetVelocity(VelocityRecord& record);

// Clears the valid byte of history entry i (0 newest .. 20); 0 for i
// outside, else 1.
int InvalidateFixHistoryEntry(int i);
// Empties the history: every slot invalid, head 20, the next fix starts it.
void ResetFixHistory();

void ResetTripOdometer();
// Clears maximum speed, distance, moving time and the stopwatches.
void ResetTripComputer();
TripComputer GetTripComputer();
// Replaces the stopwatch (the page commands' start and stop).
void SetTripStopwatch(const TripStopwatch& stopwatch);
// The stopwatch's value at the given GPS time, seconds, capped at 359999:
// the accumulated seconds while stopped; while running, the time since the
// start plus the accumulated seconds, which is kept as its current value.
double ReadTripStopwatch(int16_t weekNow, double secondsNow);

// Empties the velocity copy and the smoothing, forgets the last fix time and
// the pipeline's track-point count; the next fix opens a new history slot.
void ResetFixPipeline();

// Start-up check: mode 2 forces every reset, otherwise a damaged current-fix
// block, fix history or track log is reset. Velocity, smoothing and trip
// statistics always start empty. 1 when the current-fix block was reset.
int InitNavigationState(int mode);

}  // namespace ostrel
