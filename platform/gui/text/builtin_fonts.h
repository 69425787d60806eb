// The kit's built-in bitmap fonts: the 18 named Latin-1 slots (codes 0..254,
// "Small8_bold" 0..126) and the two Japanese fonts (12 and 16 pixels) that
// cover Shift-JIS through a chain of records: single bytes, then the
// half-width katakana, then the double-byte codes. Their single bytes 0xA0
// and up draw the Latin-1 character, for the bytes that the double-byte
// rules leave single (0xEC..0xFF always, a lead byte without its trail).
// Codes 1..18 of every font are unit signs. The glyphs are rendered at build time (platform/gui/fonts).
//
// Which font serves which screen role in which language is the program's
// business; the kit only offers the fonts.
#pragma once
#include "platform/gui/base/gui_types.h"

namespace ostrel::gui {

enum class BuiltInFontId {
  kArial11, kArial15, kB11Arial, kBArial13, kBArial15, kBArial16, kBArial19, kBArial21, kBArial32,
  kComicSans8, kComicSans16, kComicSansBold8, kComicSansBold9, kComicSansBold16,
  kSmall8, kSmall9, kSmall8Bold, kSmall9Bold,
  kJapanese12, kJapanese16,
  kCount
};
constexpr int kNamedFontSlotCount = 18;  // kArial11 .. kSmall9Bold

const GuiFont* BuiltInFont(BuiltInFontId id);  // null for kCount
// The slot name ("Arial_11" ... "Small9_bold", "Japanese12", "Japanese16").
const char* BuiltInFontName(BuiltInFontId id);
// The font of a slot name (case-sensitive), or null.
const GuiFont* BuiltInFontByName(const char* name);

namespace detail {
// Defined by the generated source: the fonts in BuiltInFontId order.
const GuiFont* GeneratedFont(int index);
}  // namespace detail

}  // namespace ostrel::gui
