// The choice of what the elevation profile follows (road, route, path,
// track). So far only its frame stands: the "Vert. Profile" window over
// (6, 60)-(232, 290), which keeps its road flag (the highlighted road is
// offered only from the map page) and closes on ESC. The caller adds it to
// the desktop.
#pragma once
#include <cstdint>

#include "ui/titled_list_screen.h"

namespace ostrel {

class ProfileSourceChooser : public TitledListScreen {
 public:
  explicit ProfileSourceChooser(uint8_t roadFlag);
  uint8_t RoadFlag() const { return roadFlag_; }

 private:
  uint8_t roadFlag_;
};

}  // namespace ostrel
