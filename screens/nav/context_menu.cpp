/*
 * Opens an empty titled menu window that remembers the type code it was given. OpenContextMenu
 * does nothing without a desktop or when the allocation fails, and the caller is not told.
 */
#include "screens/nav/context_menu.h"

#include <new>

#include "frame/language/ui_messages.h"
#include "platform/gui/gui_desktop.h"

namespace ostrel {
namespace {

const gui::GuiRect kMenuRect(46, 48, 193, 271);
constexpr int kMsgMenu = 181;

}  // namespace

ContextMenu::ContextMenu(int typeCode)
    : TitledListScreen(kMenuRect, GetUiMessage(kMsgMenu), nullptr, false), typeCode_(typeCode) {
  SetCloseOnFocusLoss(1);
}

void OpenContextMenu(int typeCode) {
  gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
  if (!desktop) return;
  if (auto* menu = new (std::nothrow) ContextMenu(typeCode)) desktop->Add(menu, true);
}

}  // namespace ostrel
