// The strip with the bearing and distance from the present position (or
// the map cursor) to a point, or with a route length: a framed kit window
// of four prompts in a 2 x 2 grid, "Bearing" and "Distance" over their
// values, or a title across the top half. The window belongs to its
// parent; the box only keeps pointers to its prompts.
#pragma once
#include <cstdint>

#include "navigation/format/unit_format_tables.h"
#include "platform/gui/base/gui_types.h"

namespace ostrel {

namespace gui {
class GuiPrompt;
class GuiWidget;
class GuiWindow;
}  // namespace gui

struct SearchResultEntry;

class BearingDistanceBox {
 public:
  // Builds the window and its prompts, clears the values and adds the
  // window to the parent (without drawing).
  void Init(const gui::GuiRect& rect, uint16_t style, gui::GuiWidget* parent, const char* title);
  // Bearing and distance to the point (WGS 84 radians) from the map cursor
  // (fromCursor in cursor mode) or the current fix; without an origin the
  // values are cleared.
  void Update(bool fromCursor, double latitude, double longitude, bool redraw);
  // The same to a search row's position; cleared without a row.
  void UpdateForRecord(bool fromCursor, const SearchResultEntry* row, bool redraw);
  // Bearing " - - - ", distance "-.- -".
  void Clear();
  // A length (metres) as the distance, "Dist" as the bearing.
  void ShowDistance(float metres);

  const char* BearingText() const { return bearing_; }
  const char* DistanceText() const { return distance_; }
  gui::GuiWindow* Window() const { return window_; }

 private:
  void Show(bool redraw);

  gui::GuiWindow* window_ = nullptr;
  gui::GuiPrompt* bearingPrompt_ = nullptr;
  gui::GuiPrompt* distancePrompt_ = nullptr;
  char bearing_[kFieldTextSize] = {};
  char distance_[kFieldTextSize] = {};
};

}  // namespace ostrel
