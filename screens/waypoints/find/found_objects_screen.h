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
#include "screens/waypoints/find/result_list_screen.h"

namespace ostrel {

namespace gui {
class GuiPrompt;
}
class FindByNameDialog;
class PoiNameList;

inline constexpr uint16_t kFoundObjectsListId = 1;
inline constexpr uint16_t kFoundObjectsNothingId = 64;

class FoundObjectsScreen : public ResultListScreen {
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
  void OpenNameDialog(const char* initialText);
  bool LocateSelected(double& latitude, double& longitude) override;
  const char* SelectedName() const override;
  int StoreSelectedAt(int slot, double latitude, double longitude) override;
  void AnswerWaypoint(int16_t parameter, int waypoint) override;
  // The object's details, showing the category on the map until the screen
  // closes.
  void ActOnOtherPurpose() override;
  void JumpToInitial(int direction) override;
  bool OwnKey(const gui::GuiMessage& message) override;
  int ShownRows() const override { return found_; }
  gui::GuiWidget* ResultList() const override;

  uint8_t category_, subcategory_;
  uint8_t listAtOnce_;
  PoiNameList* list_ = nullptr;
  gui::GuiPrompt* nothing_ = nullptr;
  int16_t found_ = 0;
  uint16_t selectedId_ = 0;
  double latitude_ = 0, longitude_ = 0;
  uint8_t categoryShown_ = 0;
  BearingDistanceBox panel_;
};

}  // namespace ostrel
