/*
 * Opens the context menu of the page's own type on MENU and leaves other messages to
 * NavPageScreen.
 */
#include "screens/nav/pages/nav_pages.h"

#include "screens/nav/menu/context_menu.h"
#include "screens/nav/menu/menu_commands.h"

namespace ostrel {

int MenuNavPage::Message(const gui::GuiMessage& message) {
  if (gui::IsKeyPressed(message, gui::kKeyMenu)) {
    OpenContextMenu(menuType_);
    return 0;
  }
  return NavPageScreen::Message(message);
}

}  // namespace ostrel
