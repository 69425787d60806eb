// The map setup notebook. So far only its frame stands: a "Map Setup"
// screen that closes on ESC. The caller adds it to the desktop.
#pragma once
#include "ui/titled_screen.h"

namespace ostrel {

class MapSetupScreen : public TitledScreen {
 public:
  MapSetupScreen();
};

}  // namespace ostrel
