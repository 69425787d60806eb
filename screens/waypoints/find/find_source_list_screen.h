// The first Find By list, where to look: the detail maps (one row per map
// group, last first, ids 41 + group), "User Waypoint" (id 1) and the
// point-of-interest search groups of the map (id = search group + 1): the
// base map's search-group list, or without one a default set by the base
// map's category count. ENTER opens a map group's categories, the map
// search (user waypoints, or any row in "Nearest To" mode) or the search
// results (by name). Opened by the context menu's Goto (purpose 1), the
// projection screen (11), the map search's Nearest To (12) and the route
// screens (0). With no map set open it lists "User Waypoint" alone.
#pragma once
#include <string>

#include "screens/waypoints/find/find_by_list_screen.h"

namespace ostrel {

class MapSet;

inline constexpr uint16_t kUserWaypointRow = 1;
inline constexpr uint16_t kFirstGroupRow = 41;

class FindSourceListScreen : public FindByListScreen {
 public:
  FindSourceListScreen(const char* title, int purpose);
  FindSourceListScreen(const char* title, int purpose, MapSet* set);
  int Message(const gui::GuiMessage& message) override;

  // A search-group name as the list shows it: underscores as blanks and,
  // outside English, the current language's text of an English UI text
  // equal to it.
  static std::string ShownCategoryName(const char* name);

 private:
  void AddPointOfInterestRows();
  void OpenSelected();

  MapSet* set_;
  bool firstFocus_ = true;
};

}  // namespace ostrel
