#include "screens/waypoints/routes/route_list_screen.h"

#include <new>

#include "frame/language/ui_messages.h"

namespace ostrel {
namespace {
constexpr int kMsgRouteList = 409;
}  // namespace

RouteListScreen* RouteListScreen::RouteListScreenAt(int /*x*/, int /*y*/, uint8_t addMode, int16_t waypoint) {
  return new (std::nothrow) RouteListScreen(addMode, waypoint);
}

RouteListScreen::RouteListScreen(uint8_t addMode, int16_t waypoint)
    : TitledScreen(GetUiMessage(kMsgRouteList), true),
      addMode_(addMode),
      waypointToAdd_(addMode ? waypoint : int16_t(-1)) {}

}  // namespace ostrel
