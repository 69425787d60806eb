/*
 * Reads a typed date, time or both with a cursor that moves left to right, and writes it back in
 * one fixed form. Each reading step consumes what it matches, and a failed step may leave the
 * cursor moved, so the date reader rewinds before it tries another form. Ranges are checked once
 * the numbers are read, and text left over at the end refuses the whole input. The seconds travel
 * as text rather than as a number, which keeps a typed fraction unchanged.
 */
#include "desktop/export/typed_dates.h"

#include <array>
#include <cctype>
#include <cstdio>

namespace ostrel::desktop {
namespace {

// A cursor over the typed text.
struct Reader {
  std::string_view text;
  size_t at = 0;

  bool Done() const { return at == text.size(); }
  void SkipBlanks() {
    while (at < text.size() && text[at] == ' ') ++at;
  }
  bool Take(char c) {
    if (at < text.size() && text[at] == c) {
      ++at;
      return true;
    }
    return false;
  }
  // min..max digits as a number.
  bool Digits(size_t min, size_t max, int& value) {
    size_t n = 0;
    value = 0;
    // Stops after max digits and leaves the rest for the next step; callers ask for at most 4, so
    // value cannot overflow. Digits already read stay consumed when there are fewer than min.
    while (at < text.size() && n < max && std::isdigit(static_cast<unsigned char>(text[at])) != 0) {
      value = value * 10 + (text[at++] - '0');
      ++n;
    }
    return n >= min;
  }
  // An English month's first three letters, any case.
  bool MonthName(int& month) {
    static constexpr std::array<const char*, 12> kNames = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                           "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    if (at + 3 > text.size()) return false;
    for (size_t m = 0; m < kNames.size(); ++m) {
      bool same = true;
      for (size_t i = 0; i < 3; ++i) {
        same = same && std::toupper(static_cast<unsigned char>(text[at + i])) == kNames[m][i];
      }
      if (same) {
        // Only three letters are consumed: MARCH leaves CH, on which the year's digits then fail.
        at += 3;
        month = int(m) + 1;
        return true;
      }
    }
    return false;
  }
};

bool LeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

bool ValidDate(int year, int month, int day) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month's range must be checked before it indexes kDays below.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  return day <= kDays[month - 1] + (month == 2 && LeapYear(year) ? 1 : 0);
}

bool ReadDate(Reader& r, int& year, int& month, int& day) {
  const size_t start = r.at;
  // Year first: 2025/05/01, 2025-05-01.
  if (r.Digits(4, 4, year) && (r.Take('/') || r.Take('-'))) {
    // The second separator must repeat the first, so 2025/05-01 is refused.
    const char separator = r.text[r.at - 1];
    if (r.Digits(1, 2, month) && r.Take(separator) && r.Digits(1, 2, day)) return ValidDate(year, month, day);
    return false;
  }
  // The try for a year has already consumed the 01 of 01.05.2025, so the day must be read from the
  // start again.
  r.at = start;
  if (!r.Digits(1, 2, day)) return false;
  // Day first: 01.05.2025.
  if (r.Take('.')) return r.Digits(1, 2, month) && r.Take('.') && r.Digits(4, 4, year) && ValidDate(year, month, day);
  // The device's form: 01 MAY 25, or 01 MAY 2025.
  r.SkipBlanks();
  if (!r.MonthName(month)) return false;
  r.SkipBlanks();
  const size_t yearAt = r.at;
  // Two or four digits make a year; three are refused, being neither short nor full.
  if (!r.Digits(2, 4, year) || r.at - yearAt == 3) return false;
  // 80 becomes 1980 and 79 becomes 2079.
  if (r.at - yearAt == 2) year += year >= 80 ? 1900 : 2000;
  return ValidDate(year, month, day);
}

// hh:mm[:ss[.s...]] [AM|PM]; the seconds' text as typed.
bool ReadTime(Reader& r, int& hour, int& minute, std::string& seconds) {
  int second = 0;
  if (!r.Digits(1, 2, hour) || !r.Take(':') || !r.Digits(2, 2, minute)) return false;
  seconds = "00";
  if (r.Take(':')) {
    const size_t at = r.at;
    if (!r.Digits(2, 2, second)) return false;
    if (r.Take('.')) {
      int fraction = 0;
      // The number itself is not used; the call checks for one to three digits and moves past
      // them. A fourth digit stays unread and fails the caller's final check.
      if (!r.Digits(1, 3, fraction)) return false;
    }
    seconds = std::string(r.text.substr(at, r.at - at));
  }
  r.SkipBlanks();
  if (r.at + 2 <= r.text.size() && std::toupper(static_cast<unsigned char>(r.text[r.at + 1])) == 'M') {
    const char half = char(std::toupper(static_cast<unsigned char>(r.text[r.at])));
    if (half == 'A' || half == 'P') {
      if (hour < 1 || hour > 12) return false;
      // The remainder turns 12 into 0 before the half day is added: 12 AM gives 0, 12 PM gives 12
      // and 2 PM gives 14.
      hour = hour % 12 + (half == 'P' ? 12 : 0);
      r.at += 2;
    }
  }
  // A second of 60 passes, as in a leap second.
  return hour <= 23 && minute <= 59 && second <= 60;
}

std::string Two(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

}  // namespace

std::optional<std::string> ReadTypedTemporal(TemporalKind kind, std::string_view typed) {
  while (!typed.empty() && typed.front() == ' ') typed.remove_prefix(1);
  while (!typed.empty() && typed.back() == ' ') typed.remove_suffix(1);
  Reader r{typed};
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
  std::string seconds = "00";
  std::string out;
  if (kind != TemporalKind::kTime) {
    if (!ReadDate(r, year, month, day)) return std::nullopt;
    char date[16];
    std::snprintf(date, sizeof date, "%04d/%02d/%02d", year, month, day);
    out = date;
  }
  if (kind == TemporalKind::kTime || (kind == TemporalKind::kDateTime && !r.Done())) {
    // For 01 MAY 25 2:30 PM the date stops after 25, the blank is taken here, and the result is
    // 2025/05/01 14:30:00.
    if (kind == TemporalKind::kDateTime && !r.Take('T') && !r.Take(' ')) return std::nullopt;
    r.SkipBlanks();
    if (!ReadTime(r, hour, minute, seconds)) return std::nullopt;
    out += (out.empty() ? "" : " ") + Two(hour) + ":" + Two(minute) + ":" + seconds;
  } else if (kind == TemporalKind::kDateTime) {
    out += " 00:00:00";
  }
  // Refuses trailing text, such as a time typed after the date when kind is kDate.
  if (!r.Done()) return std::nullopt;
  return out;
}

const char* TypedTemporalForms(TemporalKind kind) {
  switch (kind) {
    case TemporalKind::kDate: return "2025/05/01, 2025-05-01, 01.05.2025 or 01 MAY 2025";
    case TemporalKind::kTime: return "14:30, 14:30:05 or 2:30 PM";
    default: return "a date as 2025/05/01, 2025-05-01, 01.05.2025 or 01 MAY 2025, then a time as 14:30:05 or 2:30 PM";
  }
}

}  // namespace ostrel::desktop
