// The "Select Region" popup: before a street address search in a map set
// of several detail maps, the user picks the map group (region) to search.
// ENTER opens the street address screen for the group's address search
// group; a waypoint answered by it (16415) goes on to the window beneath,
// and this popup closes.
#pragma once
#include <cstdint>

#include "screens/common/screen_messages.h"
#include "ui/screen/titled_list_screen.h"

namespace ostrel {

namespace gui {
class GuiVerticalList;
}

class MapSet;


class SelectRegionScreen : public TitledListScreen {
 public:
  // Over the current map set's groups.
  SelectRegionScreen(const char* caption, uint8_t purpose);
  SelectRegionScreen(const char* caption, uint8_t purpose, MapSet* set);

  int Message(const gui::GuiMessage& message) override;

  uint8_t SelectedGroup() const { return selectedGroup_; }
  gui::GuiVerticalList* List() const { return list_; }

 private:
  // Opens the street address screen for the selected group when its
  // address-region description allows a search.
  void OpenStreetSearch();

  MapSet* set_;
  uint8_t selectedGroup_ = 0;
  uint8_t purpose_;
  gui::GuiVerticalList* list_ = nullptr;
};

}  // namespace ostrel
