// The "Vert. Profile" list that leads to an elevation profile, opened by the
// "Vert. Profile..." row of the map page's menu (with the road flag) and of
// a route's menu in the route list. Rows, top to bottom: "Track History", "Path Check", "Route" (with
// an elevation layer, or in the "NA" region) and "Highlighted road" (with
// the road flag, when a road with elevation data is highlighted). ENTER
// opens the track's or the road's profile, the path-drawing screen, or the
// route list to pick a route, or explains in a short box why it cannot;
// the chooser closes after every ENTER, and ESC closes it.
//
// Without an open map set there is nothing to wait for (only start-up
// opens one): the chooser shows no wait box and "Path Check" opens
// nothing. The caller adds the chooser to the desktop.
#pragma once
#include <cstdint>

#include "ui/screen/titled_list_screen.h"

namespace ostrel {

namespace gui {
class GuiVerticalList;
}  // namespace gui

// MapRegionCode is "NA" (2 characters) or "N.A" (3), case-insensitive.
bool IsRouteProfileRegion();
// Any of the 20 routes is in use.
bool AnyRouteInUse();

class ProfileSourceChooser : public TitledListScreen {
 public:
  enum RowId : uint16_t { kTrackRow = 2, kPathRow = 3, kRouteRow = 4, kRoadRow = 5 };

  explicit ProfileSourceChooser(uint8_t roadFlag);
  int Message(const gui::GuiMessage& message) override;

  uint8_t RoadFlag() const { return roadFlag_; }
  gui::GuiVerticalList* List() const { return list_; }
  uint16_t Highlighted() const { return highlighted_; }

 private:
  void CarryOut(uint16_t row);

  gui::GuiVerticalList* list_ = nullptr;
  uint16_t highlighted_ = kTrackRow;
  uint8_t roadFlag_;
};

}  // namespace ostrel
