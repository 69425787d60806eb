#include "desktop/mapwrite/ini_writer.h"

#include <cstdio>

namespace ostrel::testing {

IniWriter& IniWriter::Section(const std::string& name) {
  sections_.push_back({name, {}});
  return *this;
}

IniWriter& IniWriter::Key(const std::string& key, const std::string& value) {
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
  std::snprintf(text, sizeof text, "%.6f", value);
  std::string s = text;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

}  // namespace ostrel::testing
