// Writes configuration files in their text form for tests: "[SECTION]"
// headers and "KEY=value" lines, each line ended by CR LF. The same model is
// written in the binary form by DatConfigWriter.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "desktop/mapwrite/map_limits.h"

namespace ostrel::mapwrite {

struct IniSection {
  std::string name;
  std::vector<std::pair<std::string, std::string>> keys;
};

class IniWriter {
 public:
  // Starts a section; following keys belong to it.
  IniWriter& Section(const std::string& name);
  IniWriter& Key(const std::string& key, const std::string& value);
  IniWriter& Key(const std::string& key, long value) { return Key(key, std::to_string(value)); }
  // A line written as it stands (comments, blank lines, odd layouts).
  IniWriter& Raw(const std::string& line);

  const std::vector<IniSection>& Sections() const { return sections_; }
  // For tests that change or drop keys of a model.
  std::vector<IniSection>& MutableSections() { return sections_; }
  // The text; lineEnd between lines and after the last one. Written as
  // the model stands (the readers' tests write long names and odd lines
  // with it).
  std::string Text(const std::string& lineEnd = "\r\n") const;
  // Text() when the model keeps the text form's limits and rules: section
  // names of 1 to 19 characters without ']', each section once; keys only
  // in sections, each a name without blanks, '=' or a leading '['; values
  // of at most 2000 characters; no CR, LF or NUL in names or values; a
  // text of at most 1 MiB. Raw lines are written as they stand.
  mapwrite::Checked<std::string> Write() const;
  // Why a section name, a key or a value breaks the text form's rules or
  // limits (empty when none); the section is named in the message.
  static std::string SectionNameProblem(const std::string& name);
  static std::string KeyProblem(const std::string& section, const std::string& key, const std::string& value);
  static bool IsRaw(const std::string& key) { return key == kRawMarker; }

 private:
  std::vector<IniSection> sections_;
  // Raw lines are kept as keys with this marker name.
  static constexpr const char* kRawMarker = "\x01raw";
};

// A number as configuration values write it: at most six decimals, without
// trailing zeros ("15.9375", "-45").
std::string IniNumber(double value);

}  // namespace ostrel::mapwrite
