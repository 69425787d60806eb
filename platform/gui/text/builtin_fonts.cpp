// Lookup of the built-in fonts by id and by slot name.
#include "platform/gui/text/builtin_fonts.h"

#include <cstring>

#include "platform/gui/fonts/font_slots.h"

namespace ostrel::gui {

// Turns a font id into its generated record or slot name, and a slot name back into the record.
// Ids run through the Latin specs first, then the Japanese ones; these checks stop the build when
// enum and tables disagree in length.
static_assert(kLatinFontCount == kNamedFontSlotCount);
static_assert(int(BuiltInFontId::kCount) == kLatinFontCount + kJapaneseFontCount);

const GuiFont* BuiltInFont(BuiltInFontId id) { return detail::GeneratedFont(int(id)); }

const char* BuiltInFontName(BuiltInFontId id) {
  const int i = int(id);
  if (i >= 0 && i < kLatinFontCount) return kLatinFontSpecs[i].name;
  // Japanese ids follow the 18 Latin ones, so id 19 reads kJapaneseFontSpecs[1].
  if (i >= kLatinFontCount && i < int(BuiltInFontId::kCount)) return kJapaneseFontSpecs[i - kLatinFontCount].name;
  return nullptr;
}

const GuiFont* BuiltInFontByName(const char* name) {
  if (!name) return nullptr;
  for (int i = 0; i < int(BuiltInFontId::kCount); ++i) {
    const auto id = BuiltInFontId(i);
    if (std::strcmp(BuiltInFontName(id), name) == 0) return BuiltInFont(id);
  }
  return nullptr;
}

}  // namespace ostrel::gui
