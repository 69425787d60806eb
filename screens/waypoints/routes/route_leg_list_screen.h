// The route legs screen ("Enter to Select"), opened by the route list's
// "Select Leg": one row per point of the route in travel order, the end
// point of the active leg in the active font, and under the list the leg
// that ends at the selected point. ENTER on a point past the first asks
// "Select Leg$To:$NAME?" and on Yes makes that point's leg the active leg.
// MENU does nothing; ESC and the device keys leave; the Mark key opens the
// mark screen.
#pragma once
#include <cstdint>

#include "screens/waypoints/routes/route_leg_strip.h"
#include "ui/screen/titled_screen.h"

namespace ostrel {

namespace gui {
class GuiVerticalList;
}

class RouteLegListScreen : public TitledScreen {
 public:
  static constexpr uint16_t kListId = 1;
  static constexpr uint16_t kFirstRowId = 3;

  RouteLegListScreen(const char* title, int route);
  int Message(const gui::GuiMessage& message) override;

  void BuildList();
  void ShowLegNumber();
  void ShowLegData();

  int SelectedPoint() const { return selectedPoint_; }
  int Legs() const { return legs_; }
  gui::GuiVerticalList* List() const { return list_; }
  const RouteLegStrip& Strip() const { return strip_; }

 private:
  void ChooseLeg();

  int16_t route_;
  RoutePoints points_{};
  int16_t legs_ = -1;
  int16_t selectedRow_ = kFirstRowId;
  int16_t selectedPoint_ = 0;
  gui::GuiVerticalList* list_ = nullptr;
  RouteLegStrip strip_;
};

}  // namespace ostrel
