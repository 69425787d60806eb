// "Units" set one by one: a full-screen list of five unit kinds (Distance,
// Speed, Elevation, Bearing, Area). ENTER on a kind puts the list of its
// units in the kind list's place, the current unit selected (the first row
// when the stored value is no row's: a shown list always has a current row);
// ENTER on a unit writes it (Elevation writes
// AreaUnits, then ElevationUnits, with one value), and the kind list comes
// back with the next kind selected. Every ENTER asks the map to redraw its
// scale and its unit-dependent parts. ESC in a unit list goes back to the
// kinds without writing; ESC in the kind list closes the screen.
#pragma once
#include <cstdint>

#include "platform/gui/windows/gui_vertical_list.h"
#include "ui/screen/titled_list_screen.h"

namespace ostrel {

class AdvancedUnitsScreen : public TitledListScreen {
 public:
  static constexpr uint16_t kKindListId = 1;
  // Kind ids.
  static constexpr uint16_t kDistance = 9;
  static constexpr uint16_t kSpeed = 15;
  static constexpr uint16_t kElevation = 19;
  static constexpr uint16_t kBearing = 23;
  static constexpr uint16_t kArea = 32;

  AdvancedUnitsScreen();
  ~AdvancedUnitsScreen() override;
  int Message(const gui::GuiMessage& message) override;

  gui::GuiVerticalList* KindList() const { return kinds_; }
  // The unit list shown in the kind list's place; null while the kinds show.
  gui::GuiVerticalList* UnitList() const { return units_; }

 private:
  void Enter();
  void BackToKinds(bool nextKind);

  gui::GuiVerticalList* kinds_ = nullptr;
  gui::GuiVerticalList* units_ = nullptr;
  uint16_t kind_ = 0;  // the kind whose units are shown
};

}  // namespace ostrel
