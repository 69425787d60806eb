// The fonts file "\DaVadero\CustomFonts": bitmap fonts for the named font
// slots of UI language 10, read only when the strings file was loaded.
//
// Form (decimal numbers separated by blanks or line ends): a line "UNUSED N",
// then N font definitions, each: the rest of the current line and one free
// line (skipped); a line of slot names separated by blanks; "M UNUSED"; M
// character ranges, each "HEIGHT FIRST LAST BYTES_PER_LINE" and, for every
// code from FIRST to LAST, "CODE WIDTH" followed (when WIDTH is not 0) by
// HEIGHT row strings of exactly WIDTH characters, '*' a set pixel.
//
// Every size is checked before a pixel is set: 1 <= height <= 64,
// first <= last <= 0xFFFF, 1 <= bytes per line <= 8191, width <= 127, the
// glyphs of a range within bytes-per-line x 8 columns, rows of exactly the
// glyph's width, bounded counts of definitions, ranges and strip bytes. A font
// definition that breaks any of them, or ends early, is refused alone: its
// slots keep what they had, and reading goes on at the next line that names
// a font slot and is followed by a range count. A file whose header is
// damaged, or none of whose fonts could be taken, is refused whole and the
// slots keep their built-in fonts.
//
// Besides the slot names, a names line may carry "NavSymbol": the font then
// takes the navigation symbol font's role as well (font_roles.h).
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/gui/text/builtin_fonts.h"
#include "platform/gui/base/gui_types.h"

namespace ostrel {

constexpr int kCustomFontMaxHeight = 64;
constexpr int kCustomFontMaxWidth = 127;
constexpr int kCustomFontMaxBytesPerLine = 8191;  // columns stay within u16 offsets
constexpr int kCustomFontMaxDefinitions = 64;
constexpr int kCustomFontMaxRanges = 8;
constexpr size_t kCustomFontMaxStripBytes = 4u << 20;  // all strips of a file

// One character range: its record and the tables the record points at.
struct CustomFontRange {
  gui::GuiFont record;
  std::vector<uint16_t> offsets;  // last - first + 2 entries
  std::vector<uint8_t> strip;     // height x bytes per line, zeroed
};

struct CustomFontSet {
  // The font of each named slot (gui::BuiltInFontId order); null where the
  // file names none.
  std::array<const gui::GuiFont*, gui::kNamedFontSlotCount> slots{};
  const gui::GuiFont* navSymbol = nullptr;  // null where the file names none
  std::vector<std::unique_ptr<CustomFontRange>> ranges;  // owns every record
};

// The fonts of a file's bytes (the damaged fonts left out), or null when the
// file is refused.
std::unique_ptr<CustomFontSet> ParseCustomFonts(std::string_view file);

// Reads "\DaVadero\CustomFonts" when custom strings are loaded (start-up).
void LoadCustomFonts();
bool CustomFontsLoaded();
// The custom font of a named slot (0..17), or null.
const gui::GuiFont* CustomSlotFont(int slot);
// The font the file supplied as the navigation symbol font, or null.
const gui::GuiFont* CustomNavSymbolFont();

// Forgets the loaded fonts (tests). Fonts already handed out stay valid.
void ResetCustomFonts();

}  // namespace ostrel
