// The first "Find" list: where to look for a point (user waypoints, the
// map's points of interest, addresses), titled by its opener and given the
// purpose of the chosen point (1 Goto, 4 browse, 11 projection reference
// ...). So far only its frame stands: a titled screen that keeps the purpose
// and closes on ESC. The caller adds it to the desktop.
#pragma once
#include "ui/titled_screen.h"

namespace ostrel {

class FindSourceListScreen : public TitledScreen {
 public:
  FindSourceListScreen(const char* title, int purpose);
  int Purpose() const { return purpose_; }

 private:
  int purpose_;
};

}  // namespace ostrel
