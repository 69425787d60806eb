// The setup menu: the list of the setting pages and setup screens. So far
// only its frame stands: the "Setup Menu" screen with its close button,
// which closes on ESC. The caller adds it to the desktop.
#pragma once
#include "ui/titled_screen.h"

namespace ostrel {

class SetupMenuScreen : public TitledScreen {
 public:
  SetupMenuScreen();
};

}  // namespace ostrel
