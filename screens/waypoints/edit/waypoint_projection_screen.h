// A new waypoint at a distance and bearing from a reference point (a
// stored waypoint, or the present position for -1). So far only its frame
// stands: the "Projection" screen with its close button, which keeps the
// reference and closes on ESC. The caller adds it to the desktop.
#pragma once
#include "ui/titled_screen.h"

namespace ostrel {

class WaypointProjectionScreen : public TitledScreen {
 public:
  explicit WaypointProjectionScreen(int referenceSlot);
  int ReferenceSlot() const { return referenceSlot_; }

 private:
  int referenceSlot_;
};

}  // namespace ostrel
