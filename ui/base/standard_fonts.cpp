/*
 * Gives widgets their fonts by role, with a fallback while a role has none. The role is looked up
 * again on every call, so a font assigned later is found by the next call, but a pointer kept from
 * before is not updated.
 */
#include "ui/base/standard_fonts.h"

#include "frame/language/font_roles.h"
#include "frame/language/nav_symbol_font.h"
#include "platform/gui/controls/gui_text_part.h"

namespace ostrel {
namespace {

// The role's font, or the kit's default text font before the fonts are
// assigned.
const gui::GuiFont* RoleOrDefault(FontRole role) {
  const gui::GuiFont* font = RoleFont(role);
  return font ? font : gui::DefaultTextFont();
}

}  // namespace

const gui::GuiFont* DefaultTextFont() { return gui::DefaultTextFont(); }
const gui::GuiFont* GlobalTextFont() { return RoleOrDefault(FontRole::kGlobalTextFont); }
const gui::GuiFont* DataFieldValueFont() { return RoleOrDefault(FontRole::kFieldValueFont); }
const gui::GuiFont* ListRowFont() { return RoleOrDefault(FontRole::kListRowFont); }
const gui::GuiFont* LargeNumberFont() { return RoleOrDefault(FontRole::kLargeNumberFont); }
const gui::GuiFont* MarkerLabelFont() { return RoleOrDefault(FontRole::kMarkerLabelFont); }
const gui::GuiFont* LargeLabelFont() { return RoleOrDefault(FontRole::kLargeLabelFont); }

// Falls back to the built-in symbol font rather than through RoleOrDefault, whose fallback is a
// text font.
const gui::GuiFont* NavSymbolFont() {
  const gui::GuiFont* font = RoleFont(FontRole::kNavSymbolFont);
  return font ? font : BuiltInNavSymbolFont();
}

}  // namespace ostrel
