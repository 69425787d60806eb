// The datum setup of the position formats. So far only its frame stands:
// a "Coord System" screen that closes on ESC. The caller adds it to the
// desktop.
#pragma once
#include "ui/titled_screen.h"

namespace ostrel {

class CoordSystemScreen : public TitledScreen {
 public:
  CoordSystemScreen();
};

}  // namespace ostrel
