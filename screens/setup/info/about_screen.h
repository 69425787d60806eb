// The about screen: the program's name, version and build date, the loaded
// base and detail maps with their container sizes, and how much of the
// memory is still free: for data and maps, routes, waypoints and the track
// history. Static texts only, built once; it closes on ESC (and passes the
// page keys on).
#pragma once
#include <cstdint>

#include "ui/screen/titled_screen.h"

namespace ostrel {

// The free percentages the screen shows.
struct AboutPercentages {
  int data;
  int routes;
  int waypoints;
  int track;
};
// free: the free bytes of the data root; used: the bytes of the program's
// files in internal memory.
AboutPercentages ComputeAboutPercentages(uint64_t freeBytes, uint64_t usedBytes);

class AboutScreen : public TitledScreen {
 public:
  AboutScreen();
};

}  // namespace ostrel
