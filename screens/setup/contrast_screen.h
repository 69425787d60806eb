// The display contrast popup. So far only its frame stands: the "Contrast"
// window over (9, 52)-(232, 311) with its close button, which closes on
// ESC. The caller adds it to the desktop.
#pragma once
#include "ui/titled_list_screen.h"

namespace ostrel {

class ContrastScreen : public TitledListScreen {
 public:
  ContrastScreen();
};

}  // namespace ostrel
