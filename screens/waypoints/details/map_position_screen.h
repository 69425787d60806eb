// The map position screen, as far as it stands: the full screen that shows
// the map around one point, opened by the waypoint edit screen's "View"
// with the waypoint's name and position. It keeps what it was opened with
// and closes on ESC and the device keys; the map, the bearing and distance
// strip and the cursor are not here yet.
#pragma once
#include <cstdint>
#include <string>

#include "ui/basic_screen.h"

namespace ostrel {

// MarkScreenOpen: 1 while a map position screen is open (its constructor
// sets it, its destructor clears it); the map keys leave cursor mode only
// while it is 0.
uint8_t& MarkScreenOpen();

class MapPositionScreen : public BasicScreen {
 public:
  // latitude, longitude: radians, WGS 84. The cursor-origin flag makes the
  // strip measure from the map cursor; the layer flag and index choose the
  // zoom.
  MapPositionScreen(const char* title, float latitude, float longitude, uint8_t cursorOrigin, uint8_t layerFlag,
                    int16_t layerIndex);
  ~MapPositionScreen() override;

  const std::string& Title() const { return title_; }
  float Latitude() const { return latitude_; }
  float Longitude() const { return longitude_; }
  uint8_t CursorOrigin() const { return cursorOrigin_; }

 private:
  std::string title_;
  float latitude_;
  float longitude_;
  uint8_t cursorOrigin_;
  uint8_t layerFlag_;
  int16_t layerIndex_;
};

}  // namespace ostrel
