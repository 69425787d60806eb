// The route edit screen ("Create Route" or "View/Edit Route"), opened by the
// route list for one route slot. It edits a working copy of the route's
// points in travel order (nothing is stored before "Save Route"): 30 rows,
// the points' names and then dashed rows, the first of which (the append
// row) takes a new point. ENTER appends there or replaces the selected
// point; MENU offers Insert, Delete and Replace WPT and Save Route (only
// Insert WPT and Save Route on the append row). New points are chosen in the
// Find By lists, which answer with 16415 (parameter the point kind, payload
// word the waypoint).
//
// Leaving a modified route with ESC or the device keys 5 and 9 asks "Route$
// not saved.$Save route?". Saving rebuilds the stored route from the
// working points (no longer reversed), keeps the active leg of the active
// route when it is not the last one, and writes MEMORY.DAT; fewer than two
// points are refused with "Need two$or more$waypoints$to create$a route"
// and the stored route stays as it was.
#pragma once
#include <cstdint>

#include "platform/gui/windows/gui_vertical_list.h"
#include "screens/waypoints/routes/route_leg_strip.h"
#include "ui/screen/titled_screen.h"

namespace ostrel {

namespace gui {
class GuiTextButton;
}

class RouteEditScreen;

// The edit screen's list: UP on the first row jumps to the last point;
// DOWN on the last row, LEFT and RIGHT hand the focus to "Save Route".
class RoutePointList : public gui::GuiVerticalList {
 public:
  RoutePointList(const gui::GuiRect& rect, RouteEditScreen* screen);
  int Message(const gui::GuiMessage& message) override;

 private:
  RouteEditScreen* screen_;
};

class RouteEditScreen : public TitledScreen {
 public:
  static constexpr uint16_t kListId = 1;
  static constexpr uint16_t kSaveId = 3;
  static constexpr uint16_t kFirstRowId = 4;
  static constexpr int kRows = 30;
  static constexpr uint16_t kLastRowId = kFirstRowId + kRows - 1;  // 33
  static constexpr int kMostEditedLegs = 29;

  enum EditKind : int16_t { kInsert = 0, kReplace = 1, kAppend = 2 };

  RouteEditScreen(const char* title, int route);
  int Message(const gui::GuiMessage& message) override;

  void BuildList();
  void ShowLegNumber();
  void ShowLegData();
  void InsertPoint(RoutePointRef point);
  void ReplacePoint(RoutePointRef point);
  void AppendPoint(RoutePointRef point);
  // false when refused (fewer than two points); with closing the screen
  // ends after a save.
  bool SaveRoute(bool closing);

  int Legs() const { return legs_; }
  const RoutePoints& Points() const { return points_; }
  int SelectedRow() const { return selectedRow_; }
  int SelectedPoint() const { return selectedPoint_; }
  int LastUsableRow() const { return lastUsableRow_; }
  bool Modified() const { return modified_ != 0; }
  bool FocusWrap() const { return focusWrap_ != 0; }
  EditKind PendingKind() const { return pendingKind_; }
  RoutePointList* List() const { return list_; }
  gui::GuiTextButton* SaveButton() const { return save_; }
  const RouteLegStrip& Strip() const { return strip_; }

 private:
  friend class RoutePointList;

  void SelectRow(int rowId);
  void WrapToButton();
  void OpenWaypointList(EditKind kind);
  void DeletePoint();
  void TakeChosenPoint(const gui::GuiMessage& message);
  int LeaveKey(const gui::GuiMessage& message);
  std::string DashedRow() const;

  int16_t route_;
  RoutePoints points_{};
  int16_t legs_ = -1;
  int16_t selectedRow_ = kFirstRowId;
  int16_t selectedPoint_ = 0;
  int16_t lastUsableRow_ = kFirstRowId;
  uint8_t modified_ = 0;
  EditKind pendingKind_ = kAppend;
  uint8_t focusWrap_ = 0;
  RoutePointList* list_ = nullptr;
  gui::GuiTextButton* save_ = nullptr;
  RouteLegStrip strip_;
};

}  // namespace ostrel
