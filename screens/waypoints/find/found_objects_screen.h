// The objects found in one point-of-interest category by name, as far as
// it stands: a full screen that keeps what it was opened with (search
// group, purpose, caption, category, subcategory) and closes on ESC and
// the device keys; the name list and its answers are not here yet.
#pragma once
#include <cstdint>

#include "ui/titled_screen.h"

namespace ostrel {

class FoundObjectsScreen : public TitledScreen {
 public:
  FoundObjectsScreen(uint8_t group, uint8_t purpose, const char* caption, uint8_t category, uint8_t subcategory,
                     int flags)
      : TitledScreen(caption, false), group_(group), purpose_(purpose), category_(category),
        subcategory_(subcategory) {
    (void)flags;
  }
  uint8_t Group() const { return group_; }
  uint8_t Purpose() const { return purpose_; }
  uint8_t Category() const { return category_; }
  uint8_t Subcategory() const { return subcategory_; }

 private:
  uint8_t group_, purpose_, category_, subcategory_;
};

}  // namespace ostrel
