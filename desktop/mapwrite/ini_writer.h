// Writes configuration files in their text form for tests: "[SECTION]"
// headers and "KEY=value" lines, each line ended by CR LF. The same model is
// written in the binary form by DatConfigWriter.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace ostrel::testing {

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
  // The text; lineEnd between lines and after the last one.
  std::string Text(const std::string& lineEnd = "\r\n") const;

 private:
  std::vector<IniSection> sections_;
  // Raw lines are kept as keys with this marker name.
  static constexpr const char* kRawMarker = "\x01raw";
};

// A number as configuration values write it: at most six decimals, without
// trailing zeros ("15.9375", "-45").
std::string IniNumber(double value);

}  // namespace ostrel::testing
