// The map position screen: the map full screen, centred on one point (a
// waypoint, a found address or map object) or fitted to a route, with a
// strip at the bottom giving the bearing and distance to the point (or the
// route's length). The user pans the map cursor (a tap or the arrow keys
// enter cursor mode, and the cursor information panel takes the strip's
// place), zooms, picks the objects under the cursor (ENTER), marks a
// waypoint at the cursor and opens the context menu.
//
// While it is open it owns the map view: the zoom level, view record 0 and,
// for a route, the orientation (North Up) are changed, and its end gives
// them back. MarkScreenOpen (mapview/screen/map_update.h) stays set until the screen leaves the map
// position view (ESC, the page key, or at the latest its destructor, so no
// way of closing it leaves the map stuck off the present position).
#pragma once
#include <cstdint>
#include <string>

#include "mapview/view/map_view_record.h"
#include "screens/waypoints/details/bearing_distance_box.h"
#include "ui/screen/basic_screen.h"

namespace ostrel {

class MapCursorInfoPanel;

class MapPositionScreen : public BasicScreen {
 public:
  // A point: latitude, longitude in radians, WGS 84. The cursor-origin
  // flag makes the strip measure from the map cursor in cursor mode; the
  // layer flag and index choose the zoom.
  MapPositionScreen(const char* title, float latitude, float longitude, uint8_t cursorOrigin, uint8_t layerFlag,
                    int16_t layerIndex);
  // A route (0..19) with its length in metres, centred and zoomed to fit.
  static MapPositionScreen* MapPositionScreenForRoute(const char* title, float length, int16_t route);
  ~MapPositionScreen() override;

  int Message(const gui::GuiMessage& message) override;
  void Draw() override;

  // The zoom level that shows a point: the first level (0 .. max - 1) whose
  // scale is at least the target (500, or with the layer flag the scale of
  // the layer's level for the map detail, at most 3000); the saved level
  // when no level reaches it.
  static int16_t ChooseZoomLevel(uint8_t layerFlag, int16_t layerIndex, int16_t savedLevel);

  const std::string& Title() const { return title_; }
  float Latitude() const { return latitude_; }
  float Longitude() const { return longitude_; }
  uint8_t CursorOrigin() const { return cursorOrigin_; }
  bool IsRoute() const { return route_ != 0; }
  int16_t ZoomLevel() const { return zoom_; }
  int16_t SavedZoomLevel() const { return savedZoom_; }
  int32_t SavedOrientation() const { return savedOrientation_; }
  const BearingDistanceBox& Strip() const { return box_; }
  MapCursorInfoPanel* CursorPanel() const { return cursorPanel_; }
  bool LeftView() const { return left_ != 0; }

 private:
  struct RouteTag {};
  MapPositionScreen(const char* title, RouteTag);

  // Opening steps 1 to 3 of both forms.
  void Open(const char* title);
  void UseZoomLevel(int16_t level);
  // View record 0 at the point, kept as a copy first.
  void CentreOn(double latitude, double longitude);

  void CursorModeStep();
  void LeaveCursorMode();
  void LeaveView();
  void MapUpdate();
  void Present();
  void EnterPressed();

  std::string title_;
  float latitude_ = 0, longitude_ = 0;
  uint8_t cursorOrigin_ = 0;
  uint8_t layerFlag_ = 0;
  int16_t layerIndex_ = 0;
  uint8_t stripShown_ = 0;
  uint8_t cursorMoved_ = 0;
  uint8_t route_ = 0;
  uint8_t left_ = 0;
  float routeLength_ = 0;
  int16_t zoom_ = 0, savedZoom_ = 0;
  int32_t orientation_ = 0, savedOrientation_ = 0;
  MapViewRecord savedView_{};
  BearingDistanceBox box_;
  MapCursorInfoPanel* cursorPanel_ = nullptr;
};

}  // namespace ostrel
