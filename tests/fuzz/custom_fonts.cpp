// The custom fonts file ("\DaVadero\CustomFonts"): parsed, then every glyph
// of every range checked to lie within its strip, as the text drawing
// expects, and every strip byte read.
#include <cstdint>
#include <vector>

#include "frame/language/custom_fonts.h"
#include "tests/fuzz/support/fuzz_world.h"

// Hands the raw input to ParseCustomFonts and checks the set in two passes: each range's tables
// against its record, then the slots and navSymbol against those records. A null result counts as
// an ordinary rejection.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostrel;
  std::unique_ptr<CustomFontSet> fonts = ParseCustomFonts(fuzz::AsText(data, size));
  if (fonts == nullptr) return 0;
  for (const std::unique_ptr<CustomFontRange>& range : fonts->ranges) {
    const gui::GuiFont& font = range->record;
    fuzz::Check(font.offsets == range->offsets.data() && font.strip == range->strip.data(), "the record owns its tables");
    // Both ends of the code range count: first 32 and last 34 make three codes and four offsets,
    // glyph c running from offsets[c] up to offsets[c + 1].
    fuzz::Check(range->offsets.size() == size_t(font.last - font.first) + 2, "one offset per code and one more");
    fuzz::Check(range->strip.size() == size_t(font.height) * font.bytesPerLine, "the strip is height x bytes per line");
    for (size_t c = 0; c + 1 < range->offsets.size(); ++c) {
      fuzz::Check(range->offsets[c] <= range->offsets[c + 1], "glyph offsets do not fall");
      // Offsets count bits along a line, so 4 bytes per line allow an end offset up to 32.
      fuzz::Check(range->offsets[c + 1] <= size_t(font.bytesPerLine) * 8, "a glyph lies within a strip line");
    }
    unsigned sum = 0;
    for (uint8_t b : range->strip) sum += b;
    (void)sum;
  }
  std::vector<const gui::GuiFont*> taken(fonts->slots.begin(), fonts->slots.end());
  taken.push_back(fonts->navSymbol);
  for (const gui::GuiFont* slot : taken) {
    // An empty slot is allowed; a filled one is matched by address, so an equal copy of a record
    // would fail.
    if (slot == nullptr) continue;
    bool owned = false;
    for (const std::unique_ptr<CustomFontRange>& range : fonts->ranges) owned = owned || slot == &range->record;
    fuzz::Check(owned, "a slot's font is one of the set's records");
  }
  return 0;
}
