// Names of the raw-data files of reference-station sessions:
// "R<site><letter><yy>.<ddd>", the site part four characters (padded on the
// left with '_' or cut), the session letter 'A'..'Z' and the two-digit year
// and day of the year. The 27th and later sessions of a day take a second
// letter, which stands in place of the year's tens digit: A..Z, then AA,
// BA, ..., ZA, AB, ... ZZ, 702 names a day in all.
#pragma once
#include <string>
#include <string_view>

namespace ostrel {

inline constexpr int kRawSessionNamesPerDay = 702;

// The name counters as the settings keep them.
struct RawSessionCounters {
  int year = 0;         // calendar year of the last session, 0 none
  int dayOfYear = 0;    // 1..366, 0 none
  std::string letters;  // "", one or two letters 'A'..'Z'
};

// The site part of a file name: letters, digits and '_' kept, any other
// character made '_'; padded on the left with '_' or cut to 4 characters.
std::string RawFileSitePart(std::string_view siteName);

// The next session after stored, on the given date: the next letters on the
// same day, 'A' on another day (or with nothing, or nothing usable, stored).
// False past "ZZ".
bool NextRawSession(const RawSessionCounters& stored, int year, int dayOfYear, RawSessionCounters& next);

// The file name of a session.
std::string RawSessionFileName(std::string_view siteName, const RawSessionCounters& session);

}  // namespace ostrel
