/*
 * Turns a field kind into the text of a navigation data field. FormatNavField copies the fixes,
 * velocity, navigation solution and destination into FieldInputs, then calls the formatter at that
 * index of kFormatters. Formatters check the validity flags they depend on and show a placeholder
 * when data is missing. Trip statistics, odometers and the clock are not part of that copy; their
 * formatters fetch them when called. Values are clamped before conversion so that the text keeps a
 * limited width.
 */
#include "navigation/format/nav_field_format.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "frame/base/atomic_section.h"
#include "frame/base/time_units.h"
#include "frame/settings/settings_store.h"
#include "geodesy/datums/datum_conversion.h"
#include "geodesy/earth/geoid_height.h"
#include "geodesy/earth/magnetic_variation.h"
#include "navigation/track/fix_pipeline.h"
#include "frame/time/gps_clock.h"
#include "navigation/guidance/goto_target.h"
#include "navigation/format/unit_format_bearing.h"
#include "navigation/format/unit_format_distance.h"
#include "frame/base/unit_format_number.h"
#include "navigation/format/unit_format_tables.h"
#include "frame/time/unit_format_time.h"
#include "navigation/stores/waypoint_store.h"

namespace ostrel {
namespace {

constexpr int32_t kLargestEteSeconds = 360000;
constexpr int32_t kLargestShownSeconds = 359999;
constexpr double kLargestOdometer = 9999.9;
constexpr double kLargestTripDistance = 99999.0;

// Everything a field may show, copied once before the kind is looked at.
struct FieldInputs {
  PositionFix history{};
  bool historyValid = false;
  NavSolution solution{};
  bool solutionValid = false;
  VelocityRecord velocity{};
  bool velocityValid = false;
  PositionFix fix{};
  bool fixValid = false;
  WaypointRecord destination{};
  bool hasDestination = false;
};

FieldInputs CopyInputs() {
  FieldInputs in;
  // Entry 0 is the newest fix in the history; it is kept apart from the current fix because some
  // fields depend on one and some on the other.
  in.historyValid = GetFixHistoryEntry(in.history, 0) != 0;
  in.solutionValid = GetNavSolution(in.solution) != 0;
  in.velocityValid = GetVelocity(in.velocity) != 0;
  FixHeader header{};
  in.fixValid = GetCurrentFix(in.fix, header) != 0;
  // The destination is looked up only with a valid current fix, so hasDestination also implies
  // fixValid.
  if (in.fixValid) {
    const int w = GetDestinationWaypoint();
    in.hasDestination = w >= 0 && WaypointStore::Get(in.destination, w) == 1;
  }
  return in;
}

int32_t NorthMode() { return ReadSetting(setting::NorthReference); }

float VariationAt(const PositionFix& p) { return MagneticVariation(float(p.latitude), float(p.longitude)); }

void PutTwoDigits(char* text, int32_t value) {
  char digits[3] = {};  // more than two digits show "*" and the last one
  // Clamping comes before the narrowing cast, which would otherwise turn 70000 into 4464; negative
  // values become 0.
  FormatFixedShort(static_cast<int16_t>(std::clamp(value, 0, 32767)), "02", digits);
  AppendText(text, digits);
}

void PutClock(char* text, int32_t seconds, bool withHours) {
  text[0] = 0;
  const ClockSplit clock = SplitSeconds(seconds);
  if (withHours) {
    PutTwoDigits(text, static_cast<int32_t>(clock.hours));
    AppendText(text, ":");
  }
  // Without an hours part the minutes are the total, not the remainder: 3725 seconds gives 62:05
  // here and 01:02:05 with hours.
  PutTwoDigits(text, withHours ? clock.minutes : seconds / kSecondsPerMinute);
  AppendText(text, ":");
  PutTwoDigits(text, clock.seconds);
}

// "hh:mm" and the AM or PM glyph of the time fields.
void PutHoursMinutes(const char* f, char* text) {
  // The first four characters of the time fields are the hour and minute digits; a suffix other
  // than AM or PM adds no glyph.
  const char hm[] = {f[0], f[1], ':', f[2], f[3], 0};
  std::memcpy(text, hm, sizeof hm);
  if (std::memcmp(f + kTimeFieldSuffix, "AM", 2) == 0) AppendGlyph(text, glyph::kAm);
  if (std::memcmp(f + kTimeFieldSuffix, "PM", 2) == 0) AppendGlyph(text, glyph::kPm);
}

void NoTime(char* text) {
  text[0] = 0;
  AppendText(text, "- - : - -");
}

void Bearing(const FieldInputs&, char* text) { FormatDestinationField(1, text); }
void Distance(const FieldInputs&, char* text) { FormatDestinationField(0, text); }

void Speed(const FieldInputs& in, char* text) {
  FormatSpeedValue(!(in.historyValid && in.velocityValid), in.velocity.speed, text);
}

void Heading(const FieldInputs& in, char* text) {
  // Both sources are needed: the course comes from the velocity, and the magnetic variation from
  // the position of the fix.
  if (!(in.fixValid && in.velocityValid)) return FormatNoBearing(text);
  FormatBearing(text, VariationAt(in.fix), in.velocity.course, NorthMode());
}

void HeadingAtHistory(const FieldInputs& in, char* text) {
  // Same as Heading, except that the newest history entry supplies the position and must be valid.
  if (!(in.historyValid && in.velocityValid)) return FormatNoBearing(text);
  FormatBearing(text, VariationAt(in.history), in.velocity.course, NorthMode());
}

void Vmg(const FieldInputs& in, char* text) {
  FormatSpeedValue(!(in.hasDestination && in.solutionValid), in.solution.closingSpeed, text);
}

void Cts(const FieldInputs& in, char* text) {
  if (!(in.hasDestination && in.solutionValid)) return FormatNoBearing(text);
  FormatBearingToDestination(in.solution, text, NorthMode());
}

void Eta(const FieldInputs& in, char* text) {
  // An arrival time of exactly 0 counts as none.
  if (!in.solutionValid || in.solution.eta == 0.0f) return NoTime(text);
  char f[kTimeFieldsLength];
  FormatDateTimeFields(in.solution.fixWeek, in.solution.eta, f);
  PutHoursMinutes(f, text);
}

void Ete(const FieldInputs& in, char* text) {
  const float ete = in.solution.ete;
  if (!in.solutionValid || ete == 0.0f || !std::isfinite(ete)) return NoTime(text);
  // Converting a float beyond the int32_t range is undefined, so the value is first limited to
  // 0..2e9. The remainder then keeps the hours within 0..99: 363600 seconds (101 hours) shows as
  // 01:00.
  const int32_t s = static_cast<int32_t>(std::fmin(std::fmax(ete, 0.0f), 2e9f)) % kLargestEteSeconds;
  const ClockSplit clock = SplitSeconds(s);
  const int32_t h = static_cast<int32_t>(clock.hours);
  const int32_t m = clock.minutes;
  // Under five minutes the field counts seconds: 299 gives "299s" and 300 gives "00:05".
  if (h == 0 && m < 5) {
    std::snprintf(text, kFieldTextSize, "%03is", s);
  } else {
    std::snprintf(text, kFieldTextSize, "%02i:%02i", h, m);
  }
}

void Xte(const FieldInputs& in, char* text) {
  const DistanceUnitRow& row = CurrentDistanceUnits();
  text[0] = 0;
  if (!(in.hasDestination && in.solutionValid)) {
    AppendText(text, "- - - -");
    // The unit glyph is shown even without a value.
    return AppendGlyph(text, row.bigGlyph[0]);
  }
  const float xte = in.solution.crossTrackError;
  const float value = row.bigFactor * xte;
  // The threshold is compared in the big unit; smaller errors are shown in the small unit without
  // decimals.
  if (value >= row.threshold) {
    // The limits lie just under 10 and 100 so that rounding does not add a digit: 9.995 takes the
    // one-decimal form.
    if (value < 9.99f) AppendNumber(text, value, "4.2");
    else if (value < 99.9f) AppendNumber(text, value, "4.1");
    else AppendText(text, "99.9");
    AppendGlyph(text, row.bigGlyph[0]);
  } else {
    AppendNumber(text, row.smallFactor * xte, "4");
    AppendGlyph(text, row.smallGlyph[0]);
  }
  // The side comes from leftOfLeg, not from the sign of the error.
  AppendText(text, in.solution.leftOfLeg != 0 ? "L" : "R");
}

void Turn(const FieldInputs& in, char* text) {
  const bool value = in.hasDestination && in.historyValid && in.solutionValid && in.velocityValid;
  // The last argument says that the value is missing, hence the negation.
  FormatTurnText(in.solution.bearing, in.velocity.courseCopy, text, !value);
}

void Elevation(const FieldInputs& in, char* text) {
  // The default position of every grid lies at height 0.
  float elevation = 0.0f;
  if (in.fixValid) {
    double lat = in.fix.latitude, lon = in.fix.longitude;
    // The conversion changes the local copies, so the geoid lookup uses the primary datum while
    // the copied fix keeps its WGS 84 position.
    ConvertDatum(kWgs84ToDatum, ReadSetting(setting::PrimaryDatum), 1, lat, lon);
    // A fix without a height shows none.
    elevation = in.fix.noHeight != 0 ? NAN : in.fix.height - GeoidHeight(lat, lon);
  }
  FormatElevation(elevation, text);
}

void NowFields(char* f) {
  int16_t week = 0;
  int32_t seconds = 0;
  GetGpsTime(week, seconds);
  FormatDateTimeFields(week, seconds, f);
}

void Time(const FieldInputs&, char* text) {
  char f[kTimeFieldsLength];
  NowFields(f);
  PutHoursMinutes(f, text);
}

void Date(const FieldInputs&, char* text) {
  char f[kTimeFieldsLength];
  NowFields(f);
  const char* month = f + kTimeFieldMonth;
  // tolower is undefined for negative values other than EOF, so the character goes through
  // unsigned char first.
  auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
  // Month and day are joined without a space: "JUL" and "04" give "Jul04".
  const char date[] = {month[0], lower(month[1]), lower(month[2]), f[kTimeFieldDay], f[kTimeFieldDay + 1], 0};
  std::memcpy(text, date, sizeof date);
}

void Epe(const FieldInputs&, char* text) { FormatEpeField(text, -1); }

void AverageSpeed(const FieldInputs& in, char* text) {
  const TripComputer trip = GetTripComputer();
  // Average over moving time: 1800 m in 600 s is 3 m/s. The test avoids a division by zero before
  // any movement has been recorded.
  const double speed = trip.movingTime > 0.0 ? trip.distance / trip.movingTime : 0.0;
  FormatSpeedValue(!in.velocityValid, static_cast<float>(speed), text);
}

void MaxSpeed(const FieldInputs& in, char* text) {
  FormatSpeedValue(!in.velocityValid, GetTripComputer().maximumSpeed, text);
}

// Leaves the caller's text as it was, unlike Empty, which clears it.
void Nothing(const FieldInputs&, char*) {}
void Empty(const FieldInputs&, char* text) { text[0] = 0; }

void Odometer(double metres, char* text) {
  const DistanceUnitRow& row = CurrentDistanceUnits();
  // clamp lets not-a-number through, so that case is replaced by 0 first. The upper limit keeps
  // "%06.1f" at six characters: 12.34 gives "0012.3" before the unit.
  const double value = std::clamp(std::isfinite(metres) ? metres * row.bigFactor : 0.0, 0.0, kLargestOdometer);
  std::snprintf(text, kFieldTextSize, "%06.1f%c", value, row.bigGlyph[0]);
}

CurrentFixBlock CopyCurrentFixBlock() {
  // The block is copied inside the section and formatted after it, which keeps the section short.
  AtomicSection atomic;
  return GetCurrentFixBlock();
}

void TripOdometer(const FieldInputs&, char* text) { Odometer(CopyCurrentFixBlock().tripOdometer, text); }
void TotalOdometer(const FieldInputs&, char* text) { Odometer(CopyCurrentFixBlock().totalOdometer, text); }

void TripDistance(const FieldInputs&, char* text) {
  const DistanceUnitRow& row = CurrentDistanceUnits();
  const double metres = GetTripComputer().distance;
  const double v = std::clamp(std::isfinite(metres) ? metres * row.bigFactor : 0.0, 0.0, kLargestTripDistance);
  // Decimals drop as the distance grows, and the breaks come before each power of ten so that
  // rounding adds no digit: 5 gives "5.000", 9.6 gives "09.60" and 250 gives "250.0".
  const char* format = v <= 9.5 ? "%05.3f%c" : v <= 99.5 ? "%05.2f%c" : v <= 999.5 ? "%05.1f%c"
                       : v <= 9999.5 ? "%04.0f%c" : "%05.0f%c";
  std::snprintf(text, kFieldTextSize, format, v, row.bigGlyph[0]);
}

// Whole seconds of a statistic, 0..359999 (a copy: the shared record is
// never written here).
int32_t ShownSeconds(double seconds) {
  if (!std::isfinite(seconds) || seconds < 0.0) return 0;
  // The limit of 359999 is 99:59:59, the longest time with two-digit hours, and it also keeps the
  // cast in range.
  return static_cast<int32_t>(std::fmin(seconds, double(kLargestShownSeconds)));
}

void MovingTime(const FieldInputs&, char* text) {
  PutClock(text, ShownSeconds(GetTripComputer().movingTime), true);
}

void SecondsCounter(const FieldInputs&, char* text) {
  PutClock(text, ShownSeconds(GetTripComputer().secondsCounter), false);
}

void Stopwatch(const FieldInputs&, char* text) {
  int16_t week = 0;
  double seconds = 0.0;
  uint32_t ms = 0;
  GetGpsTimeExact(week, seconds, ms);
  // Rounding comes before the split into hours, minutes and seconds, so 59.6 seconds shows as
  // 00:01:00.
  PutClock(text, ShownSeconds(std::round(ReadTripStopwatch(week, seconds))), true);
}

using FieldFormatter = void (*)(const FieldInputs&, char*);

// The position in this array is the field kind, so entries must stay in the order of the kind
// constants.
constexpr FieldFormatter kFormatters[] = {
    Bearing,  Distance,     Speed,        Heading,      HeadingAtHistory, Vmg,        Cts,
    Eta,      Ete,          Xte,          Turn,         Elevation,        Time,       Date,
    Epe,      AverageSpeed, MaxSpeed,     Nothing,      Empty,            TripOdometer, TotalOdometer,
    TripDistance, MovingTime, SecondsCounter, Stopwatch,
};
// This catches a missing or extra entry, but not two entries in the wrong order.
static_assert(std::size(kFormatters) == kNavFieldStopwatch + 1);

}  // namespace

void FormatNavField(int32_t kind, char* text) {
  // An unknown kind returns before any data is copied and leaves text unchanged. For known kinds
  // the buffer must hold kFieldTextSize bytes, the size passed to snprintf.
  if (kind < 0 || kind >= static_cast<int32_t>(std::size(kFormatters))) return;
  const FieldInputs inputs = CopyInputs();
  kFormatters[kind](inputs, text);
}

}  // namespace ostrel
