/*
 * Decides which font each slot and role uses and answers lookups from one shared assignment.
 * SelectLanguageFonts() fills it for the Latin, Japanese or custom case, and RoleFont(),
 * SlotFont() and FontRoleTable() read it. The map label fonts are a separate copy taken by
 * SetMapLabelFonts(), which therefore has to run after a language is selected, and again after a
 * change, or the labels keep the earlier fonts.
 */
#include "frame/language/font_roles.h"

#include "frame/language/custom_fonts.h"
#include "frame/language/nav_symbol_font.h"
#include "frame/settings/settings_store.h"
#include "platform/gui/controls/gui_text_part.h"
#include "platform/gui/text/text_codec.h"
#include "platform/gui/windows/gui_text_box.h"
#include "frame/language/ui_language.h"

namespace ostrel {
namespace {

using gui::BuiltInFontId;

constexpr uint16_t kLatinSlotCount = gui::kNamedFontSlotCount;
constexpr int kTextBoxLineGap = 1;  // blank rows between the lines of a text box

// The named slots that the 12-pixel Japanese font serves; the 16-pixel one
// serves the rest.
constexpr BuiltInFontId kJapaneseSmallSlots[] = {
    BuiltInFontId::kArial11,        BuiltInFontId::kB11Arial, BuiltInFontId::kComicSans8,
    BuiltInFontId::kComicSansBold8, BuiltInFontId::kComicSansBold9, BuiltInFontId::kSmall8,
    BuiltInFontId::kSmall9,         BuiltInFontId::kSmall8Bold, BuiltInFontId::kSmall9Bold,
};

struct Assignment {
  std::array<const gui::GuiFont*, kFontSlotCount> slots{};
  std::array<const gui::GuiFont*, kMapLabelFontCount> mapLabels{};
  const gui::GuiFont* navSymbol = nullptr;
  uint16_t slotCount = 0;
  // -1 means that no language has been assigned yet, so the first SelectLanguageFonts() with a
  // real language does not return early.
  int language = -1;
};

Assignment& Current() {
  static Assignment assignment;
  return assignment;
}

bool IsJapaneseSmallSlot(int slot) {
  for (BuiltInFontId id : kJapaneseSmallSlots) {
    if (static_cast<int>(id) == slot) return true;
  }
  return false;
}

// Slots past the named ones get a font too, kBArial16, although slotCount reports only the named
// ones.
void AssignLatin(Assignment& a) {
  for (int slot = 0; slot < gui::kNamedFontSlotCount; ++slot) a.slots[slot] = gui::BuiltInFont(BuiltInFontId(slot));
  for (int slot = gui::kNamedFontSlotCount; slot < kFontSlotCount; ++slot)
    a.slots[slot] = gui::BuiltInFont(BuiltInFontId::kBArial16);
  a.slotCount = kLatinSlotCount;
  a.navSymbol = BuiltInNavSymbolFont();
}

void AssignJapanese(Assignment& a) {
  const gui::GuiFont* small = gui::BuiltInFont(BuiltInFontId::kJapanese12);
  const gui::GuiFont* large = gui::BuiltInFont(BuiltInFontId::kJapanese16);
  for (int slot = 0; slot < kFontSlotCount; ++slot) a.slots[slot] = IsJapaneseSmallSlot(slot) ? small : large;
  a.slotCount = kFontSlotCount;
  a.navSymbol = BuiltInNavSymbolFont();
}

// A slot the fonts file does not supply keeps its built-in font, so that no
// slot is ever without a font.
void AssignCustom(Assignment& a) {
  // Also sets slotCount, which stays at kLatinSlotCount; with no custom fonts loaded the result
  // equals the Latin assignment.
  AssignLatin(a);
  for (int slot = 0; slot < gui::kNamedFontSlotCount; ++slot) {
    if (const gui::GuiFont* custom = CustomSlotFont(slot)) a.slots[slot] = custom;
  }
  if (const gui::GuiFont* custom = CustomNavSymbolFont()) a.navSymbol = custom;
}

// Reads the setting at each call, so the answer follows UiLanguage even before
// SelectLanguageFonts() is called for the new value.
bool JapaneseTextActive() { return ReadSetting(setting::UiLanguage) == kLanguageJapanese; }

}  // namespace

bool SelectLanguageFonts(int language) {
  gui::SetDoubleByteTextProvider(&JapaneseTextActive);
  Assignment& a = Current();
  // Selecting the same language again changes nothing, so custom fonts loaded after
  // kLanguageCustom was selected are not taken until another language or ResetFontAssignment()
  // comes between.
  if (language == a.language) return false;
  if (language == kLanguageJapanese) {
    AssignJapanese(a);
  } else if (language == kLanguageCustom) {
    AssignCustom(a);
  } else {
    AssignLatin(a);
  }
  a.language = language;
  // RoleFont() reads the same assignment through Current(), so the slots must be filled before
  // this line.
  gui::SetDefaultTextFont(RoleFont(FontRole::kDefaultTextFont));
  // A text box's lines keep a clear row between them in every language (the
  // Japanese glyphs fill their cell).
  gui::GuiTextBox::SetDefaultLineGap(kTextBoxLineGap);
  return true;
}

void SetMapLabelFonts() {
  Assignment& a = Current();
  for (int i = 0; i < kMapLabelFontCount; ++i) a.mapLabels[i] = SlotFont(kMapLabelFontSlots[i]);
}

FontSlotEntry FontRoleTable(int slot) {
  if (slot < 0 || slot >= kFontSlotCount || Current().slots[slot] == nullptr) return {};
  const gui::GuiFont* font = Current().slots[slot];
  return {font->offsets, font->strip, font};
}

const gui::GuiFont* SlotFont(BuiltInFontId slot) { return FontRoleTable(static_cast<int>(slot)).font; }

const gui::GuiFont* RoleFont(FontRole role) {
  for (const FontRoleSlot& entry : kFontRoleSlots) {
    if (entry.role != role) continue;
    // kNavSymbolSlot marks a role whose font is held outside the slot array, so it is not looked
    // up through FontRoleTable().
    return entry.slot == kNavSymbolSlot ? Current().navSymbol : FontRoleTable(entry.slot).font;
  }
  return nullptr;
}

uint16_t FontSlotCount() { return Current().slotCount; }

int AssignedFontLanguage() { return Current().language; }

const gui::GuiFont* MapLabelFont(int index) {
  return index >= 0 && index < kMapLabelFontCount ? Current().mapLabels[index] : nullptr;
}

// Puts language back to -1, so the next SelectLanguageFonts() assigns again even for the same
// language; the double-byte text provider stays installed.
void ResetFontAssignment() {
  Current() = Assignment{};
  gui::SetDefaultTextFont(nullptr);
  gui::GuiTextBox::SetDefaultLineGap(0);
}

}  // namespace ostrel
