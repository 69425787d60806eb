// The points of interest of one category (and subcategory) by name: the
// name dialog with type-ahead first, then the list of names from the
// typed one on (at most 10 rows that page through the category) with the
// bearing and distance of the selected one. ENTER stores the object as a
// waypoint and answers it (16415), starts a Goto, answers temporary
// waypoint 1001, or opens the object's details (showing the category on
// the map until the screen closes). Keys 2 and 3 jump by initial letter;
// ESC goes back to the name dialog.
#pragma once
#include <cstdint>
#include <string>

#include "screens/waypoints/details/bearing_distance_box.h"
#include "ui/screen/titled_screen.h"

namespace ostrel {

namespace gui {
class GuiPrompt;
}
class FindByNameDialog;
class PoiNameList;

inline constexpr uint16_t kFoundObjectsListId = 1;
inline constexpr uint16_t kFoundObjectsNothingId = 64;

class FoundObjectsScreen : public CaptionedScreen {
 public:
  // listAtOnce 1: the names are listed at once (filter " ") instead of
  // asking for a name first.
  FoundObjectsScreen(uint8_t group, uint8_t purpose, const char* caption, uint8_t category, uint8_t subcategory,
                     int listAtOnce);
  ~FoundObjectsScreen() override;

  int Message(const gui::GuiMessage& message) override;

  // Builds the name list from the filter (direction 1: a one-letter filter
  // steps backward).
  void ShowNames(const char* filter, int direction);
  // Stores the selected object as a waypoint in the slot (-1: a new one);
  // the slot stored or a negative value.
  int StoreSelectionAsWaypoint(int slot);
  void GotoSelection();

  uint8_t Group() const { return group_; }
  uint8_t Purpose() const { return purpose_; }
  uint8_t Category() const { return category_; }
  uint8_t Subcategory() const { return subcategory_; }
  bool ListAtOnce() const { return listAtOnce_ != 0; }
  PoiNameList* List() const { return list_; }
  int16_t Found() const { return found_; }
  uint16_t SelectedId() const { return selectedId_; }
  double Latitude() const { return latitude_; }
  double Longitude() const { return longitude_; }
  const BearingDistanceBox& Panel() const { return panel_; }
  bool CategoryShown() const { return categoryShown_ != 0; }

 private:
  void RemoveList();
  void ShowSelection(bool redraw);
  bool LocateSelection(double& latitude, double& longitude);
  void OpenNameDialog(const char* initialText);
  void ActOnEnter();
  void OpenDetails();
  void AnswerWaypoint(int16_t parameter, int waypoint);
  void JumpToInitial(int direction);

  uint8_t group_, purpose_, category_, subcategory_;
  uint8_t listAtOnce_;
  std::string caption_;
  FindByNameDialog* dialog_ = nullptr;
  PoiNameList* list_ = nullptr;
  gui::GuiPrompt* nothing_ = nullptr;
  int16_t found_ = 0;
  uint16_t selectedId_ = 0;
  double latitude_ = 0, longitude_ = 0;
  uint8_t categoryShown_ = 0;
  BearingDistanceBox panel_;
};

}  // namespace ostrel
