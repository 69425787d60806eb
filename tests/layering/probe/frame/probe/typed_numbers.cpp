// Typed numbers made by a copy of their bytes outside their homes (what no
// constructor sees), beside uses of the named ones and copies of plain
// numbers that are no finding.
#include <bit>
#include <cstdint>
#include <optional>
#include <type_traits>

#include "frame/base/base.h"
#include "frame/texts/text_ids.h"

namespace probe {

// A function that returns a text, and a named text handed on: no finding.
TextId ProbeTitle() { return text::kXte; }
const char* ProbeText() { return GetUiMessage(text::kXte); }

// A UI text made by a bit_cast (the finding).
TextId ProbeCopiedText(int number) { return std::bit_cast<TextId>(number); }

// A kit message type made by a bit_cast (the finding).
void PostProbe(uint16_t number) {
  PostProbeMessage(GuiMessage(std::bit_cast<MessageType>(number)));
}

// The same through aliases, one of another (the finding).
using Text = TextId;
typedef Text Caption;
Caption ProbeAliasedText(int number) { return std::bit_cast<Caption>(number); }

// A bit_cast to what the check cannot tell from a typed number (the finding).
auto ProbeDeclaredText(int number) { return std::bit_cast<std::remove_cv_t<decltype(text::kXte)>>(number); }

// A kit message type read through a pointer to its bytes (the finding).
using Kind = MessageType;
Kind ProbeReadMessage(const uint16_t& number) { return reinterpret_cast<const Kind&>(number); }

// A UI text in a union with a number (the finding).
union ProbeTextBytes {
  int number;
  TextId text;
};

// A UI text made from a literal by the conversion of numbers from outside
// (the finding), and from a number read at run time (none).
std::optional<TextId> ProbeLiteralText() { return TextIdFromNumber(647); }
std::optional<TextId> ProbeReadText(int number) { return TextIdFromNumber(number); }

// Plain numbers: no finding.
uint32_t ProbeFloatBits(float value) { return std::bit_cast<uint32_t>(value); }
const unsigned char* ProbeBytes(const float& value) { return reinterpret_cast<const unsigned char*>(&value); }
union ProbeNumberBytes {
  float value;
  uint32_t bits;
};

}  // namespace probe
