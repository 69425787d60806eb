#include "desktop/export/rinex_fields.h"

#include <algorithm>
#include <charconv>
#include <cmath>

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

}  // namespace

bool AppendFixed(std::string& out, double value, int width, int decimals) {
  if (!std::isfinite(value)) return false;
  char room[kNumberRoom];
  return AppendRightAligned(out, NumberText(room, value, std::chars_format::fixed, decimals), width);
}

bool AppendFixedNumber(std::string& out, double value, int decimals) {
  if (!std::isfinite(value)) return false;
  char room[kNumberRoom];
  const std::string_view text = NumberText(room, value, std::chars_format::fixed, decimals);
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
