// StreetInfoPanel: the map page's "Street info" strip, the two lines that
// the map cursor's identification found (MapCursorInfoLines) in the default
// text font. Draws nothing while the map page has no data strip
// (MapDataStripShown 0).
#pragma once
#include "mapview/screen/map_cursor_info.h"
#include "platform/gui/controls/gui_prompt.h"
#include "platform/gui/core/gui_window.h"

namespace ostrel {

class StreetInfoPanel : public gui::GuiWindow {
 public:
  static constexpr uint16_t kTypeCode = 25;

  explicit StreetInfoPanel(const gui::GuiRect& rect);

  void Draw() override;
  // Copies the found lines by their count: 0 both empty, 1 line 1 only, 2
  // both; any other count leaves the lines as they are.
  void UpdateLines();

  gui::GuiPrompt* Line(int i) const { return i == 0 ? line1_ : i == 1 ? line2_ : nullptr; }

 private:
  char text_[2][kMapCursorLineBytes + 1] = {};
  gui::GuiPrompt* line1_ = nullptr;
  gui::GuiPrompt* line2_ = nullptr;
};

}  // namespace ostrel
