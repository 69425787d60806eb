#include "screens/setup/coord/dms_entry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "frame/language/ui_messages.h"
#include "frame/base/unit_format_number.h"
#include "frame/texts/text_ids.h"
#include "geodesy/datums/geodesy_constants.h"

namespace ostrel {
namespace {

constexpr double kHalfLastDigit = 2.4240684055476802e-11;  // radians: half of 0.00001 arc-second
constexpr double kFractionUnits = 100000.0;
constexpr double kLargestDegrees = 999.0 + 59.0 / 60.0 + 59.99999 / kArcSecondsPerDegree;

// The first letter of a one-letter message; the English one where the
// language leaves it empty, as the parser reads it.
char HemisphereLetter(TextId message) {
  const char own = GetUiMessage(message)[0];
  return own != '\0' ? own : EnglishUiMessage(message)[0];
}

}  // namespace

void FormatDmsParts(double angle, bool isLatitude, char* parts) {
  // A stored angle that is no number shows as 0; one beyond the three
  // degree digits shows as the largest angle they hold.
  if (std::isnan(angle)) angle = 0.0;
  const double rounded = angle >= 0.0 ? angle + kHalfLastDigit : angle - kHalfLastDigit;
  const double d = std::fmin(std::fabs(rounded) * kRadToDeg, kLargestDegrees);
  const double degrees = std::floor(d);
  const double minutesExact = (d - degrees) * 60.0;
  const double minutes = std::floor(minutesExact);
  const double s = (minutesExact - minutes) * 60.0;
  const double seconds = std::floor(s);
  const double fraction = std::floor((s - seconds) * kFractionUnits);
  FormatFixedShort(static_cast<int16_t>(degrees), "03", parts);
  FormatFixedShort(static_cast<int16_t>(minutes), "02", parts + 3);
  FormatFixedInt(static_cast<int32_t>(seconds), "03", parts + 5);
  FormatFixedInt(static_cast<int32_t>(fraction), "05", parts + 8);
  if (isLatitude) {
    parts[13] = HemisphereLetter(rounded >= 0.0 ? text::kNorthShort : text::kSouthShort);
  } else {
    parts[13] = HemisphereLetter(rounded > 0.0 ? text::kEastShort : text::kWestShort);
  }
}

void FormatDmsText(double angle, bool isLatitude, char* text) {
  char parts[kDmsPartsLength];
  FormatDmsParts(angle, isLatitude, parts);
  std::memset(text, 0, kDmsTextBytes);
  char* out = text;
  const int degreeDigits = isLatitude ? 2 : 3;
  out = std::copy_n(parts + 3 - degreeDigits, degreeDigits, out);
  *out++ = kDegreeMark;
  out = std::copy_n(parts + 3, 2, out);
  *out++ = '\'';
  out = std::copy_n(parts + 6, 2, out);
  *out++ = '.';
  out = std::copy_n(parts + 8, 5, out);
  *out++ = parts[13];
  *out = '\0';
}

void BuildDmsEntry(bool isLongitude, const double* position, char* text, char* mask) {
  std::strcpy(mask, isLongitude ? kDmsLongitudeMask : kDmsLatitudeMask);
  FormatDmsText(*position, !isLongitude, text);
}

}  // namespace ostrel
