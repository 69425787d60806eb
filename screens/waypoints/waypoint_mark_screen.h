// The waypoint mark screen: a titled screen with a close button, made with
// a title and an optional position (none = the current fix). So far it only
// shows its title; the caller adds it to the desktop.
#pragma once
#include <optional>

#include "ui/titled_screen.h"

namespace ostrel {

struct MarkPosition {
  double latitude;   // radians, WGS 84
  double longitude;  // radians, WGS 84
};

class WaypointMarkScreen : public TitledScreen {
 public:
  WaypointMarkScreen(const char* title, const MarkPosition* position);
  const std::optional<MarkPosition>& Position() const { return position_; }

 private:
  std::optional<MarkPosition> position_;
};

}  // namespace ostrel
