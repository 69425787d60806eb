/*
 * Steps the session letters of a day and builds file names from them. NextRawSession gives the
 * counters of a new session, and RawSessionFileName turns such counters and the site name into
 * text; neither stores anything, so keeping the new counters is up to the caller.
 */
#include "gis/raw/raw_file_names.h"

#include <cstdio>

namespace ostrel {
namespace {

constexpr size_t kSitePartLength = 4;
constexpr size_t kSecondLetterIndex = 6;  // the year's tens digit
constexpr int kTwentiethCentury = 1900;
constexpr int kTwentyFirstCentury = 2000;

bool IsSessionLetter(char c) { return c >= 'A' && c <= 'Z'; }

bool IsUsable(const std::string& letters) {
  if (letters.empty() || letters.size() > 2) return false;
  for (char c : letters) {
    if (!IsSessionLetter(c)) return false;
  }
  return true;
}

bool IsFileNameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

// Works on bytes, so a character outside ASCII gives one '_' per byte. "B-7" becomes "_B_7" and an
// empty name "____".
std::string RawFileSitePart(std::string_view siteName) {
  std::string part(siteName.substr(0, kSitePartLength));
  for (char& c : part) {
    if (!IsFileNameCharacter(c)) c = '_';
  }
  return std::string(kSitePartLength - part.size(), '_') + part;
}

// The first letter runs fastest: "Z" is followed by "AA", "ZA" by "AB". next is overwritten before
// stored is read, so the two must be different objects. Past "ZZ" next is left at "A", a name the
// day has already used.
bool NextRawSession(const RawSessionCounters& stored, int year, int dayOfYear, RawSessionCounters& next) {
  next = RawSessionCounters{year, dayOfYear, "A"};
  if (stored.year != year || stored.dayOfYear != dayOfYear || !IsUsable(stored.letters)) return true;
  char first = stored.letters[0];
  char second = stored.letters.size() > 1 ? stored.letters[1] : '\0';
  if (first < 'Z') {
    ++first;
  } else if (second == '\0') {
    first = 'A';
    second = 'A';
  } else if (second < 'Z') {
    first = 'A';
    ++second;
  } else {
    return false;
  }
  next.letters = std::string(1, first);
  if (second != '\0') next.letters.push_back(second);
  return true;
}

std::string RawSessionFileName(std::string_view siteName, const RawSessionCounters& session) {
  const int year = session.year - (session.year < kTwentyFirstCentury ? kTwentiethCentury : kTwentyFirstCentury);
  const char first = session.letters.empty() ? 'A' : session.letters[0];
  char name[40];
  std::snprintf(name, sizeof name, "R%s%c%02d.%03d", RawFileSitePart(siteName).c_str(), first, year,
                session.dayOfYear);
  std::string text = name;
  // With site "AB", year 2009, day 45 and letters "BA", "R__ABB09.045" becomes "R__ABBA9.045".
  if (session.letters.size() > 1 && text.size() > kSecondLetterIndex) text[kSecondLetterIndex] = session.letters[1];
  return text;
}

}  // namespace ostrel
