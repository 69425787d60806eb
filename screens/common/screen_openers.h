// How a lower group of screens opens a screen of a higher one without
// including it: the navigation pages, the map and its context menu open the
// waypoint, setup and data-collection screens, and the waypoint screens open
// data collection. The screens' installer fills the openers and the context
// menu's makers before anything runs (InstallScreenMakers,
// screens/makers/screen_makers.cpp). An opener that is not filled makes no
// screen (a null screen, which OpenScreen ignores) and does nothing.
//
// The makers return the new screen, not yet on the desktop: the caller
// opens it as it always did. GUI thread.
#pragma once
#include <cstdint>

namespace ostrel {
struct FeatureEntry;
namespace gui {
class GuiWidget;
}

struct ScreenOpeners {
  // The data-collection key's action (key 9) over the caller; non-zero when
  // it did nothing.
  int (*dataCollectionKey)(gui::GuiWidget* caller) = nullptr;
  // The Mark screen: at the map view's position (the map screen is left
  // first) or, otherwise, at the current fix.
  gui::GuiWidget* (*markScreen)(bool atMapView) = nullptr;
  // The feature logging screen of a logged feature, not editable.
  gui::GuiWidget* (*featureLoggingScreen)(FeatureEntry* feature) = nullptr;
  // The details of a stored waypoint.
  gui::GuiWidget* (*waypointDetailsScreen)(const char* title, int waypoint, uint8_t gotoFlag) = nullptr;
  // The details of a map object by its attribute record and object
  // reference; latitude and longitude in radians, WGS 84.
  gui::GuiWidget* (*mapObjectDetailsScreen)(const char* title, uint32_t recordId, uint8_t group, double latitude,
                                            double longitude, uint8_t gotoFlag, const uint32_t (&reference)[3],
                                            uint8_t typeCode, uint8_t layerFlag, int16_t layerIndex) = nullptr;
  // The path-drawing screen (ESC leaves it when leaveByEsc is non-zero).
  gui::GuiWidget* (*pathDrawScreen)(uint8_t leaveByEsc) = nullptr;
  // The route list; with profilePick non-zero a route is picked for its
  // elevation profile.
  gui::GuiWidget* (*routeListScreen)(uint8_t profilePick) = nullptr;
};

void SetScreenOpeners(const ScreenOpeners& openers);

// The calls through the openers: 1 or a null screen when not filled.
int PressDataCollectionKey(gui::GuiWidget* caller);
gui::GuiWidget* NewMarkScreen(bool atMapView);
gui::GuiWidget* NewFeatureLoggingScreen(FeatureEntry* feature);
gui::GuiWidget* NewWaypointDetailsScreen(const char* title, int waypoint, uint8_t gotoFlag);
gui::GuiWidget* NewMapObjectDetailsScreen(const char* title, uint32_t recordId, uint8_t group, double latitude,
                                          double longitude, uint8_t gotoFlag, const uint32_t (&reference)[3],
                                          uint8_t typeCode, uint8_t layerFlag, int16_t layerIndex);
gui::GuiWidget* NewPathDrawScreen(uint8_t leaveByEsc);
gui::GuiWidget* NewRouteListScreen(uint8_t profilePick);

// The context menu's commands that open a screen of a higher group: the
// maker of a command's screen, given the menu's type code, filled by
// InstallScreenMakers (screens/makers/screen_makers.cpp). Filling a command
// again replaces its maker; null clears it. A command without a maker opens
// nothing.
using MenuScreenMaker = gui::GuiWidget* (*)(uint16_t typeCode);
void SetMenuScreenMaker(uint16_t command, MenuScreenMaker maker);
// Null when the command has no maker.
MenuScreenMaker FindMenuScreenMaker(uint16_t command);

}  // namespace ostrel
