// The street address screen, as far as it stands: the full screen that the
// region list opens for the chosen map group. It keeps what it was opened
// with (caption, the first address search group, purpose, region) and
// closes on ESC and the device keys; the street list, the number entry and
// Mark / View are not here yet.
#pragma once
#include <cstdint>
#include <string>

#include "ui/titled_screen.h"

namespace ostrel {

class StreetAddressScreen : public TitledScreen {
 public:
  StreetAddressScreen(const char* caption, uint8_t group, uint8_t purpose, uint8_t region);

  uint8_t Group() const { return group_; }
  uint8_t Purpose() const { return purpose_; }
  uint8_t Region() const { return region_; }

 private:
  uint8_t group_;
  uint8_t purpose_;
  uint8_t region_;
};

}  // namespace ostrel
