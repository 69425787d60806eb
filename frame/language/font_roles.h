// FontRoleTable: the fonts the screens draw with, by slot, for the current
// UI language, and the roles the screens name them by.
//
// 21 slots: the 18 named slots (gui::BuiltInFontId order, the names the
// custom fonts file uses) and three further slots of the Japanese assignment.
// Languages 0 to 8 take each named slot's own built-in font; Japanese (9)
// takes the 12-pixel Japanese font for the small slots and the 16-pixel one
// for the others and the three further slots; language 10 takes the custom
// font the fonts file supplies for a slot, and the slot's built-in font
// where the file supplies none. Outside Japanese the three further slots
// hold the "BArial_16" font.
//
// The navigation symbol font is a role of its own outside the 21 slots: the
// same built-in font in every language (nav_symbol_font.h), which language
// 10 replaces only when the fonts file supplies it under the name
// "NavSymbol".
#pragma once
#include <array>
#include <cstdint>

#include "platform/gui/text/builtin_fonts.h"
#include "platform/gui/base/gui_types.h"

namespace ostrel {

constexpr int kFontSlotCount = 21;
constexpr int kMapLabelFontCount = 6;

// A slot as widgets receive it: the record and the tables it points at.
struct FontSlotEntry {
  const uint16_t* offsets = nullptr;
  const uint8_t* strip = nullptr;
  const gui::GuiFont* font = nullptr;
};

// The roles by which screens name their fonts, each fixed to one slot.
enum class FontRole {
  kMarkerLabelFont,  // "B11Arial", 13 px
  kListRowFont,      // "Arial_15", 16 px: list rows and text entry
  kGlobalTextFont,   // "BArial_15", 18 px
  kDefaultTextFont,  // "BArial_16", 19 px: the kit's default text font
  kFieldValueFont,   // "BArial_19", 21 px: data-field values
  kLargeLabelFont,   // "ComicSans16", 23 px
  kLargeNumberFont,  // "BArial_32", 37 px
  kTextPartFont,     // the default text font
  kNavSymbolFont,    // the navigation symbol font, 10 px
  kCount
};

// The slot of the navigation symbol font: its own, past the 21 slots.
constexpr int kNavSymbolSlot = kFontSlotCount;

struct FontRoleSlot {
  FontRole role;
  int slot;  // a named slot (gui::BuiltInFontId) or kNavSymbolSlot
};
constexpr int SlotOf(gui::BuiltInFontId id) { return static_cast<int>(id); }
inline constexpr std::array<FontRoleSlot, static_cast<size_t>(FontRole::kCount)> kFontRoleSlots = {{
    {FontRole::kMarkerLabelFont, SlotOf(gui::BuiltInFontId::kB11Arial)},
    {FontRole::kListRowFont, SlotOf(gui::BuiltInFontId::kArial15)},
    {FontRole::kGlobalTextFont, SlotOf(gui::BuiltInFontId::kBArial15)},
    {FontRole::kDefaultTextFont, SlotOf(gui::BuiltInFontId::kBArial16)},
    {FontRole::kFieldValueFont, SlotOf(gui::BuiltInFontId::kBArial19)},
    {FontRole::kLargeLabelFont, SlotOf(gui::BuiltInFontId::kComicSans16)},
    {FontRole::kLargeNumberFont, SlotOf(gui::BuiltInFontId::kBArial32)},
    {FontRole::kTextPartFont, SlotOf(gui::BuiltInFontId::kBArial16)},
    {FontRole::kNavSymbolFont, kNavSymbolSlot},
}};

// Fonts that screens name by what a row shows rather than by a role: rows
// filtered by a category and active rows draw in the global text font;
// plain rows, stored entries, empty slots, labels and lists in the list row
// font.
enum class UnnamedFontRole { kCategoryFilterRow, kActiveRow, kPlainRow, kStoredEntry, kEmptySlot, kLabel, kList };
constexpr FontRole RoleFor(UnnamedFontRole role) {
  return role == UnnamedFontRole::kCategoryFilterRow || role == UnnamedFontRole::kActiveRow ? FontRole::kGlobalTextFont
                                                                                           : FontRole::kListRowFont;
}

// The slots of MapLabelFonts 0 to 5, the fonts of the map's text layers.
inline constexpr std::array<gui::BuiltInFontId, kMapLabelFontCount> kMapLabelFontSlots = {
    gui::BuiltInFontId::kB11Arial, gui::BuiltInFontId::kB11Arial,      gui::BuiltInFontId::kArial11,
    gui::BuiltInFontId::kComicSansBold9, gui::BuiltInFontId::kComicSans8, gui::BuiltInFontId::kSmall8,
};

// Assigns the slots for a language (0..10) when it differs from the language
// of the last assignment; returns whether it assigned. Also sets the kit's
// default text font to the "BArial_16" slot and lets the kit ask whether
// double-byte text is active (UiLanguage 9).
bool SelectLanguageFonts(int language);
// Sets MapLabelFonts from the slots.
void SetMapLabelFonts();

// Entry 0..20 of the table; an empty entry outside that range or before the
// first assignment. The symbol font is reached by its role only.
FontSlotEntry FontRoleTable(int slot);
const gui::GuiFont* SlotFont(gui::BuiltInFontId slot);
// The role's font; null before the first assignment.
const gui::GuiFont* RoleFont(FontRole role);
inline const gui::GuiFont* RoleFontOf(UnnamedFontRole role) { return RoleFont(RoleFor(role)); }
// 18 after a Latin or custom assignment, 21 after the Japanese one, 0 before any.
uint16_t FontSlotCount();
// The language of the last assignment, -1 before any.
int AssignedFontLanguage();
// Entry 0..5 of MapLabelFonts, null outside.
const gui::GuiFont* MapLabelFont(int index);

// Forgets the assignment (tests), so that the next one runs.
void ResetFontAssignment();

}  // namespace ostrel
