// The navigation solution: the guidance toward the current target that the
// navigation update publishes after every fix and that the pages and data
// fields show. Copied whole inside the atomic section.
//
// Every change of the target (Goto, backtrack, route, active leg) calls
// InvalidateNavSolution, which raises the target generation. An update
// reads the generation together with the target under GlobalDataLock and
// publishes only while the generation is unchanged, so a result computed
// for an old target is dropped. Nobody waits for the update: invalidating
// is safe from any thread, with or without GlobalDataLock held.
#pragma once
#include <cstdint>

namespace ostrel {

constexpr int16_t kNavTargetGoto = -2;
constexpr int16_t kNavTargetBacktrack = -3;

struct NavSolution {
  double fixLatitude;
  double fixLongitude;
  int16_t fixWeek;
  double fixSeconds;
  int16_t targetKind;  // route 0..19, kNavTargetGoto, kNavTargetBacktrack
  int16_t legIndex;
  double startLatitude;
  double startLongitude;
  char destinationName[8];
  double destinationLatitude;
  double destinationLongitude;
  float desiredTrack;     // radians
  float distance;         // metres
  float bearing;          // radians, fix to destination
  float crossTrackError;  // metres, never negative
  float turn;             // 0..pi
  float speedAlongLeg;    // m/s
  float closingSpeed;     // m/s
  float eta;              // seconds of the GPS week
  float ete;              // seconds
  uint8_t destinationIcon;
  uint8_t leftOfLeg;
  uint8_t turnLeft;
  uint8_t sideMatchesPassed;
  uint8_t within152m;
  uint8_t within61m;
  uint8_t legEndPassed;
  uint8_t arrived;
  uint8_t nearLeg;
  uint8_t valid;
};

// Copies the record in and marks it valid.
void SetNavSolution(const NavSolution& record);
// Publishes the record only while the target generation still equals
// `generation`; true when published.
bool PublishNavSolution(const NavSolution& record, uint32_t generation);
// Copies the record out; result its valid byte.
uint8_t GetNavSolution(NavSolution& record);
// Marks the solution stale and raises the target generation; never waits.
void InvalidateNavSolution();
uint32_t NavTargetGeneration();
// Clears the record (start-up and tests).
void ResetNavSolution();

}  // namespace ostrel
