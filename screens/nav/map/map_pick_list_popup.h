// MapPickListPopup: "Select Item", the list of what lies under the map
// cursor: the waypoints hit (row id 2 + hit index), last hit on top, then
// the named map objects (row id 20 + slot index) from the last slot to the
// first. ENTER opens the object details of the highlighted row; an object
// whose name table or map group the loaded map set does not have (a slot
// left from another map set) opens nothing and the list stays open. Opened
// by the map page and the map position screen, which add it to the desktop.
#pragma once
#include <cstdint>

#include "platform/gui/windows/gui_vertical_list.h"
#include "ui/screen/titled_list_screen.h"

namespace ostrel {

struct MapObjectSlot;

class MapPickListPopup : public TitledListScreen {
 public:
  static constexpr uint16_t kListId = 1;
  static constexpr uint16_t kFirstWaypointRow = 2;
  static constexpr uint16_t kFirstObjectRow = 20;

  MapPickListPopup();

  int Message(const gui::GuiMessage& message) override;

  gui::GuiVerticalList* List() const { return list_; }
  uint16_t Highlighted() const { return highlighted_; }
  // Whether an object slot's name table and map group exist in the loaded
  // map set and its layer in the layer table.
  static bool IsSlotInMapSet(const MapObjectSlot& slot);

 private:
  // 1 when the row was served (the list closes), 0 when it stays open.
  int Open(uint16_t row);

  gui::GuiVerticalList* list_ = nullptr;
  uint16_t highlighted_ = 0;
};

}  // namespace ostrel
