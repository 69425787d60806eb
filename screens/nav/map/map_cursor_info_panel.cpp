/*
 * Shows the map cursor's text and its bearing and distance from the map centre in two prompts.
 * Each Draw formats both lines into text_ and passes them on to the prompts, so the panel follows
 * the cursor without being told of its moves. What the constructor puts in is only a start value.
 */
#include "screens/nav/map/map_cursor_info_panel.h"

#include <cstdio>
#include <cstring>

#include "frame/settings/settings_store.h"
#include "geodesy/earth/magnetic_variation.h"
#include "mapview/view/map_view_record.h"
#include "navigation/format/unit_format_bearing.h"
#include "navigation/format/unit_format_distance.h"
#include "navigation/stores/nav_math.h"
#include "platform/gui/core/gui_draw_scope.h"
#include "ui/widgets/fitted_line.h"
#include "ui/base/standard_fonts.h"
#include "frame/language/text_cut.h"

namespace ostrel {
namespace {

constexpr uint16_t kLineStyle = gui::kStyleOwnText | gui::kStyleTransparent | gui::kJustifyLeft;
constexpr size_t kFirstCharacters = 20;
const char* const kWidthTemplate = "023M  1234M";

// The cursor text may fill its 84 bytes without a terminator.
void CopyCursorText(char* destination, size_t capacity, size_t maxChars) {
  // One byte longer than the source and zeroed, so a terminator follows even when all 84 bytes are
  // in use.
  char terminated[kMapCursorTextBytes + 1] = {};
  std::memcpy(terminated, GetMapCursorInfo().shown, kMapCursorTextBytes);
  CopyCut(destination, capacity, terminated, maxChars);
}

}  // namespace

void FormatCursorPanelBearingDistance(char* text, size_t capacity) {
  double latitude = 0, longitude = 0;
  GetMapCenter(latitude, longitude);
  const MapViewRecord& cursor = GetMapViewRecord(kCursorViewRecord);
  const MapViewRecord& position = GetMapViewRecord(kPositionViewRecord);
  float back = 0, metres = 0, initial = 0;
  // Runs from the map centre to the cursor; of the two bearings only the initial one is used.
  GreatCircle(latitude, longitude, cursor.Fix.latitude, cursor.Fix.longitude, back, metres, initial);
  // The variation is taken at the position view, not at the map centre where the bearing starts.
  const float variation = MagneticVariation(float(position.Fix.latitude), float(position.Fix.longitude));
  char bearing[32] = {}, distance[32] = {};
  FormatBearing(bearing, variation, initial, ReadSetting(setting::NorthReference));
  FormatDistanceValue(metres, ReadSetting(setting::DistanceUnits), distance);
  // A bearing "023M" and a distance "1234M" give "023M   1234M", cut to the capacity if need be.
  std::snprintf(text, capacity, "%s   %s", bearing, distance);
}

MapCursorInfoPanel::MapCursorInfoPanel(const gui::GuiRect& rect, int /*unused*/)
    : GuiWindow(rect, 0, gui::kFrameThin) {
  SetType(kTypeCode);
  // The panel only displays, so it must not take the focus.
  ClearStatus(gui::kStatusAcceptsFocus);
  // Cut to 20 characters here, while UpdateTexts lets the full text through and fits it by font.
  CopyCursorText(text_[0], sizeof text_[0], kFirstCharacters);
  std::snprintf(text_[1], sizeof text_[1], "%s", kWidthTemplate);
  const gui::GuiRect c = ClientRect();
  line1_ = new gui::GuiPrompt(gui::GuiRect(c.left + 6, c.top + 4, c.left + 232, c.top + 26), text_[0], 0, kLineStyle,
                              DefaultTextFont());
  line2_ = new gui::GuiPrompt(gui::GuiRect(c.left + 6, c.top + 30, c.left + 232, c.top + 50), text_[1], 0, kLineStyle,
                              DefaultTextFont());
  Add(line1_, false);
  Add(line2_, false);
}

void MapCursorInfoPanel::UpdateTexts() {
  FormatCursorPanelBearingDistance(text_[1], sizeof text_[1]);
  CopyCursorText(text_[0], sizeof text_[0], kMapCursorTextBytes);
  // A long name ("Kunstmuseum Liechtenstein") shows in the narrower font,
  // or ends in "..." within the strip, never cut at its edge.
  SetFittedLine(line1_, text_[0], DefaultTextFont());
  line2_->SetText(text_[1]);
}

void MapCursorInfoPanel::Draw() {
  // Leaves before UpdateTexts, so the lines keep their old texts while the strip is hidden.
  if (ReadSetting(setting::MapDataStripShown) == 0) return;
  gui::GuiDrawScope scope(this);
  if (!scope) return;
  // Has to come before the base class draws, or the prompts would show the texts of the previous
  // drawing.
  UpdateTexts();
  GuiWindow::Draw();
}

}  // namespace ostrel
