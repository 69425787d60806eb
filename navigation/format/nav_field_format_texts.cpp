// The building blocks of the data-field texts: speed, turn, course to
// steer, the device clock, the position error and the decimal parser.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "frame/base/time_units.h"
#include "frame/device/device_clock.h"
#include "frame/settings/settings_store.h"
#include "frame/language/ui_messages.h"
#include "frame/texts/text_ids.h"
#include "geodesy/datums/geodesy_constants.h"
#include "geodesy/digits/digit_readers.h"
#include "geodesy/earth/magnetic_variation.h"
#include "frame/base/status_flags.h"
#include "navigation/fix/averaging_start_time.h"
#include "frame/time/gps_clock.h"
#include "navigation/format/nav_field_format.h"
#include "navigation/stores/nav_math.h"
#include "navigation/fix/position_fix.h"
#include "navigation/almanac/receiver_channel_table.h"
#include "navigation/format/unit_format_bearing.h"
#include "navigation/format/unit_format_tables.h"
#include "frame/time/unit_format_time.h"
#include "frame/time/utc_time.h"

namespace ostrel {
namespace {

constexpr float kLargestSpeed = 999.9f;
constexpr double kMilsPerDegree = 17.77777777777778;
constexpr double kFreshFixSeconds = 10.0;
constexpr float kLargestEpe = 999.0f;
constexpr int kLabelWidthForValue = 4;
// Both bits must be set together. FormatAveragingField compares the masked flags with the whole
// mask, so one bit alone leaves the plain averaging label.
constexpr uint32_t kCorrectionsInUse = 0x0002 | 0x0004;
constexpr double kAveragingHours = 100.0;

// Joins week and seconds into one count so that a week change does not matter: an entry at second
// 604798 and a clock at second 3 of the next week are 5 s apart. An entry ahead of the clock has a
// negative age and also counts as fresh.
bool FreshEntry(const PositionFix& entry) {
  int16_t week = 0;
  double seconds = 0;
  uint32_t ms = 0;
  GetGpsTimeExact(week, seconds, ms);
  const double now = double(week) * kSecondsPerWeek + seconds;
  const double then = double(entry.week) * kSecondsPerWeek + entry.secondsOfWeek;
  return now - then <= kFreshFixSeconds;
}

// labelWidth must be zero or more, since strnlen takes an unsigned length. The cut keeps one byte
// for the terminator.
void CopyLabel(char* text, const char* label, int labelWidth) {
  const int n = static_cast<int>(strnlen(label, labelWidth < kFieldTextSize - 1 ? labelWidth : kFieldTextSize - 1));
  std::memcpy(text, label, n);
  text[n] = 0;
}

// Before a usable fix: which satellite the receiver is looking for, by the
// channels that track one.
void FormatEpeSearchLabel(char* text, int labelWidth) {
  const int tracking = CountTrackingChannels();
  // A negative count is taken as 0, and a count without a table entry falls back to the
  // collecting-data text.
  const TextId message = text::kSearchSatellites.At(tracking < 0 ? 0 : tracking).value_or(text::kCollectingData);
  CopyLabel(text, GetUiMessage(message), labelWidth);
}

}  // namespace

void FormatSpeedValue(bool noValue, float speed, char* text) {
  const SpeedUnitRow& row = CurrentSpeedUnits();
  // The row factor is units per metre, so the seconds of an hour turn m/s into units per hour: 10
  // m/s with the factor 0.001 gives 36 km/h.
  const float value = row.factor * speed * kSecondsPerHour;
  text[0] = 0;
  if (noValue || !std::isfinite(value) || value > kLargestSpeed) {
    AppendText(text, "- - - ");
  } else {
    // The switch is at 99.95, not 100, because 99.96 would round to 100.0 and outgrow four
    // characters.
    AppendNumber(text, value, value < 99.95f ? "4.1" : "3");
  }
  AppendText(text, row.glyph);
}

void FormatTurnText(float bearing, float course, char* text, bool noValue) {
  const bool mils = ReadSetting(setting::BearingUnit) == kBearingUnitMils;
  const char turnGlyph = mils ? glyph::kTurnMils : glyph::kTurnDegrees;
  text[0] = 0;
  if (noValue) {
    AppendText(text, "- - - -");
    return AppendGlyph(text, turnGlyph);
  }
  // Wrapping picks the shorter way round: bearing 10 and course 350 degrees differ by -340, which
  // becomes 20 and shows as R20.
  float d = WrapDegrees180(static_cast<float>((double(bearing) - double(course)) * kRadToDeg));
  if (!std::isfinite(d)) d = 0.0f;
  const bool left = d < 0.0f;
  d = std::fabs(d);
  if (d == 0.0f) {
    AppendText(text, "0");
    return AppendGlyph(text, turnGlyph);
  }
  // The letter carries the sign, so rounding works on the magnitude: 20 degrees in mils is 355.6,
  // plus 0.5, cut to 356.
  const int n = static_cast<int>(mils ? d * kMilsPerDegree + 0.5 : d + 0.5);
  std::snprintf(text, kFieldTextSize, "%s%i", left ? "L" : "R", n);
  AppendGlyph(text, turnGlyph);
}

void FormatBearingToDestination(const NavSolution& solution, char* text, int32_t northMode) {
  float legBack = 0, legLength = 0, legInitial = 0;
  GreatCircle(solution.startLatitude, solution.startLongitude, solution.destinationLatitude,
              solution.destinationLongitude, legBack, legLength, legInitial);
  // The cosine keeps only the part of the remaining distance that lies along the leg: 1000 m at 60
  // degrees to the leg gives 500, so the aim point is 250 m before the destination.
  const float half = std::fabs(solution.distance * std::cos(solution.bearing - legInitial)) * 0.5f;
  WaypointRecord end{};
  end.latitude = solution.destinationLatitude;
  end.longitude = solution.destinationLongitude;
  WaypointRecord halfway{};
  // Measured back from the destination along the leg, so the point lies on the leg even when the
  // fix is beside it.
  DestinationPoint(end, half, legBack, halfway);
  PositionFix fix{};
  FixHeader header{};
  if (GetCurrentFix(fix, header) == 0) return FormatNoBearing(text);
  float back = 0, distance = 0, bearing = 0;
  GreatCircle(fix.latitude, fix.longitude, halfway.latitude, halfway.longitude, back, distance, bearing);
  const float variation = MagneticVariation(float(fix.latitude), float(fix.longitude));
  FormatBearing(text, variation, bearing, northMode);
}

void FormatLocalTimeNow(char* text) {
  int16_t week = 0;
  double seconds = 0;
  GetSystemClockWeekSeconds(week, seconds);  // UTC
  UtcToGps(week, seconds);
  char f[kTimeFieldsLength];
  FormatDateTimeFields(week, seconds, f);
  // Both arrays bring their own terminator: the 12 bytes of time fill offsets 0 to 11, the 10
  // bytes of date 12 to 21, which is all of kLocalTimeTextSize.
  const char time[] = {f[0], f[1], ':', f[2], f[3], ':', f[4], f[5], ' ', f[6], f[7], 0};
  const char date[] = {f[8], f[9], ' ', f[10], f[11], f[12], ' ', f[13], f[14], 0};
  std::memcpy(text, time, sizeof time);
  std::memcpy(text + kLocalTimeDateOffset, date, sizeof date);
}

void FormatAveragingField(const PositionFix& fix, char* label, char* time) {
  label[0] = 0;
  time[0] = 0;
  const int32_t start = GetAveragingStartTime();
  if (start < 0) return;  // moving: no averaging time to show
  int16_t week = 0;
  int32_t now = 0;
  GetGpsTime(week, now);
  double e = double(now) - double(start);
  // Both times count within a week, so a start before the week change looks later than now: start
  // 604700 and now 100 give -604600, and adding a week makes 200 s, shown as 00:03:20.
  if (e < -kHalfWeek) e += kSecondsPerWeek;
  const ClockSplit clock = SplitSeconds(static_cast<int64_t>(e));  // e is whole: a difference of whole seconds
  if (!(clock.seconds >= 0 && clock.minutes >= 0 && clock.hours >= 0 && clock.hours < kAveragingHours)) {
    // Both texts were emptied at the top, so this exit shows nothing while a new start is
    // requested.
    return RequestAveragingRestart();
  }
  const bool corrected = fix.valid != 0 && (StatusFlags().load() & kCorrectionsInUse) == kCorrectionsInUse;
  TextId message = text::kAveraging;
  // Tested first, so a fix with both marks gets the WAAS label.
  if (corrected && fix.sbas != 0) message = text::kWaasAveraging;
  else if (corrected && fix.differential != 0) message = text::kDgpsAveraging;
  CopyLabel(label, GetUiMessage(message), kFieldTextSize - 1);
  // hh:mm:ss: the hours are below 100 (checked above), so the text fits.
  const int length =
      std::snprintf(time, kAveragingTimeSize, "%02d:%02d:%02d", int(clock.hours), clock.minutes, clock.seconds);
  if (length < 0 || length >= kAveragingTimeSize) time[0] = 0;
}

void FormatEpeField(char* text, int labelWidth) {
  const DistanceUnitRow& row = CurrentDistanceUnits();
  text[0] = 0;
  PositionFix entry{};
  const bool valid = GetFixHistoryEntry(entry, 0) != 0;
  if (valid && FreshEntry(entry)) {
    if (labelWidth >= 0) {
      CopyLabel(text, GetUiMessage(text::kEpe), labelWidth);
      // With a three-letter label, width 5 leaves room for a space before the value. Width 4
      // leaves one place, adds no space and returns below with the label alone.
      if (labelWidth - static_cast<int>(std::strlen(text)) > 1) AppendText(text, " ");
    }
    if (labelWidth >= 0 && labelWidth <= kLabelWidthForValue) return;
    // The limit keeps the value to three digits; fmin also yields 999 when the error is NaN.
    const float value = std::fmin(float(entry.positionError) * row.smallFactor, kLargestEpe);
    AppendNumber(text, std::round(value), "3");
    return AppendGlyph(text, row.smallGlyph[0]);
  }
  if (labelWidth >= 0) return FormatEpeSearchLabel(text, labelWidth);
  // An entry that is too old leaves the unlabelled text empty; the dashes stand for no entry at
  // all.
  if (valid) return;
  AppendText(text, "- - -");
  AppendGlyph(text, row.smallGlyph[0]);
}

// Reads "7.25" as 7 + 2 * 0.1 + 5 * 0.01 and ".5" as 0.5. The fraction ends at the first character
// that is not a digit, and a null text gives 0.
float ParseDecimalFloat(const char* text) {
  if (text == nullptr) return 0.0f;
  const char* point = std::strchr(text, '.');
  const size_t whole = point == nullptr ? std::strlen(text) : size_t(point - text);
  float value = whole == 0 ? 0.0f : static_cast<float>(ParseDecimalDigits(text, static_cast<int32_t>(whole)));
  if (point == nullptr) return value;
  float scale = 1.0f;
  for (const char* p = point + 1; *p >= '0' && *p <= '9'; ++p) {
    scale *= 0.1f;
    value += float(*p - '0') * scale;
  }
  return value;
}

}  // namespace ostrel
