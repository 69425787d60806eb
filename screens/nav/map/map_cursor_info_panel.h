// MapCursorInfoPanel: the map strip's panel while the map cursor is in use:
// line 1 the map cursor's text (what lies under the cursor, or "Cursor"),
// line 2 the bearing and distance from the map centre to the cursor. The
// map page and the map position screen create it over their strip. Draws
// nothing while the map has no data strip (MapDataStripShown 0). GUI
// thread.
#pragma once
#include <cstddef>

#include "mapview/screen/map_cursor_info.h"
#include "platform/gui/controls/gui_prompt.h"
#include "platform/gui/core/gui_window.h"

namespace ostrel {

// The bearing and distance line of the panel: "bearing   distance" from the
// map centre to the cursor view, the bearing with the magnetic variation
// at the position view and the user's north reference, the distance in
// the user's units.
void FormatCursorPanelBearingDistance(char* text, size_t capacity);

class MapCursorInfoPanel : public gui::GuiWindow {
 public:
  static constexpr uint16_t kTypeCode = 25;
  static constexpr size_t kLineBytes = 96;

  // The second argument is not used (callers pass 1 or 2).
  MapCursorInfoPanel(const gui::GuiRect& rect, int unused);

  void Draw() override;
  // Both lines anew from the cursor text and the cursor's place.
  void UpdateTexts();

  gui::GuiPrompt* Line(int i) const { return i == 0 ? line1_ : i == 1 ? line2_ : nullptr; }

 private:
  char text_[2][kLineBytes] = {};
  gui::GuiPrompt* line1_ = nullptr;
  gui::GuiPrompt* line2_ = nullptr;
};

}  // namespace ostrel
