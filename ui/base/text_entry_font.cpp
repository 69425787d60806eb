/*
 * Looks up the list-row role on every call, so a later assignment takes effect.
 */
#include "ui/base/text_entry_font.h"

#include "frame/language/font_roles.h"
#include "platform/gui/controls/gui_text_part.h"

namespace ostrel {

const gui::GuiFont* TextEntryFont() {
  const gui::GuiFont* font = RoleFont(FontRole::kListRowFont);
  return font ? font : gui::DefaultTextFont();
}

}  // namespace ostrel
