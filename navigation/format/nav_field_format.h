// The texts of the navigation pages' data fields: FormatNavField turns a
// NavFieldKind into a short text in the user's units, from the current fix,
// the newest fix-history entry, the velocity, the navigation solution and
// the trip statistics; a quantity without a value gets its no-value text.
// Also the speed, turn, course-to-steer, clock and position-error texts the
// position pages use, and the small decimal parser of a waypoint screen.
// Field texts hold kFieldTextSize bytes.
#pragma once
#include <cstdint>

#include "navigation/guidance/nav_solution.h"
#include "navigation/fix/position_fix.h"

namespace ostrel {

// The kinds the user chooses from (4 and 17..24 are used by pages directly).
enum NavFieldKind : int32_t {
  kNavFieldBearing = 0,
  kNavFieldDistance = 1,
  kNavFieldSpeed = 2,
  kNavFieldHeading = 3,
  kNavFieldHeadingAtHistory = 4,
  kNavFieldVmg = 5,
  kNavFieldCts = 6,
  kNavFieldEta = 7,
  kNavFieldEte = 8,
  kNavFieldXte = 9,
  kNavFieldTurn = 10,
  kNavFieldElevation = 11,
  kNavFieldTime = 12,
  kNavFieldDate = 13,
  kNavFieldEpe = 14,
  kNavFieldAverageSpeed = 15,
  kNavFieldMaxSpeed = 16,
  kNavFieldNothing = 17,
  kNavFieldEmpty = 18,
  kNavFieldTripOdometer = 19,
  kNavFieldTotalOdometer = 20,
  kNavFieldTripDistance = 21,
  kNavFieldMovingTime = 22,
  kNavFieldSecondsCounter = 23,
  kNavFieldStopwatch = 24,
};

// Writes the text of the kind into text; kinds 17 and unknown kinds leave it
// untouched.
void FormatNavField(int32_t kind, char* text);

// A speed (m/s) in the SpeedUnits unit and its glyph; "- - - " with the
// no-value flag or above 999.9.
void FormatSpeedValue(bool noValue, float speed, char* text);
// "L" or "R" and the whole degrees (or mils) to turn from the course to the
// bearing, then the turn glyph; "0" when they agree.
void FormatTurnText(float bearing, float course, char* text, bool noValue);
// The course to steer toward the point halfway along the rest of the leg.
void FormatBearingToDestination(const NavSolution& solution, char* text, int32_t northMode);

// The device clock as "hh:mm:ss MM" (terminator at 11) and "dd MON yy" at
// offset 12 (terminator at 21).
constexpr int kLocalTimeTextSize = 22;
constexpr int kLocalTimeDateOffset = 12;
void FormatLocalTimeNow(char* text);

// The position-averaging display: label "WAAS Avg.", "DGPS Avg." or
// "Averaging" by the fix's corrections, and the time since the speed fell
// below 0.15 m/s as "hh:mm:ss" (kAveragingTimeSize bytes). While moving, or
// when that time is out of range, both are empty.
constexpr int kAveragingTimeSize = 9;
void FormatAveragingField(const PositionFix& fix, char* label, char* time);

// The estimated position error of the newest fix in the small distance
// unit; labelWidth >= 0 puts the "EPE" label (at most labelWidth
// characters) in front.
void FormatEpeField(char* text, int labelWidth);

// "12.5" -> 12.5f: the whole digits, then each fraction digit scaled by 0.1
// per place (no sign).
float ParseDecimalFloat(const char* text);

}  // namespace ostrel
