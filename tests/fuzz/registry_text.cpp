// The device registry's text file (registry.txt, edited by hand on the
// device root): read as the program reads it (a value, the active drivers'
// subkeys, a port's host device), then one value written. A write that is
// refused leaves the file as it was; one that is taken keeps every old line
// as it stands but the one line that named the value (or adds one line), and
// the value then reads back as written.
//
// Input: a steering byte (bit 0: the key and name are those of one of the
// file's own lines, picked by the next byte; bit 1: the value is a number;
// otherwise text), the key and the name when they are not the file's, the
// value, each a length-prefixed part, then the file's text.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/registry.h"
#include "tests/fuzz/support/fuzz_world.h"

namespace {

using namespace ostrel;

constexpr char kFileName[] = "registry.txt";

// The file's lines as the registry keeps them: each LF ends one, and text
// after the last LF is a line too.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The key path and value name of the n-th line with an '=' (split at its
// last '\' before the '='), blanks around them dropped.
bool KeyAndNameOfLine(const std::vector<std::string>& lines, uint8_t n, std::string& key, std::string& name) {
  std::vector<std::string> valued;
  for (const std::string& line : lines)
    if (line.find('=') != std::string::npos) valued.push_back(line);
  if (valued.empty()) return false;
  const std::string& line = valued[n % valued.size()];
  std::string left = line.substr(0, line.find('='));
  const size_t first = left.find_first_not_of(" \t");
  const size_t last = left.find_last_not_of(" \t");
  left = first == std::string::npos ? std::string() : left.substr(first, last - first + 1);
  const size_t slash = left.rfind('\\');
  key = slash == std::string::npos ? std::string() : left.substr(0, slash);
  name = slash == std::string::npos ? left : left.substr(slash + 1);
  return true;
}

void ReadAsTheProgramDoes(const std::string& key, const std::string& name) {
  (void)win::ReadRegistryValue(key, name);
  (void)win::RegistryKeyExists(key);
  (void)win::EnumRegistrySubkeys(key);
  for (const std::string& subkey : win::EnumRegistrySubkeys(win::kActiveDriversKey)) {
    const std::string driver = std::string(win::kActiveDriversKey) + "\\" + subkey;
    fuzz::Check(win::RegistryKeyExists(driver), "a subkey listed exists");
    if (std::optional<std::string> port = win::ReadRegistryString(driver, win::kDriverNameValue)) {
      (void)win::PortHostPath(*port);
    }
  }
}

// Every old line is kept but at most one, which the write replaced, or the
// write added one line at the end.
bool KeepsEveryOtherLine(const std::vector<std::string>& before, const std::vector<std::string>& after) {
  if (after.size() == before.size() + 1) {
    for (size_t i = 0; i < before.size(); ++i)
      if (after[i] != before[i]) return false;
    return true;
  }
  if (after.size() != before.size()) return false;
  size_t changed = 0;
  for (size_t i = 0; i < before.size(); ++i) changed += after[i] != before[i];
  return changed <= 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InputCursor in(data, size);
  const uint8_t steer = in.Byte();
  const uint8_t pick = in.Byte();
  std::string key, name;
  if ((steer & 1) == 0) {
    key = std::string(in.Part());
    name = std::string(in.Part());
  }
  const std::string text(in.Part());
  const uint32_t number = in.Take<uint32_t>();
  const std::string before(in.Rest());
  const std::vector<std::string> linesBefore = Lines(before);
  if ((steer & 1) != 0 && !KeyAndNameOfLine(linesBefore, pick, key, name)) {
    key = "Ostrel\\Fuzz";
    name = "Value";
  }

  fuzz::World().WriteFile(kFileName, before);
  ReadAsTheProgramDoes(key, name);

  const bool dword = (steer & 2) != 0;
  const bool written = dword ? win::WriteRegistryDword(key, name, number) : win::WriteRegistryString(key, name, text);
  const std::string after = fuzz::World().ReadFile(kFileName);
  if (!written) {
    fuzz::Check(after == before, "a refused write leaves the file as it was");
    return 0;
  }
  fuzz::Check(KeepsEveryOtherLine(linesBefore, Lines(after)), "a write keeps every other line of the file");
  const std::optional<win::RegistryValue> value = win::ReadRegistryValue(key, name);
  fuzz::Check(value.has_value(), "a written value reads back");
  if (dword) {
    fuzz::Check(value->type == win::RegistryType::kDword && value->number == number, "a written number reads back");
  } else {
    fuzz::Check(value->type == win::RegistryType::kString && value->text == text, "a written text reads back");
  }
  ReadAsTheProgramDoes(key, name);
  return 0;
}
