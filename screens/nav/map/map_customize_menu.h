// MapCustomizeMenu: the map page's "Customize" popup, the choice of what
// the data strip shows (MapPageExtra): "Two Data Fields" (or "Customize
// Fields" while it already shows them, which starts their customize mode),
// "Street info", and, with an elevation layer, "Horiz. Profile" and
// "Terrain Project.". A profile choice turns the map Track Up. Closed by
// ENTER, ESC or the loss of the focus; the page rebuilds its strip when it
// gains the focus again.
#pragma once
#include <cstdint>

#include "platform/gui/windows/gui_vertical_list.h"
#include "ui/screen/titled_list_screen.h"

namespace ostrel {

class MapCustomizeMenu : public TitledListScreen {
 public:
  static constexpr uint16_t kListId = 1;
  // Row ids.
  static constexpr uint16_t kRowFields = 2;
  static constexpr uint16_t kRowStreet = 3;
  static constexpr uint16_t kRowProfile = 4;
  static constexpr uint16_t kRowTerrain = 5;

  MapCustomizeMenu();

  int Message(const gui::GuiMessage& message) override;

  gui::GuiVerticalList* List() const { return list_; }
  uint16_t Highlighted() const { return highlighted_; }
  // Whether the profile rows are offered: an elevation layer, or a region
  // code of the "NA" region.
  static bool OffersProfiles();

 private:
  void Choose();

  gui::GuiVerticalList* list_ = nullptr;
  int32_t extra_ = 0;
  uint16_t highlighted_ = 0;
};

}  // namespace ostrel
