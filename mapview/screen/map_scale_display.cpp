/*
 * Builds the scale text for the current zoom level and distance units, and draws it with the scale
 * bar and the maximum elevation into the scale panel's source surface. ResetScaleDisplay computes
 * the text and keeps it in a buffer, and DrawScaleDisplay paints from that buffer, so a change of
 * zoom or units needs the reset first. The drawing functions put back the current surface and
 * drawing colours they change. The profile's elevation range is stored here as well, and its
 * maximum is redrawn when it differs from the one last shown. ZoomToLevel walks to a zoom level
 * and rebuilds the text without drawing.
 */
#include "mapview/screen/map_scale_display.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "frame/base/unit_lengths.h"
#include "frame/language/ui_messages.h"
#include "frame/settings/settings_store.h"
#include "frame/texts/text_ids.h"
#include "mapview/canvas/drawing_layers.h"
#include "mapview/canvas/drawing_state.h"
#include "mapview/canvas/map_canvas.h"
#include "mapview/canvas/map_lines.h"
#include "mapview/canvas/map_text.h"
#include "mapview/screen/map_overlays.h"
#include "mapview/screen/map_scrolling.h"
#include "mapview/screen/map_zoom_step.h"
#include "mapview/window/map_window.h"
#include "mapview/view/map_coordinates.h"
#include "mapview/view/map_zoom.h"
#include "navigation/format/unit_format_distance.h"

namespace ostrel {
namespace {

constexpr uint8_t kScaleColour = 3;
constexpr float kBarFactor = 0.67f;
// A panel whose right edge lies below this has no room for the elevation text, which starts 61
// pixels from the panel's left.
constexpr int32_t kWidePanelRight = 60;
constexpr int32_t kMaxElevationOffset = 61;

int16_t profileRangeMinimum = 0, profileRangeMaximum = 0;
// The maximum the "Max:" text was last drawn with.
int16_t maximumShown = 0;

// The unit names are two characters long, "m " being padded, so a text is at most four characters
// of number plus two of unit.
struct ScaleUnits {
  const char* large;
  float perMetre;  // large units per metre
  const char* small;
  float smallPerLarge;
  float switchBelow;  // metres
};

// By the DistanceUnits setting: 0 nautical miles and yards, 1 miles and
// feet, 2 kilometres and metres, 3 miles and yards, 4 miles and US survey
// feet (shown as feet).
constexpr ScaleUnits kScaleUnits[] = {
    {"nm", kScaleBarNauticalMilesPerMetre, "Yd", float(kMetresPerNauticalMile / kMetresPerYard), 290.0f},
    {"mi", kScaleBarStatuteMilesPerMetre, "ft", float(kFeetPerStatuteMile), 290.0f},
    {"km", 0.001f, "m ", 1000.0f, 950.0f},
    {"mi", kScaleBarStatuteMilesPerMetre, "Yd", float(kFeetPerStatuteMile / 3), 290.0f},
    {"mi", kScaleBarStatuteMilesPerMetre, "ft", float(kFeetPerStatuteMile), 290.0f},
};
constexpr int kMetricUnits = 2;

// The units of the setting; a value no table row has (a damaged or PC-made
// setting) shows metric.
const ScaleUnits& CurrentScaleUnits() {
  // The setting is an index into the table, so it is checked at both ends before use.
  const int32_t units = ReadSetting(setting::DistanceUnits);
  return kScaleUnits[units >= 0 && units < int32_t(std::size(kScaleUnits)) ? units : kMetricUnits];
}

// ResetScaleDisplay fills this; until its first call the text is empty.
char gScaleText[kScaleTextSize];

// One rounding row: values from `least` on are rounded to multiples of
// `step` after adding `bias`.
struct RoundingRow {
  float least, bias, factor, step;
};
// Rows run from the largest bound down, and the first that fits is taken, so their order matters.
// In each row the bias is half the step and the factor is one divided by the step.
constexpr RoundingRow kRounding[] = {
    {500.0f, 50.0f, 0.01f, 100.0f}, {200.0f, 25.0f, 0.02f, 50.0f},  {100.0f, 10.0f, 0.05f, 20.0f},
    {50.0f, 5.0f, 0.1f, 10.0f},     {20.0f, 2.5f, 0.2f, 5.0f},      {10.0f, 1.0f, 0.5f, 2.0f},
    {5.0f, 0.5f, 1.0f, 1.0f},       {2.0f, 0.25f, 2.0f, 0.5f},      {1.0f, 0.1f, 5.0f, 0.2f},
    {0.5f, 0.05f, 10.0f, 0.1f},     {0.2f, 0.025f, 20.0f, 0.05f},   {0.1f, 0.01f, 50.0f, 0.02f},
    {0.05f, 0.005f, 100.0f, 0.01f}, {0.02f, 0.0025f, 200.0f, 0.005f},
};
constexpr RoundingRow kRoundingSmallest{0.0f, 0.001f, 500.0f, 0.002f};

void SetScaleTextStyle(const MapFont* font) {
  TextStyle style;
  style.font = font;
  style.color = kScaleColour;
  style.transparent = 0;  // the halo is on
  SetTextStyle(style);
}

}  // namespace

// Adding half a step and truncating rounds to the nearest multiple. For 268 the row from 200
// applies: (268 + 25) * 0.02 = 5.86, cut to 5, gives 250; 280 gives 6.1, cut to 6, and so 300. A
// value that is not a number matches no row and comes out as not a number.
float RoundScaleValue(float value) {
  const RoundingRow* row = &kRoundingSmallest;
  for (const RoundingRow& r : kRounding) {
    if (value >= r.least) {
      row = &r;
      break;
    }
  }
  return std::trunc((value + row->bias) * row->factor) * row->step;
}

void FormatRoundedScaleValue(float value, char* text) {
  const float r = RoundScaleValue(value);
  // Written as a negated test because a comparison with a value that is not a number is false, so
  // it lands here too. Rounding can also lead here: 9960 becomes 10000 and is shown as 9999.
  if (!(r <= 9999.0f)) {
    // Beyond four digits, and a value that is not a number at all.
    std::snprintf(text, 5, "%d", 9999);
    return;
  }
  // The decimals keep the number at four characters: 1.4 gives "1.40", 25 gives "25.0", and 250
  // gives " 250" with a leading blank. The limits lie just under 10 and 100, where rounding in the
  // print would add a digit.
  const int decimals = r < 9.995f ? 2 : r < 99.95f ? 1 : 0;
  if (r < 999.95f) {
    std::snprintf(text, kScaleTextSize, "%4.*f", decimals, double(r));
  } else {
    std::snprintf(text, kScaleTextSize, "%d", int(int16_t(r)));
  }
}

void FormatScaleValue(float value, char* text) {
  FormatRoundedScaleValue(value * CurrentScaleUnits().perMetre, text);
}

// In metres: a zoom scale of 1000 gives 670.
float ScaleBarLength(int16_t level) { return float(GetZoomScale(level) * double(kBarFactor)); }

void UpdateScaleText(char* text) { FormatScaleDistance(ScaleBarLength(GetZoomLevel()), text); }

// Takes metres. In metric units 670 lies below 950 and is shown in small units, rounded to 700: "
// 700m ". 1340 is shown in large units, 1.34 rounded to 1.4: "1.40km". The text buffer must hold
// kScaleTextSize bytes, as all of them are cleared.
void FormatScaleDistance(float s, char* text) {
  const ScaleUnits& units = CurrentScaleUnits();
  const bool small = s < units.switchBelow;
  char number[kScaleTextSize] = {};
  // FormatScaleValue multiplies by large units per metre, so multiplying by smallPerLarge here
  // yields small units: 670 * 1000 * 0.001 = 670 metres.
  FormatScaleValue(small ? s * units.smallPerLarge : s, number);
  std::memset(text, 0, kScaleTextSize);
  std::snprintf(text, kScaleTextSize, "%.4s%s", number, small ? units.small : units.large);
}

void ResetScaleDisplay() {
  std::memset(gScaleText, 0, sizeof gScaleText);
  UpdateScaleText(gScaleText);
}

const char* GetScaleText() { return gScaleText; }

void DrawScaleDisplay() {
  // Configured before the layer is looked up, so the position and width used below are those of
  // the present settings.
  ConfigureInfoPanelLayer(ReadSetting(setting::MapDataStripShown) == 1, ReadSetting(setting::MapPageExtra),
                          IsTopoLayerShown() != 0);
  DrawingLayer panel;
  if (!GetDrawingLayer(panel, GetMapScreenLayers().scalePanel)) return;
  DrawScaleBar(panel.sourceSurface, panel.sourceX, panel.sourceY);
  if (panel.right >= kWidePanelRight) DrawMaxElevationText(panel.sourceSurface, panel.sourceX, panel.sourceY);
}

void DrawScaleBar(uint8_t surface, int32_t x, int32_t y) {
  const uint8_t savedSurface = SetCurrentSurface(surface);
  TextStyle savedText;
  GetTextStyle(savedText);
  const uint8_t foreground = GetForegroundColor();
  DrawingLayer panel;
  int32_t width = kScaleBarWidth + 1;
  // The background is cleared over the whole panel, not just under the bar, which also removes an
  // old elevation text. Without a layer the bar's own width is used.
  if (GetDrawingLayer(panel, GetMapScreenLayers().scalePanel)) width = panel.right - panel.left;
  // FillSurfaceRect fills right - left by bottom - top pixels.
  FillSurfaceRect({x, x + width + 1, y, y + kScaleBarHeight + 1});
  SetScaleTextStyle(DefaultMapTextFont());
  const int n = int(std::strlen(gScaleText));
  const int32_t w = MeasureTextWidth(gScaleText, n);
  // Centres the text between the two end marks. What remains to its left, start - x - 1, is passed
  // on as the gap the bar's line may fill.
  const int32_t start = x + (kScaleBarWidth - 1 - w) / 2 + 1;
  if (SetTextPosition({start, y})) DrawMapText(gScaleText, n);
  DrawScaleBarLines(start - x - 1, x, y);
  // A saved style without a font is not put back.
  if (savedText.font != nullptr) SetTextStyle(savedText);
  SetForegroundColor(foreground);
  SetCurrentSurface(savedSurface);
}

// Draws an upright mark at either end and a thicker line from each mark inwards towards the text.
// The caller has already drawn the text, so the lines must stop short of it.
void DrawScaleBarLines(int32_t gap, int32_t x, int32_t y) {
  LineStyle saved;
  GetLineStyle(saved);
  const uint8_t foreground = GetForegroundColor();
  SetForegroundColor(kScaleColour);
  LineStyle thin;
  SetLineStyle(thin);
  DrawMapLine({x, y}, {x, y + kScaleBarHeight});
  DrawMapLine({x + kScaleBarWidth, y}, {x + kScaleBarWidth, y + kScaleBarHeight});
  LineStyle wide;
  wide.width = 2;
  SetLineStyle(wide);
  // Stays a pixel further from the text, but keeps a stub of at least 2 when the text is wide: a
  // gap of 9 gives 8, a gap of 1 gives 2.
  const int32_t g = std::max(gap - 1, 2);
  const int32_t middle = y + kScaleBarHeight / 2;
  DrawMapLine({x, middle}, {x + g, middle});
  DrawMapLine({x + kScaleBarWidth, middle}, {x + kScaleBarWidth - g, middle});
  SetForegroundColor(foreground);
  SetLineStyle(saved);
}

void DrawMaxElevationText(uint8_t surface, int32_t x, int32_t y) {
  const uint8_t savedSurface = SetCurrentSurface(surface);
  TextStyle savedText;
  GetTextStyle(savedText);
  const uint8_t foreground = GetForegroundColor();
  SetScaleTextStyle(SecondMapTextFont());
  int16_t first = 0, maximum = 0;
  GetProfileElevationRange(first, maximum);
  // Remembered so that RefreshMaxElevationText can tell whether the drawn text is out of date.
  maximumShown = maximum;
  char elevation[32] = {};
  FormatProfileElevation(float(maximum), elevation);
  char text[64];
  std::snprintf(text, sizeof text, "%s%s", GetUiMessage(text::kMax), elevation);
  if (SetTextPosition({x + kMaxElevationOffset, y})) DrawMapText(text, int(std::strlen(text)));
  if (savedText.font != nullptr) SetTextStyle(savedText);
  SetForegroundColor(foreground);
  SetCurrentSurface(savedSurface);
}

// Stores the range without drawing; RefreshMaxElevationText brings a new maximum to the panel.
void SetProfileElevationRange(int16_t minimum, int16_t maximum) {
  profileRangeMinimum = minimum;
  profileRangeMaximum = maximum;
}

void GetProfileElevationRange(int16_t& minimum, int16_t& maximum) {
  minimum = profileRangeMinimum;
  maximum = profileRangeMaximum;
}

// Redraws the panel when the maximum has changed and the panel is enabled and wide enough for the
// text. On false, panelArea is left untouched; on true, it holds the panel's window rectangle with
// inclusive bounds. A change of the minimum alone causes no redraw.
bool RefreshMaxElevationText(SurfaceRect& panelArea) {
  const int id = GetMapScreenLayers().scalePanel;
  DrawingLayer panel;
  if (profileRangeMaximum == maximumShown || !GetDrawingLayer(panel, id) || panel.enabled == 0 ||
      panel.right < kWidePanelRight)
    return false;
  DrawScaleDisplay();
  FlushDrawingLayer(id);
  panelArea = SurfaceRect{panel.left, panel.right, panel.top, panel.bottom};
  return true;
}

// The layer's bounds are window positions, so its size is carried over to the place in the source
// surface where the panel is drawn.
void ClearScaleArea() {
  DrawingLayer panel;
  if (!GetDrawingLayer(panel, GetMapScreenLayers().scalePanel)) return;
  const uint8_t saved = SetCurrentSurface(panel.sourceSurface);
  // FillSurfaceRect fills right - left by bottom - top pixels.
  FillSurfaceRect({panel.sourceX, panel.sourceX + (panel.right - panel.left) + 1, panel.sourceY,
                   panel.sourceY + (panel.bottom - panel.top) + 1});
  SetCurrentSurface(saved);
}

// The walk can end short of the target: from level 5 with target 0 it goes no lower than 1. The
// setting therefore gets the level reached, written once after the walk. The map is not rendered
// here.
void ZoomToLevel(int16_t target) {
  // Done before the level is read, so the walk starts from the level of the view.
  SyncZoomLevelToView();
  int16_t level = GetZoomLevel();
  const int16_t highest = GetMaxZoomLevel();
  if (target != level) {
    const uint32_t direction = target < level ? 0x20 : 0x40;
    // Never below level 1 (index 0 is not a zoom level) nor beyond the
    // last; a step that changes nothing ends the walk.
    while (level != target && (direction == 0x20 ? level > 1 : level < highest)) {
      StepZoom(direction);
      const int16_t now = GetZoomLevel();
      if (now == level) break;
      level = now;
    }
    WriteSetting(setting::MapZoomLevel, level);
  }
  // Runs even when the level was already right, so the text also follows a change of units;
  // drawing it is left to the caller.
  ResetScaleDisplay();
  ClearMapSelection();
}

}  // namespace ostrel
