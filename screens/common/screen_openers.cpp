/*
 * Opens screens through function pointers held in two process-wide tables. One is a ScreenOpeners
 * struct that is replaced whole; the other is a list of command and maker pairs changed one entry
 * at a time. The calls through the struct fetch their pointer, test it and pass their arguments on
 * unchanged. No lock guards either table, so filling and use belong on one thread.
 */
#include "screens/common/screen_openers.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace ostrel {
namespace {

// Built at the first call with each pointer null, so it is ready even when another file's static
// initializer calls in.
ScreenOpeners& Openers() {
  static ScreenOpeners openers;
  return openers;
}

std::vector<std::pair<uint16_t, MenuScreenMaker>>& MenuMakers() {
  static std::vector<std::pair<uint16_t, MenuScreenMaker>> makers;
  return makers;
}

}  // namespace

// Nothing is merged: a pointer left null in openers clears the one set before.
void SetScreenOpeners(const ScreenOpeners& openers) { Openers() = openers; }

int PressDataCollectionKey(gui::GuiWidget* caller) {
  const auto open = Openers().dataCollectionKey;
  return open ? open(caller) : 1;
}

gui::GuiWidget* NewMarkScreen(bool atMapView) {
  const auto make = Openers().markScreen;
  return make ? make(atMapView) : nullptr;
}

gui::GuiWidget* NewFeatureLoggingScreen(FeatureEntry* feature) {
  const auto make = Openers().featureLoggingScreen;
  return make ? make(feature) : nullptr;
}

gui::GuiWidget* NewWaypointDetailsScreen(const char* title, int waypoint, uint8_t gotoFlag) {
  const auto make = Openers().waypointDetailsScreen;
  return make ? make(title, waypoint, gotoFlag) : nullptr;
}

gui::GuiWidget* NewMapObjectDetailsScreen(const char* title, uint32_t recordId, uint8_t group, double latitude,
                                          double longitude, uint8_t gotoFlag, const uint32_t (&reference)[3],
                                          uint8_t typeCode, uint8_t layerFlag, int16_t layerIndex) {
  const auto make = Openers().mapObjectDetailsScreen;
  return make ? make(title, recordId, group, latitude, longitude, gotoFlag, reference, typeCode, layerFlag, layerIndex)
              : nullptr;
}

gui::GuiWidget* NewPathDrawScreen(uint8_t leaveByEsc) {
  const auto make = Openers().pathDrawScreen;
  return make ? make(leaveByEsc) : nullptr;
}

gui::GuiWidget* NewRouteListScreen(uint8_t profilePick) {
  const auto make = Openers().routeListScreen;
  return make ? make(profilePick) : nullptr;
}

// Keeps at most one entry per command, so a search may stop at its first match.
void SetMenuScreenMaker(uint16_t command, MenuScreenMaker maker) {
  auto& makers = MenuMakers();
  const auto it =
      std::find_if(makers.begin(), makers.end(), [command](const auto& entry) { return entry.first == command; });
  if (it != makers.end()) {
    // A null maker stays in the list as a null entry, which FindMenuScreenMaker reports just like
    // a command that was never added.
    it->second = maker;
  } else if (maker) {
    makers.emplace_back(command, maker);
  }
}

MenuScreenMaker FindMenuScreenMaker(uint16_t command) {
  const auto& makers = MenuMakers();
  const auto it =
      std::find_if(makers.begin(), makers.end(), [command](const auto& entry) { return entry.first == command; });
  return it == makers.end() ? nullptr : it->second;
}

}  // namespace ostrel
