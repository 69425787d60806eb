/*
 * Builds configuration text from an ordered list of sections and their keys. Section opens a
 * section and Key appends to the latest one, so the order of calls is the order of the text. Raw
 * lines are stored as keys under a marker name, which keeps their place among the real keys. Text
 * renders the model as it stands; Write walks it first and returns the first broken rule as a
 * refusal.
 */
#include "desktop/mapwrite/ini_writer.h"

#include <cstdio>
#include <set>

namespace ostrel::mapwrite {
namespace {

bool HasLineBreakOrNul(const std::string& text) {
  // The explicit length 3 keeps the NUL in the searched set; without it the string would end after
  // CR and LF.
  return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

}  // namespace

std::string IniWriter::SectionNameProblem(const std::string& name) {
  if (name.empty() || name.size() > mapwrite::kIniSectionNameMax) {
    return "section name \"" + name + "\" has " + std::to_string(name.size()) +
           " characters; a section name has 1 to " + std::to_string(mapwrite::kIniSectionNameMax);
  }
  if (name.find(']') != std::string::npos || HasLineBreakOrNul(name)) {
    return "section name \"" + name + "\" holds a ']', a line break or a NUL";
  }
  return "";
}

std::string IniWriter::KeyProblem(const std::string& section, const std::string& key, const std::string& value) {
  const std::string where = " of section [" + section + "]";
  // The empty test must come first, since key[0] is looked at next. Only the key is barred from
  // holding blanks and '='; a value may hold both, or be empty.
  if (key.empty() || key[0] == '[' || key.find_first_of(" \t=") != std::string::npos || HasLineBreakOrNul(key)) {
    return "key \"" + key + "\"" + where + " is empty or holds a blank, an '=', a leading '[', a line break or a NUL";
  }
  if (value.size() > mapwrite::kConfigValueMax) {
    return "the value of key " + key + where + " has " + std::to_string(value.size()) +
           " characters; a value has at most " + std::to_string(mapwrite::kConfigValueMax);
  }
  if (HasLineBreakOrNul(value)) return "the value of key " + key + where + " holds a line break or a NUL";
  return "";
}

mapwrite::Checked<std::string> IniWriter::Write() const {
  using Result = mapwrite::Checked<std::string>;
  std::set<std::string> names;
  for (const IniSection& section : sections_) {
    bool keys = false;
    for (const auto& [key, value] : section.keys) {
      if (IsRaw(key)) continue;
      keys = true;
      const std::string problem = KeyProblem(section.name, key, value);
      if (!problem.empty()) return Result::Refused("IniWriter: " + problem);
    }
    // A nameless section with nothing but raw lines passes, so comments may stand above the first
    // header. One real key in it is enough for a refusal.
    if (section.name.empty() && !keys) continue;
    const std::string problem = section.name.empty() ? "keys stand before the first section, where no reader finds them"
                                                     : SectionNameProblem(section.name);
    if (!problem.empty()) return Result::Refused("IniWriter: " + problem);
    if (!names.insert(section.name).second) {
      return Result::Refused("IniWriter: section [" + section.name + "] stands twice; a reader finds either");
    }
  }
  // Measured on the rendered text, so headers, raw lines and line ends count towards the limit as
  // well.
  std::string text = Text();
  if (text.size() > mapwrite::kConfigFileMaxBytes) {
    return Result::Refused("IniWriter: the text has " + std::to_string(text.size()) +
                           " bytes; a configuration file has at most " + std::to_string(mapwrite::kConfigFileMaxBytes));
  }
  return text;
}

IniWriter& IniWriter::Section(const std::string& name) {
  sections_.push_back({name, {}});
  return *this;
}

IniWriter& IniWriter::Key(const std::string& key, const std::string& value) {
  // A key or raw line before any Section call opens a nameless section, for which Text writes no
  // header.
  if (sections_.empty()) sections_.push_back({"", {}});
  sections_.back().keys.emplace_back(key, value);
  return *this;
}

IniWriter& IniWriter::Raw(const std::string& line) { return Key(kRawMarker, line); }

std::string IniWriter::Text(const std::string& lineEnd) const {
  std::string out;
  for (const IniSection& section : sections_) {
    if (!section.name.empty()) out += "[" + section.name + "]" + lineEnd;
    for (const auto& [key, value] : section.keys) {
      out += key == kRawMarker ? value : key + "=" + value;
      out += lineEnd;
    }
  }
  return out;
}

std::string IniNumber(double value) {
  char text[32];
  // 15.9375 prints as "15.937500" and loses two zeros; -45 prints as "-45.000000" and then loses
  // its point as well. The point stops the trimming, so 100 keeps its own zeros.
  std::snprintf(text, sizeof text, "%.6f", value);
  std::string s = text;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

}  // namespace ostrel::mapwrite
