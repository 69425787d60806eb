// Typed numbers made by a bit_cast outside their homes (what no constructor
// sees), beside uses of the named ones that are no finding.
#include <bit>
#include <cstdint>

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

}  // namespace probe
