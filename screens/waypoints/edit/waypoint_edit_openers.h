// The screens that the waypoint screens open and that stand above them,
// since they open the edit and mark screens in turn: the map position of
// the edited waypoint (Edit's Map button), the route list that takes a
// waypoint just stored (Mark's Route button) and the Find lists that pick a
// projection's reference point. The screens' installer fills them
// (InstallScreenMakers, screens/makers/screen_makers.cpp); each makes its
// screen (null without memory) and the caller adds it to the desktop as
// before. Without an opener, nothing opens.
#pragma once
#include <cstdint>

namespace ostrel {

namespace gui {
class GuiWidget;
}

struct WaypointEditOpeners {
  gui::GuiWidget* (*mapPosition)(const char* name, float latitude, float longitude, uint8_t cursorOrigin) = nullptr;
  gui::GuiWidget* (*routeListFor)(int16_t waypoint) = nullptr;
  gui::GuiWidget* (*projectionSource)(const char* caption) = nullptr;
};

void SetWaypointEditOpeners(const WaypointEditOpeners& openers);
const WaypointEditOpeners& GetWaypointEditOpeners();

}  // namespace ostrel
