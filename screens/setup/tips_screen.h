// The list of tip topics. So far only its frame stands: the "Tips on..."
// screen, which closes on ESC. The caller adds it to the desktop.
#pragma once
#include "ui/titled_screen.h"

namespace ostrel {

class TipsScreen : public TitledScreen {
 public:
  TipsScreen();
};

}  // namespace ostrel
