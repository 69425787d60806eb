// The search results of one search group by name, as far as it stands: a
// full screen that keeps what it was opened with (search group, purpose,
// caption) and closes on ESC and the device keys; the name list, the name
// dialog and the answers are not here yet.
#pragma once
#include <cstdint>

#include "ui/titled_screen.h"

namespace ostrel {

class NameResultScreen : public TitledScreen {
 public:
  // The last two values have no effect (every caller passes -1).
  NameResultScreen(uint8_t group, uint8_t purpose, const char* caption, int unusedA, int unusedB)
      : TitledScreen(caption, false), group_(group), purpose_(purpose) {
    (void)unusedA;
    (void)unusedB;
  }
  uint8_t Group() const { return group_; }
  uint8_t Purpose() const { return purpose_; }

 private:
  uint8_t group_;
  uint8_t purpose_;
};

}  // namespace ostrel
