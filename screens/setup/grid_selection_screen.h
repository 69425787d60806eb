// The grid choice of the position formats. So far only its frame stands:
// the full-screen "Coord System" list window, which closes on ESC. The
// caller adds it to the desktop.
#pragma once
#include "ui/titled_list_screen.h"

namespace ostrel {

class GridSelectionScreen : public TitledListScreen {
 public:
  GridSelectionScreen();
};

}  // namespace ostrel
