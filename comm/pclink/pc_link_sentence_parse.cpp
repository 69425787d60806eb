// The "$PZTL" sentence reader: walks the format string like the formatter
// does and reads one comma-separated field for each conversion into the next
// typed target. The first field that cannot be read as its conversion asks
// ends the walk, so the result (fields read) tells the callers how far the
// sentence was sound; nothing is ever written past a target's capacity.
//
// A '*' width or precision takes, in place of a value, the capacity of the
// conversion's own text target.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "comm/pclink/pc_link_sentence.h"
#include "frame/time/gps_clock.h"
#include "frame/time/utc_time.h"
#include "geodesy/datums/geodesy_constants.h"
#include "frame/base/gps_time.h"
#include "frame/base/time_units.h"
#include "geodesy/digits/digit_readers.h"

namespace ostrel {
namespace {

constexpr int kUnboundedTextChars = 120;
constexpr int kMaxPositionIntegerDigits = 5;  // dddmm
constexpr int kMaxFractionDigits = 12;

bool IsFieldEnd(char c) { return c == ',' || c == '*' || c == '\0' || c == '\r' || c == '\n'; }

int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// One field of the sentence: [begin, end).
struct Field {
  const char* begin;
  const char* end;
  size_t Size() const { return static_cast<size_t>(end - begin); }
};

// The reading position in the fields. At the start the parser stands on the
// separator in front of the first field (the comma after the code).
class FieldCursor {
 public:
  explicit FieldCursor(const char* fields) : position_(fields), limit_(fields + Bound(fields)) {}

  // Moves to the start of the next field: false when the sentence has none.
  bool Enter() {
    if (onSeparator_) {
      onSeparator_ = false;
      return true;
    }
    while (position_ < limit_ && !IsFieldEnd(*position_)) ++position_;
    if (position_ >= limit_ || *position_ != ',') return false;
    ++position_;
    return true;
  }

  // Enters the next field and takes all of it.
  bool Take(Field& field) {
    if (!Enter()) return false;
    field.begin = position_;
    while (position_ < limit_ && !IsFieldEnd(*position_)) ++position_;
    field.end = position_;
    return true;
  }

  // A literal comma of the format: stand in front of the next field.
  bool SkipToNextField() {
    if (!Enter()) return false;
    onSeparator_ = true;
    return true;
  }

  // Any other literal character: passed over when it is the one in the text.
  void MatchLiteral(char c) {
    if (position_ < limit_ && *position_ == c) ++position_;
    onSeparator_ = false;
  }

 private:
  static size_t Bound(const char* text) {
    size_t n = 0;
    while (n < kPcLinkSentenceBytes && text[n] != '\0') ++n;
    return n;
  }

  const char* position_;
  const char* limit_;
  bool onSeparator_ = true;
};

// One conversion of the format.
struct ParsedConversion {
  bool starWidth = false;
  int width = -1;
  int precision = -1;
  bool shortInteger = false;
  char letter = '\0';
};

const char* ReadWidthDigits(const char* p, int& value) {
  value = 0;
  while (IsDigit(*p) && value < 1000) value = value * 10 + (*p++ - '0');
  while (IsDigit(*p)) ++p;
  return p;
}

// Reads the conversion after the '%'; returns the position behind it.
const char* ReadParsedConversion(const char* p, ParsedConversion& c) {
  while (*p == '-' || *p == '+' || *p == ' ' || *p == '#' || *p == '0') ++p;
  if (*p == '*') {
    c.starWidth = true;
    ++p;
  } else if (IsDigit(*p)) {
    p = ReadWidthDigits(p, c.width);
  }
  if (*p == '.') {
    ++p;
    c.precision = 0;
    if (*p == '*') {
      ++p;  // a precision means nothing to the reader
    } else {
      p = ReadWidthDigits(p, c.precision);
    }
  }
  while (*p == 'l' || *p == 'h') c.shortInteger = (*p++ == 'h') || c.shortInteger;
  c.letter = *p;
  return *p == '\0' ? p : p + 1;
}

// Digits with an optional point and fraction, the whole field: the value
// and the number of integer digits; at least one digit.
bool ReadUnsignedDecimal(const char* p, const char* end, double& value, int& integerDigits) {
  value = 0.0;
  integerDigits = 0;
  while (p < end && IsDigit(*p)) {
    if (++integerDigits > 10) return false;
    value = value * 10.0 + (*p++ - '0');
  }
  int fractionDigits = 0;
  if (p < end && *p == '.') {
    ++p;
    double scale = 0.1;
    for (; p < end && IsDigit(*p); scale *= 0.1) {
      if (++fractionDigits > kMaxFractionDigits) return false;
      value += (*p++ - '0') * scale;
    }
  }
  return p == end && integerDigits + fractionDigits > 0;
}

bool ReadSignedDecimal(const Field& field, double& value) {
  const char* p = field.begin;
  const bool negative = p < field.end && *p == '-';
  if (p < field.end && (*p == '-' || *p == '+')) ++p;
  int integerDigits = 0;
  if (!ReadUnsignedDecimal(p, field.end, value, integerDigits)) return false;
  if (negative) value = -value;
  return true;
}

// The first run of digits, negated when the field starts with '-'.
bool ReadInteger(const Field& field, int64_t limit, int64_t& value) {
  const char* p = field.begin;
  while (p < field.end && !IsDigit(*p)) ++p;
  if (p == field.end) return false;
  value = 0;
  while (p < field.end && IsDigit(*p)) {
    value = value * 10 + (*p++ - '0');
    if (value > limit + 1) return false;
  }
  if (field.Size() > 0 && *field.begin == '-') value = -value;
  return value <= limit && value >= -limit - 1;
}

// ddmm.mmm or dddmm.mmm and its hemisphere field: radians.
bool ReadPosition(FieldCursor& cursor, const Field& field, char positive, char negative, double& radians) {
  double value = 0.0;
  int integerDigits = 0;
  if (!ReadUnsignedDecimal(field.begin, field.end, value, integerDigits)) return false;
  if (integerDigits == 0 || integerDigits > kMaxPositionIntegerDigits) return false;
  const double degrees = std::floor(value / 100.0);
  const double minutes = value - degrees * 100.0;
  if (minutes >= 60.0) return false;
  Field hemisphere{};
  if (!cursor.Take(hemisphere) || hemisphere.Size() != 1) return false;
  if (*hemisphere.begin != positive && *hemisphere.begin != negative) return false;
  radians = (degrees + minutes / 60.0) * kDegToRad;
  if (*hemisphere.begin == negative) radians = -radians;
  return true;
}

// hhmmss with an optional fraction: seconds of the day.
bool ReadTimeOfDay(const Field& field, double& secondsOfDay) {
  if (field.Size() < 6) return false;
  for (int i = 0; i < 6; ++i) {
    if (!IsDigit(field.begin[i])) return false;
  }
  auto two = [&](int i) { return (field.begin[i] - '0') * 10 + (field.begin[i + 1] - '0'); };
  const int hours = two(0), minutes = two(2);
  double seconds = 0.0;
  int integerDigits = 0;
  if (!ReadUnsignedDecimal(field.begin + 4, field.end, seconds, integerDigits)) return false;
  if (hours > 23 || minutes > 59 || seconds >= 60.0) return false;
  secondsOfDay = hours * double(kSecondsPerHour) + minutes * 60.0 + seconds;
  return true;
}

// The UTC time of day on the current UTC day of the GPS clock, as GPS time.
void PlaceOnCurrentDay(double secondsOfDay, uint16_t& week, double& secondsOfWeek) {
  int16_t w = 0;
  double s = 0.0;
  uint32_t msCount = 0;
  GetGpsTimeExact(w, s, msCount);
  GpsToUtc(w, s);
  s = std::floor(s / kSecondsPerDay) * kSecondsPerDay + secondsOfDay;
  UtcToGps(w, s);
  week = static_cast<uint16_t>(w);
  secondsOfWeek = s;
}

// Unescapes the field into out (at most n characters): the count, or -1
// for a broken escape or an escaped NUL.
int DecodeText(const Field& field, char* out, size_t n) {
  size_t count = 0;
  for (const char* p = field.begin; p < field.end && count < n; ++count) {
    if (*p != kPcLinkEscape) {
      out[count] = *p++;
      continue;
    }
    if (field.end - p < 3) return -1;
    const int high = HexValue(p[1]), low = HexValue(p[2]);
    if (high < 0 || low < 0 || (high == 0 && low == 0)) return -1;
    out[count] = static_cast<char>(high * 16 + low);
    p += 3;
  }
  return static_cast<int>(count);
}

bool ReadText(const Field& field, const ParsedConversion& c, const PcLinkTarget& target) {
  char* out = static_cast<char*>(target.pointer);
  if (out == nullptr || target.capacity == 0) return false;
  char decoded[kPcLinkSentenceBytes];
  const int width = c.starWidth ? static_cast<int>(target.capacity) : c.width;
  if (width >= 0) {
    const size_t n = std::min(static_cast<size_t>(width), target.capacity);
    const int count = DecodeText(field, decoded, std::min(n, sizeof decoded));
    if (count < 0) return false;
    std::memcpy(out, decoded, static_cast<size_t>(count));
    std::memset(out + count, ' ', n - static_cast<size_t>(count));
    return true;
  }
  const size_t n = std::min(static_cast<size_t>(kUnboundedTextChars), target.capacity - 1);
  const int count = DecodeText(field, decoded, n);
  if (count < 0) return false;
  std::memcpy(out, decoded, static_cast<size_t>(count));
  out[count] = '\0';
  return true;
}

bool StoreReal(const PcLinkTarget& target, double value) {
  if (target.pointer == nullptr) return false;
  if (target.kind == PcLinkTarget::Kind::kDouble) {
    *static_cast<double*>(target.pointer) = value;
    return true;
  }
  if (target.kind != PcLinkTarget::Kind::kFloat || std::fabs(value) > std::numeric_limits<float>::max()) {
    return false;
  }
  *static_cast<float*>(target.pointer) = static_cast<float>(value);
  return true;
}

bool StoreInteger(const Field& field, const ParsedConversion& c, const PcLinkTarget& target) {
  if (target.pointer == nullptr) return false;
  const bool wide = target.kind == PcLinkTarget::Kind::kInt32;
  if (!wide && target.kind != PcLinkTarget::Kind::kInt16) return false;
  const int64_t limit = (wide && !c.shortInteger) ? INT32_MAX : INT16_MAX;
  int64_t value = 0;
  if (!ReadInteger(field, limit, value)) return false;
  if (wide) {
    *static_cast<int32_t*>(target.pointer) = static_cast<int32_t>(value);
  } else {
    *static_cast<int16_t*>(target.pointer) = static_cast<int16_t>(value);
  }
  return true;
}

bool StoreTime(const Field& field, const PcLinkTarget& target) {
  if (target.kind != PcLinkTarget::Kind::kTime || target.pointer == nullptr || target.week == nullptr) {
    return false;
  }
  double secondsOfDay = 0.0;
  if (!ReadTimeOfDay(field, secondsOfDay)) return false;
  PlaceOnCurrentDay(secondsOfDay, *target.week, *static_cast<double*>(target.pointer));
  return true;
}

bool StoreChar(const Field& field, const PcLinkTarget& target) {
  if (target.kind != PcLinkTarget::Kind::kChar || target.pointer == nullptr) return false;
  *static_cast<char*>(target.pointer) = field.Size() > 0 ? *field.begin : '\0';
  return true;
}

bool StorePosition(FieldCursor& cursor, const Field& field, char letter, const PcLinkTarget& target) {
  if (target.kind != PcLinkTarget::Kind::kDouble && target.kind != PcLinkTarget::Kind::kFloat) return false;
  double radians = 0.0;
  const bool latitude = letter == 'v';
  if (!ReadPosition(cursor, field, latitude ? 'N' : 'E', latitude ? 'S' : 'W', radians)) return false;
  return StoreReal(target, radians);
}

bool IsReadConversion(char letter) {
  return letter != '\0' && std::strchr("vwstdifc", letter) != nullptr;
}

// Reads one field (two for a position) by the conversion into the target.
bool ReadField(FieldCursor& cursor, const ParsedConversion& c, const PcLinkTarget& target) {
  Field field{};
  if (!cursor.Take(field)) return false;
  switch (c.letter) {
    case 'v':
    case 'w':
      return StorePosition(cursor, field, c.letter, target);
    case 's':
      return target.kind == PcLinkTarget::Kind::kText && ReadText(field, c, target);
    case 't':
      return StoreTime(field, target);
    case 'd':
    case 'i':
      return StoreInteger(field, c, target);
    case 'f': {
      double value = 0.0;
      return ReadSignedDecimal(field, value) && StoreReal(target, value);
    }
    case 'c':
      return StoreChar(field, target);
    default:
      return false;
  }
}

}  // namespace

int ParsePcLinkSentence(const char* fields, const char* format, std::span<const PcLinkTarget> targets) {
  if (fields == nullptr || format == nullptr) return 0;
  FieldCursor cursor(fields);
  int read = 0;
  size_t next = 0;
  for (const char* f = format; *f != '\0' && *f != '*';) {
    if (*f != '%') {
      if (*f == ',') {
        if (!cursor.SkipToNextField()) break;
      } else {
        cursor.MatchLiteral(*f);
      }
      ++f;
      continue;
    }
    ParsedConversion c;
    f = ReadParsedConversion(f + 1, c);
    if (!IsReadConversion(c.letter)) {
      Field skipped{};
      if (!cursor.Take(skipped)) break;
      continue;
    }
    if (next >= targets.size() || !ReadField(cursor, c, targets[next])) break;
    ++next;
    ++read;
  }
  return read;
}

bool PcLinkPositionHolds(double latitude, double longitude) {
  return std::fabs(latitude) <= kPcLinkLatitudeLimit * kDegToRad &&
         std::fabs(longitude) <= kPcLinkLongitudeLimit * kDegToRad;
}

}  // namespace ostrel
