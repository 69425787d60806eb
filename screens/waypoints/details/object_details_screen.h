// The details of a map object found by a search, as far as it stands: a
// full screen that keeps what it was opened with (caption, record, search
// group, position) and closes on ESC and the device keys; the attribute
// list and its commands are not here yet.
#pragma once
#include <cstdint>

#include "ui/titled_screen.h"

namespace ostrel {

class ObjectDetailsScreen : public TitledScreen {
 public:
  // latitude and longitude in radians (WGS 84).
  static ObjectDetailsScreen* ObjectDetailsScreenForResult(const char* caption, uint32_t record, uint8_t group,
                                                           double latitude, double longitude) {
    return new ObjectDetailsScreen(caption, record, group, latitude, longitude);
  }
  uint32_t Record() const { return record_; }
  uint8_t Group() const { return group_; }

 private:
  ObjectDetailsScreen(const char* caption, uint32_t record, uint8_t group, double latitude, double longitude)
      : TitledScreen(caption, false), record_(record), group_(group), latitude_(latitude), longitude_(longitude) {}
  uint32_t record_;
  uint8_t group_;
  double latitude_, longitude_;
};

}  // namespace ostrel
