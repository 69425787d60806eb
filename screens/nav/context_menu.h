// ContextMenu: the menu that the MENU key opens over a screen, chosen by the
// type code of the screen that opens it (7 the position-and-trip page, 8 the
// position page ...). So far it is the empty "Menu" window: it keeps its
// type code, holds no rows yet and closes on ESC, on the device keys and
// when it loses the focus.
#pragma once
#include "ui/titled_list_screen.h"

namespace ostrel {

class ContextMenu : public TitledListScreen {
 public:
  explicit ContextMenu(int typeCode);

  int TypeCode() const { return typeCode_; }

 private:
  int typeCode_;
};

// Adds a new menu of the type code to the desktop, drawn.
void OpenContextMenu(int typeCode);

}  // namespace ostrel
