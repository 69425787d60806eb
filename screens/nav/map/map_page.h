// The map navigation page, as far as it stands: it shows the composed map
// of the map view (the canvas presented on every draw and after every
// update), runs the map's update cycle whenever a refresh is pending (on
// focus, keys and the periodic message), turns the zoom keys into refresh
// bits, lets the hardware keys move the map cursor (entering cursor mode),
// and shows the cursor information text where the map view placed it. The
// data fields of the strip, the object list and ENTER's data collection
// are not here yet.
//
// Also what the map view asks of the navigation screens: the page's key
// code for the render's key poll, the elevation profile's cursor values and
// the profile's elevation format.
#pragma once
#include <cstdint>

#include "screens/nav/pages/nav_pages.h"

namespace ostrel {

class MapPage : public MenuNavPage {
 public:
  MapPage();
  ~MapPage() override;
  int Message(const gui::GuiMessage& message) override;
  void Draw() override;

 private:
  // Runs the update cycle when a refresh is pending; then shows the map.
  void Update();
  void Present();
  void DrawCursorText(gui::GuiDisplay& display) const;
};

// MapPageKeyCode: the key code the map's key poll translates; the map page
// sets it to -1 when it gains focus and nothing else writes it (0 at
// start).
int16_t& MapPageKeyCode();

// The two values kept by the vertical-profile graph; the scale display
// shows the second as the maximum elevation. The first map view sets
// (0, 0).
void GetProfileCursor(int16_t& first, int16_t& second);
void SetProfileCursor(int16_t first, int16_t second);
// An elevation (metres) in the user's elevation unit.
void FormatProfileElevation(float elevation, char* text);

}  // namespace ostrel
