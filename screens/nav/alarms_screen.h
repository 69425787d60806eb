// The list of active alarms and messages with the alarm settings. So far
// only its frame stands: an "Alarms" screen that closes on ESC. The caller
// adds it to the desktop.
#pragma once
#include "ui/titled_screen.h"

namespace ostrel {

class AlarmsScreen : public TitledScreen {
 public:
  AlarmsScreen();
};

}  // namespace ostrel
