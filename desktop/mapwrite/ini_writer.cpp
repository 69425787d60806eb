#include "desktop/mapwrite/ini_writer.h"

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

}  // namespace ostrel::testing
