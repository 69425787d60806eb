#include "desktop/osm/street_names.h"

#include <algorithm>
#include <cctype>

namespace ostrel::desktop {

namespace {

bool SameWord(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

const std::string* FindWord(const std::vector<std::string>& list, std::string_view word) {
  for (const auto& w : list)
    if (SameWord(w, word)) return &w;
  return nullptr;
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// The last word after the last blank, or "" when the text has no blank.
std::string_view LastWord(std::string_view s) {
  const size_t blank = s.rfind(' ');
  return blank == std::string_view::npos ? std::string_view{} : s.substr(blank + 1);
}

// Cuts a last word of the list off the text; the word's list spelling.
std::string CutLastWord(std::string_view& text, const std::vector<std::string>& list) {
  const std::string_view last = LastWord(text);
  if (last.empty()) return {};
  const std::string* word = FindWord(list, last);
  if (!word) return {};
  text = TrimBlanks(text.substr(0, text.size() - last.size()));
  return *word;
}

// A prefix: the word, then a blank not followed by a blank, or ". " not
// followed by a blank; tried from the list's last word to its first.
std::string CutPrefix(std::string_view& text, const std::vector<std::string>& list) {
  if (text.find(' ') == std::string_view::npos) return {};
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    const std::string& w = *it;
    if (text.size() <= w.size() || !SameWord(text.substr(0, w.size()), w)) continue;
    size_t rest = w.size();
    if (text[rest] == '.') ++rest;
    if (rest >= text.size() || text[rest] != ' ') continue;
    ++rest;
    if (rest >= text.size() || text[rest] == ' ') continue;
    text.remove_prefix(rest);
    return w;
  }
  return {};
}

}  // namespace

const std::vector<std::string>& StreetTypeVocabulary() {
  static const std::vector<std::string> words = {
      "St",   "Street",  "Ave",  "Avenue", "Rd",   "Road",    "Ln",  "Lane",     "Dr",   "Drive",
      "Blvd", "Boulevard", "Way", "Ct",    "Court", "Pl",     "Place", "Ter",    "Terrace",
      "Cir",  "Circle",  "Pkwy", "Parkway", "Hwy", "Highway", "Sq",  "Square",   "Trl",  "Trail",
      "Cres", "Crescent", "Row", "Walk",   "Close", "Hill"};
  return words;
}

const std::vector<std::string>& StreetDirectionVocabulary() {
  static const std::vector<std::string> words = {"N",  "S",  "E",     "W",     "NE",   "NW",
                                                 "SE", "SW", "North", "South", "East", "West"};
  return words;
}

StreetWordLists MakeStreetWordLists(const std::vector<std::string>& names) {
  const auto& types = StreetTypeVocabulary();
  const auto& directions = StreetDirectionVocabulary();
  std::vector<bool> typeUsed(types.size()), prefixUsed(directions.size()), suffixUsed(directions.size());
  const auto mark = [](const std::vector<std::string>& list, std::vector<bool>& used, std::string_view word) {
    for (size_t i = 0; i < list.size(); ++i)
      if (SameWord(list[i], word)) used[i] = true;
  };
  for (const auto& name : names) {
    const std::string_view text = TrimBlanks(name);
    const size_t firstBlank = text.find(' ');
    if (firstBlank == std::string_view::npos) continue;
    std::string_view first = text.substr(0, firstBlank);
    if (!first.empty() && first.back() == '.') first.remove_suffix(1);
    mark(directions, prefixUsed, first);
    const std::string_view last = LastWord(text);
    mark(types, typeUsed, last);
    mark(directions, suffixUsed, last);
    // A type before a suffix: "Main St E".
    const std::string_view beforeLast = TrimBlanks(text.substr(0, text.size() - last.size()));
    if (FindWord(directions, last)) mark(types, typeUsed, LastWord(beforeLast));
  }
  StreetWordLists lists;
  for (size_t i = 0; i < types.size(); ++i)
    if (typeUsed[i]) lists.types.push_back(types[i]);
  for (size_t i = 0; i < directions.size(); ++i) {
    if (prefixUsed[i]) lists.prefixes.push_back(directions[i]);
    if (suffixUsed[i]) lists.suffixes.push_back(directions[i]);
  }
  return lists;
}

StreetName SplitStreetName(std::string_view name, const StreetWordLists& words) {
  std::string_view rest = TrimBlanks(name);
  StreetName parts;
  parts.prefix = CutPrefix(rest, words.prefixes);
  parts.suffix = CutLastWord(rest, words.suffixes);
  parts.type = CutLastWord(rest, words.types);
  parts.base = std::string(rest);
  return parts;
}

}  // namespace ostrel::desktop
