#include "desktop/export/rinex_fields.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "frame/base/gps_time.h"

namespace ostrel::desktop::rinex {
namespace {

// Room for any number a field of the files takes; a longer text fits no
// field anyway.
constexpr size_t kNumberRoom = 64;
constexpr size_t kContentColumns = 60;
constexpr size_t kLabelColumns = 20;

// The text of value in format with decimals; empty when it needs more room.
std::string_view NumberText(char (&room)[kNumberRoom], double value, std::chars_format format, int decimals) {
  const std::to_chars_result made = std::to_chars(room, room + kNumberRoom, value, format, decimals);
  if (made.ec != std::errc()) return {};
  return std::string_view(room, size_t(made.ptr - room));
}

bool AppendRightAligned(std::string& out, std::string_view text, int width) {
  if (text.empty() || text.size() > size_t(width)) return false;
  out.append(size_t(width) - text.size(), ' ');
  out.append(text);
  return true;
}

// "%.*f" of value into room, the quick way: the whole part and the
// decimals as integers. The whole part and the rest below it are exact in a
// double; only the rest times the power of ten is rounded, by less than a
// millionth of its last unit. A rest that lies that near a half (where the
// exact value decides which way it rounds, ties to even) is left to the
// exact way: empty then, as for a value too large for the whole part.
std::string_view QuickFixedText(char (&room)[kNumberRoom], double value, int decimals) {
  static constexpr uint64_t kPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};
  constexpr double kLargest = 1e15;  // below 2^53: the whole part is exact
  constexpr double kNearHalf = 1e-6;
  const double magnitude = std::fabs(value);
  if (decimals < 0 || decimals >= int(std::size(kPowers)) || !(magnitude < kLargest)) return {};
  const double whole = std::floor(magnitude);
  const double scaled = (magnitude - whole) * double(kPowers[decimals]);
  const double lower = std::floor(scaled);
  const double rest = scaled - lower;
  if (std::fabs(rest - 0.5) < kNearHalf) return {};
  uint64_t integer = uint64_t(whole), fraction = uint64_t(lower) + (rest > 0.5 ? 1 : 0);
  if (fraction == kPowers[decimals]) {
    fraction = 0;
    ++integer;
  }
  char* p = room;
  if (std::signbit(value)) *p++ = '-';
  p = std::to_chars(p, room + kNumberRoom, integer).ptr;
  if (decimals > 0) {
    *p++ = '.';
    for (int i = decimals - 1; i >= 0; --i, fraction /= 10) p[i] = char('0' + fraction % 10);
    p += decimals;
  }
  return std::string_view(room, size_t(p - room));
}

std::string_view FixedText(char (&room)[kNumberRoom], double value, int decimals) {
  const std::string_view quick = QuickFixedText(room, value, decimals);
  return quick.empty() ? NumberText(room, value, std::chars_format::fixed, decimals) : quick;
}

}  // namespace

bool AppendFixed(std::string& out, double value, int width, int decimals) {
  if (!std::isfinite(value)) return false;
  char room[kNumberRoom];
  return AppendRightAligned(out, FixedText(room, value, decimals), width);
}

size_t FormatFixed(char* out, double value, int width, int decimals) {
  if (!std::isfinite(value)) return 0;
  char room[kNumberRoom];
  const std::string_view text = FixedText(room, value, decimals);
  if (text.empty() || text.size() > size_t(width)) return 0;
  std::memcpy(out, text.data(), text.size());
  return text.size();
}

// The values a receiver gives (below a billion) take the quick way: the
// value times 1000 is within a ten-thousandth of its exact value there, so
// away from a half its rounding is the exact value's (printf's); the rest,
// and values near a half, are made by FormatFixed.
bool PutFixed14_3(char* field, double value) {
  constexpr int kWidth = 14, kDecimals = 3;
  constexpr double kQuickBelow = 1e9, kScale = 1000.0, kNearHalf = 1e-3;
  const double magnitude = std::fabs(value);
  if (magnitude < kQuickBelow) {
    const double scaled = magnitude * kScale;
    const double lower = std::floor(scaled);
    const double rest = scaled - lower;
    if (std::fabs(rest - 0.5) >= kNearHalf) {
      uint64_t n = uint64_t(lower) + (rest > 0.5 ? 1 : 0);
      char* p = field + kWidth;
      for (int i = 0; i < kDecimals; ++i, n /= 10) *--p = char('0' + n % 10);
      *--p = '.';
      do {
        *--p = char('0' + n % 10);
        n /= 10;
      } while (n != 0);
      if (std::signbit(value)) *--p = '-';
      return true;
    }
  }
  char text[kWidth];
  const size_t length = FormatFixed(text, value, kWidth, kDecimals);
  if (length == 0) return false;
  std::memcpy(field + kWidth - length, text, length);
  return true;
}

bool AppendFixedNumber(std::string& out, double value, int decimals) {
  if (!std::isfinite(value)) return false;
  char room[kNumberRoom];
  const std::string_view text = FixedText(room, value, decimals);
  if (text.empty() || text.size() > kContentColumns) return false;
  out.append(text);
  return true;
}

bool AppendExponent(std::string& out, double value, int width, int decimals) {
  if (!std::isfinite(value)) return false;
  char room[kNumberRoom];
  const std::string_view text = NumberText(room, value, std::chars_format::scientific, decimals);
  const size_t e = text.find('e');
  if (e == std::string_view::npos) return false;
  room[e] = 'E';
  return AppendRightAligned(out, text, width);
}

bool AppendNavigationNumber(std::string& out, double value, int width, int decimals) {
  constexpr double kSmallest = 1e-99;
  constexpr size_t kExponentChars = 4;  // "E+dd"
  if (std::fabs(value) < kSmallest) value = 0.0;
  const size_t from = out.size();
  if (!AppendExponent(out, value, width, decimals)) return false;
  if (out[out.size() - kExponentChars] == 'E') return true;
  out.resize(from);
  return false;
}

void AppendInteger(std::string& out, long long value, int width, char fill) {
  char room[kNumberRoom];
  const std::to_chars_result made = std::to_chars(room, room + kNumberRoom, value);
  std::string_view digits(room, size_t(made.ptr - room));
  const bool negative = value < 0;
  if (negative) digits.remove_prefix(1);
  const size_t used = digits.size() + (negative ? 1 : 0);
  const size_t padding = size_t(width) > used ? size_t(width) - used : 0;
  if (fill != '0') out.append(padding, ' ');
  if (negative) out += '-';
  if (fill == '0') out.append(padding, '0');
  out.append(digits);
}

void AppendHeaderLine(std::string& out, std::string_view content, std::string_view label) {
  const size_t from = out.size();
  AppendPadded(out, content, kContentColumns);
  for (size_t i = from; i < out.size(); ++i) {
    const auto byte = static_cast<unsigned char>(out[i]);
    if (byte < 0x20 || byte == 0x7F) out[i] = ' ';
  }
  AppendPadded(out, label, kLabelColumns);
  out += '\n';
}

void AppendVersionLine(std::string& out, std::string_view type, std::string_view system) {
  constexpr double kVersion = 3.04;
  constexpr size_t kTypeColumn = 20, kSystemColumn = 40, kFieldColumns = 20;
  std::string content;
  AppendFixed(content, kVersion, 9, 2);
  content.resize(kTypeColumn, ' ');
  AppendPadded(content, type, kFieldColumns);
  content.resize(kSystemColumn, ' ');
  AppendPadded(content, system, kFieldColumns);
  AppendHeaderLine(out, content, "RINEX VERSION / TYPE");
}

void AppendProgramLine(std::string& out, std::string_view runDate) {
  constexpr size_t kFieldColumns = 20;
  std::string content;
  AppendPadded(content, kProgramName, kFieldColumns);
  content.append(kFieldColumns, ' ');
  content.append(runDate);
  AppendHeaderLine(out, content, "PGM / RUN BY / DATE");
}

void AppendPadded(std::string& out, std::string_view text, size_t width) {
  const size_t taken = std::min(text.size(), width);
  out.append(text.substr(0, taken));
  out.append(width - taken, ' ');
}

void TrimLineEnd(std::string& out, size_t from) {
  size_t end = out.size();
  while (end > from && out[end - 1] == ' ') --end;
  out.resize(end);
}

Calendar CalendarOf(int week, double seconds) {
  constexpr double kTenthsOfMicroseconds = 1e7;
  Calendar c;
  int16_t w = static_cast<int16_t>(week);
  double s = std::round(seconds * kTenthsOfMicroseconds) / kTenthsOfMicroseconds;
  NormaliseWeekSeconds(w, s);
  GpsTimeToCalendar(w, s, c.year, c.month, c.day, c.hour, c.minute, c.second);
  return c;
}

void AppendEpochTime(std::string& out, const Calendar& c) {
  AppendInteger(out, c.year, 4, '0');
  for (int part : {c.month, c.day, c.hour, c.minute}) {
    out += ' ';
    AppendInteger(out, part, 2, '0');
  }
  if (!AppendFixed(out, c.second, 11, 7)) out.append(11, ' ');
}

}  // namespace ostrel::desktop::rinex
