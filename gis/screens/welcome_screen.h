// WelcomeScreen: what the data-collection key shows when no job is open
// (create a new job, open one, or start a reference station). So far only
// its frame stands: the "Welcome" popup without rows, which closes on ESC
// and when it loses the focus. The caller adds it to the desktop.
#pragma once
#include "ui/titled_list_screen.h"

namespace ostrel {

class WelcomeScreen : public TitledListScreen {
 public:
  WelcomeScreen();
};

}  // namespace ostrel
