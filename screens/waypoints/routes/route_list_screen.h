// The route list ("Route List"): the user's entry to the 20 routes and to
// backtrack. One row for backtrack and one per route slot ("3 Empty", the
// ends of a route joined by " .. " in travel order, the active route or a
// running backtrack in the active font), and under the list the legs count
// and total length of the selected route. MENU opens the context menu of
// the row (create, view/edit, reverse, delete, activate, deactivate, map
// view, select leg, vertical profile, backtrack on and off, advance leg,
// save track to route); the menu hands the chosen command back as
// 16396..16406 or 16412..16414. ENTER opens the route editor, or the
// backtrack menu on the Backtrack row.
//
// Two special modes: add mode (opened by the mark screen's "Route")
// appends the waypoint to the route chosen with ENTER; profile-pick mode
// (opened by the vertical-profile source chooser) shows the chosen route's
// elevation profile.
//
// "Map View Route" follows the viewed route while the map shows it; on the
// next key or focus gain here the navigation state from before is put back
// exactly (nothing changes when the active route itself was viewed).
#pragma once
#include <cstdint>

#include "navigation/guidance/nav_target_state.h"
#include "ui/screen/titled_screen.h"

namespace ostrel {

namespace gui {
class GuiPrompt;
class GuiVerticalList;
}  // namespace gui

class MultiLinePrompt;

class RouteListScreen : public TitledScreen {
 public:
  static constexpr uint16_t kListId = 1;
  static constexpr uint16_t kBacktrackRowId = 3;
  static constexpr int kRows = kRouteCount + 1;

  // Opened by the vertical-profile source chooser with the flag set.
  explicit RouteListScreen(uint8_t profilePick);
  // (x, y) are not used; add mode appends `waypoint` (-1 none) to the route
  // the user picks.
  static RouteListScreen* RouteListScreenAt(int x, int y, uint8_t addMode, int16_t waypoint);

  int Message(const gui::GuiMessage& message) override;

  void BuildRows(bool create);
  void ShowTotals();
  void AddWaypointToRoute();

  bool AddMode() const { return addMode_ != 0; }
  bool ProfilePick() const { return profilePick_ != 0; }
  int16_t WaypointToAdd() const { return waypointToAdd_; }
  int SelectedRow() const { return selectedRow_; }
  int SelectedRoute() const { return selectedRoute_; }
  float TotalLength() const { return totalLength_; }
  bool MapViewPending() const { return mapViewPending_ != 0; }
  gui::GuiVerticalList* List() const { return list_; }
  MultiLinePrompt* Row(int row) const;
  const char* LegsText() const;
  const char* DistanceText() const;
  // The menu kind that MENU opens on the selected row now.
  int MenuKind() const;

 private:
  struct AtTag {};
  RouteListScreen(AtTag, uint8_t addMode, int16_t waypoint);

  void Init(uint8_t addMode, int16_t waypoint);
  void BuildTotalsStrip();
  void RestoreAfterMapView();
  bool RouteInUse(int route) const;
  void Enter();
  void RunCommand(gui::MessageType message);
  void DeleteRoute();
  void ActivateBacktrack();
  void DeactivateBacktrack();
  void AdvanceBacktrackLeg();
  void SaveTrackToRoute();
  void MapViewRoute();
  void OpenProfile();

  uint8_t addMode_ = 0;
  uint8_t profilePick_ = 0;
  uint8_t firstFocus_ = 1;
  int16_t waypointToAdd_ = -1;
  int16_t selectedRow_ = 0;
  int16_t selectedRoute_ = -1;
  uint8_t mapViewPending_ = 0;
  NavigationTargetState savedTarget_;
  float totalLength_ = 0;
  gui::GuiVerticalList* list_ = nullptr;
  MultiLinePrompt* rows_[kRows] = {};
  gui::GuiPrompt* legsValue_ = nullptr;
  gui::GuiPrompt* distanceValue_ = nullptr;
};

// Opens the elevation profile of a route (the route list's "Vertical
// Profile" and its profile-pick mode).
void OpenRouteElevationProfile(int route);

}  // namespace ostrel
