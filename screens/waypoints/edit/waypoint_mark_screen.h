// The mark screen: the form with which a new waypoint is made at the present
// position (the Mark key of the navigation pages), at a map point or from a
// prepared position. It proposes the next free "WPT" name, icon 0, the
// position and elevation, and lets the user change each of them (see
// WaypointForm for the keys and the entries). "Save" stores the waypoint;
// "Route" stores it and opens the route list to append it to a route.
//
// Without a fix, or with a 2D fix, it asks whether to go on; "No" closes it
// as soon as it gets the focus, as does a full waypoint store (after its
// error box). A stored waypoint ends the screen and the window on top hears
// MsgWaypointStored (16389, payload word: the slot); a refused replace
// leaves the screen with its entries.
#pragma once
#include <cstdint>

#include "navigation/fix/position_fix.h"
#include "screens/waypoints/edit/waypoint_creation.h"
#include "screens/waypoints/edit/waypoint_form.h"

namespace ostrel {

class WaypointMarkScreen : public WaypointForm {
 public:
  // A new waypoint at the current fix (mapPoint null) or at the map point
  // (longitude, latitude in degrees, WGS 84). The caller adds the screen to
  // the desktop.
  WaypointMarkScreen(const char* title, const MapPointDegrees* mapPoint);

  // A prepared waypoint: name (at most 10 characters taken), message (at
  // most 32; it counts as entered when not empty), icon and position
  // (latitude, longitude in the display datum, height above the geoid).
  // Asks no fix question.
  static WaypointMarkScreen* WaypointMarkScreenFor(const char* title, const char* message, const char* name,
                                                   uint16_t icon, const PositionFix& position);
  // The screen of the Mark key, titled "Mark": at the map view's position
  // when atMapView is set (the map screen stops driving the map work first),
  // otherwise at the current fix. Null when it cannot be made.
  static WaypointMarkScreen* ForMarkKey(bool atMapView);

  bool ClosePending() const { return close_ != 0; }
  int Message(const gui::GuiMessage& message) override;

 private:
  struct Prepared {};
  WaypointMarkScreen(const char* title, Prepared);

  void BuildWidgets();
  void AskFixQuestion();
  void SaveClicked() override;
  void SecondClicked() override;

  uint8_t close_ = 0;
};

}  // namespace ostrel
