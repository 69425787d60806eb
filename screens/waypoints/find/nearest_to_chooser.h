// The "Nearest To" popup of the map search: what the search is to be near
// to. Rows (id = kind + 2): "Position", "Cities", "Cursor" (in cursor
// mode), "Address" (a second map group with an address region), "Other",
// then below a separator the recent references in use (kinds 5, 6, 7).
// ENTER closes the popup and hands 16439 with the chosen kind to the
// window beneath (the map search screen); ESC closes it and hands the ESC
// key on.
#pragma once
#include <cstdint>

#include "ui/screen/titled_list_screen.h"

namespace ostrel {

namespace gui {
class GuiVerticalList;
}

class MapSet;

enum NearestToKind : int16_t {
  kNearestPosition = 0,
  kNearestCity = 1,
  kNearestCursor = 2,
  kNearestAddress = 3,
  kNearestOther = 4,
  kNearestRecentFirst = 5,
};

class NearestToChooser : public TitledListScreen {
 public:
  NearestToChooser(const gui::GuiRect& rect, const MapSet* set);
  int Message(const gui::GuiMessage& message) override;

  int16_t ChosenKind() const { return chosen_; }
  gui::GuiVerticalList* List() const { return list_; }

 private:
  void AddRow(const char* text, int16_t kind);

  gui::GuiVerticalList* list_ = nullptr;
  int16_t chosen_ = kNearestPosition;
};

}  // namespace ostrel
