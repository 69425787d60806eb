// The choice between 3D and 2D elevation. So far only its frame stands: the
// "Elev Mode" window over (9, 44)-(227, 215) with its close button, which
// closes on ESC. The caller adds it to the desktop.
#pragma once
#include "ui/titled_list_screen.h"

namespace ostrel {

class ElevModeScreen : public TitledListScreen {
 public:
  ElevModeScreen();
};

}  // namespace ostrel
