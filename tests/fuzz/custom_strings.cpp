// The custom strings file ("\DaVadero\CustomStrings") as the user copies it
// onto the device: parsed, then every message text and the language name read
// back whole.
#include <cstdint>
#include <cstring>

#include "frame/language/custom_strings.h"
#include "tests/fuzz/support/fuzz_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostrel;
  std::unique_ptr<CustomStrings> strings = ParseCustomStrings(fuzz::AsText(data, size));
  if (strings == nullptr) return 0;
  fuzz::Check(strings->name.size() < kCustomLanguageNameSize, "the language name fits its field");
  for (int n = -1; n <= int(kUiMessageCount); ++n) {
    const char* text = strings->Text(n);
    fuzz::Check(std::strlen(text) <= size, "a text is no longer than the file");
  }
  return 0;
}
