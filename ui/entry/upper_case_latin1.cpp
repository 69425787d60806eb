#include "ui/entry/upper_case_latin1.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/gui/text/text_codec.h"

namespace ostrel {

namespace {

constexpr std::array<uint8_t, 256> MakeUpperTable() {
  std::array<uint8_t, 256> table{};
  for (int c = 0; c < 256; ++c) table[size_t(c)] = uint8_t(c);
  for (int c = 'a'; c <= 'z'; ++c) table[size_t(c)] = uint8_t(c - 0x20);
  for (int c = 0xE0; c <= 0xFE; ++c) {
    if (c != 0xF7) table[size_t(c)] = uint8_t(c - 0x20);
  }
  table[0x9A] = 0x8A;
  table[0x9C] = 0x8C;
  table[0x9E] = 0x8E;
  table[0xFF] = 0x9F;
  return table;
}

constexpr std::array<uint8_t, 256> kUpper = MakeUpperTable();

}  // namespace

void UpperCaseLatin1(char* text) {
  if (!text) return;
  for (char* p = text; *p != '\0';) {
    if (gui::IsDoubleByteAt(p)) {
      p += 2;
      continue;
    }
    *p = char(kUpper[static_cast<uint8_t>(*p)]);
    ++p;
  }
}

}  // namespace ostrel
