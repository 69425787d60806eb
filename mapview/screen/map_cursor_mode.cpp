/*
 * Puts the map screen into cursor mode and draws the strip that tells where the cursor lies from
 * the map reference position. The mode rests on two view records: the one put into the following
 * state becomes current, and the state of the cursor's record also resumes or suspends the cursor.
 * Entering the mode stores the magnetic variation once, and the strip's bearing reuses that value.
 * Drawing functions here save the surface, styles and colours they change and put them back for
 * the next user.
 */
#include "mapview/screen/map_cursor_mode.h"

#include <cstring>

#include "frame/settings/settings_store.h"
#include "geodesy/earth/magnetic_variation.h"
#include "mapview/canvas/drawing_layers.h"
#include "mapview/canvas/drawing_state.h"
#include "mapview/canvas/map_canvas.h"
#include "mapview/canvas/map_lines.h"
#include "mapview/canvas/map_text.h"
#include "mapview/screen/map_cursor.h"
#include "mapview/screen/map_cursor_info.h"
#include "mapview/screen/map_overlays.h"
#include "mapview/screen/map_scrolling.h"
#include "mapview/view/map_view_record.h"
#include "mapview/window/map_window.h"
#include "mapview/screen/map_scale_display.h"
#include "navigation/format/unit_format_bearing.h"
#include "navigation/format/unit_format_distance.h"
#include "navigation/format/unit_format_tables.h"
#include "navigation/stores/nav_math.h"

namespace ostrel {
namespace {

// The strip's buffers go to the unit formatters as bare pointers without a size, so each must have
// room for a whole field text.
static_assert(kCursorTextSize >= size_t(kFieldTextSize));

constexpr int32_t kLimitMargin = 6;
// Right and bottom are the last pixels inside the strip, so a width or height needs one more: 0 to
// 239 is 240 columns.
constexpr int32_t kStripRight = 239;
constexpr int32_t kStripBottom = 319;
constexpr SurfacePoint kStripScaleBar{4, 300};
constexpr SurfacePoint kStripBearing{99, 298};
constexpr SurfacePoint kStripDistance{157, 298};
constexpr int kBearingCharacters = 4;
constexpr uint8_t kStripBoxColor = 2;
constexpr uint8_t kStripTextColor = 3;

float cursorVariation = 0;

// Text in the default map font, without a halo, at a point of the current
// surface.
void DrawStripText(const char* text, int n, SurfacePoint at) {
  // The style set here stays in force after the call; DrawCursorInfoStrip saves the earlier one
  // and restores it.
  TextStyle style;
  style.font = DefaultMapTextFont();
  style.color = kStripTextColor;
  style.transparent = 1;
  SetTextStyle(style);
  if (SetTextPosition(at)) DrawMapText(text, n);
}

}  // namespace

// Letting the position record follow only makes it current: the cursor is not suspended by that. A
// change of mode therefore has to set both records, as EnterMapCursorMode does.
int SetViewRecordState(int n, uint32_t state) {
  if (n != kCursorViewRecord && n != kPositionViewRecord) return 0;
  GetMapViewRecord(n).FollowState = state;
  if (state == kViewFollows) SetCurrentMapViewRecord(n);
  if (n == kCursorViewRecord) {
    if (state == kViewFollows) {
      ClearMapSelection();
      ResumeMapCursor();
    } else {
      SuspendMapCursor();
    }
  }
  return 1;
}

// The position is held before the cursor follows, so the two do not follow at once. The variation
// is taken after UpdateCursorView because it depends on the fix in the cursor's view record, and
// it is not recomputed as the cursor moves on.
void EnterMapCursorMode() {
  SetViewRecordState(kPositionViewRecord, kViewHeld);
  SetViewRecordState(kCursorViewRecord, kViewFollows);
  SetCursorLimitsToMapWindow();
  UpdateCursorView();
  ResetMapCursorInfo();
  const MapViewRecord& cursor = GetMapViewRecord(kCursorViewRecord);
  cursorVariation = MagneticVariation(float(cursor.Fix.latitude), float(cursor.Fix.longitude));
}

// The call that enters the mode returns without drawing the strip; a later call in cursor mode
// draws it.
void UpdateMapCursorInfo() {
  if (!IsMapCursorMode()) {
    EnterMapCursorMode();
    return;
  }
  UpdateCursorView();
  DrawCursorInfoStrip();
}

void SyncCursorToPosition() {
  if (IsMapCursorMode()) return;
  if (!IsMapCursorSuspended()) {
    EnterMapCursorMode();
    return;
  }
  const MapViewRecord& position = GetMapViewRecord(kPositionViewRecord);
  MapViewRecord& cursor = GetMapViewRecord(kCursorViewRecord);
  CopyViewPosition(cursor, position);
  // The view record holds a point of the map bitmap, while the cursor is placed in screen
  // coordinates, hence the conversion.
  const SurfacePoint s = BitmapToScreen(position.X, position.Y);
  SetMapCursorPosition(s.x, s.y);
}

void SetCursorLimitsToMapWindow() {
  const MapScreenLayers& layers = GetMapScreenLayers();
  DrawingLayer map;
  if (!GetDrawingLayer(map, layers.mapImage)) return;
  int32_t bottom = map.bottom - kLimitMargin;
  DrawingLayer panel;
  // With a panel top of 280, for example, the lower limit becomes 274. If the panel layer cannot
  // be fetched, the limit taken from the map image stays.
  if (IsDataStripShown() && GetDrawingLayer(panel, layers.scalePanel)) bottom = panel.top - kLimitMargin;
  SetMapCursorLimits({map.left + kLimitMargin, map.right - kLimitMargin, map.top + kLimitMargin, bottom});
}

float CursorModeVariation() { return cursorVariation; }

void FormatCursorBearingDistance(char* bearing, char* distance) {
  double latitude = 0, longitude = 0;
  GetMapCenter(latitude, longitude);
  const MapViewRecord& cursor = GetMapViewRecord(kCursorViewRecord);
  float back = 0, metres = 0, initial = 0;
  GreatCircle(latitude, longitude, cursor.Fix.latitude, cursor.Fix.longitude, back, metres, initial);
  // Clearing the whole buffer matters for the bearing, which the strip draws with a fixed count of
  // 4 even when its text is shorter.
  std::memset(bearing, 0, kCursorTextSize);
  std::memset(distance, 0, kCursorTextSize);
  FormatBearing(bearing, cursorVariation, initial, ReadSetting(setting::NorthReference));
  FormatDistanceValue(metres, ReadSetting(setting::DistanceUnits), distance);
}

void DrawCursorInfoStrip() {
  if (IsDataStripShown()) return;
  char bearing[kCursorTextSize], distance[kCursorTextSize];
  FormatCursorBearingDistance(bearing, distance);
  const uint8_t surface = SetCurrentSurface(kSurfaceScreen);
  TextStyle savedText;
  GetTextStyle(savedText);
  const uint8_t foreground = GetForegroundColor();
  // FillSurfaceRect fills right - left by bottom - top pixels.
  FillSurfaceRect({0, kStripRight + 1, kCursorInfoStripTop, kStripBottom + 1});
  DrawScaleBar(kSurfaceScreen, kStripScaleBar.x, kStripScaleBar.y);
  DrawStripBox(0, kStripRight, kCursorInfoStripTop, kStripBottom);
  DrawStripText(bearing, kBearingCharacters, kStripBearing);
  DrawStripText(distance, int(std::strlen(distance)), kStripDistance);
  // A saved style without a font is not put back, so in that case the strip's own style stays.
  if (savedText.font != nullptr) SetTextStyle(savedText);
  SetForegroundColor(foreground);
  SetCurrentSurface(surface);
  AddLayerDirtyRect(CompositionBaseLayer(), 0, int16_t(kCursorInfoStripTop), int16_t(kStripRight),
                    int16_t(kStripBottom));
}

void DrawStripBox(int32_t left, int32_t right, int32_t top, int32_t bottom) {
  LineStyle saved;
  GetLineStyle(saved);
  const uint8_t foreground = GetForegroundColor();
  // A default style is needed because a wider line may still be set, such as the width of 3 that
  // InitMapSpriteSurface leaves behind.
  SetLineStyle(LineStyle{});
  SetForegroundColor(kStripBoxColor);
  DrawMapLine({left, top}, {right, top});
  DrawMapLine({right, top}, {right, bottom});
  DrawMapLine({right, bottom}, {left, bottom});
  DrawMapLine({left, bottom}, {left, top});
  SetForegroundColor(foreground);
  SetLineStyle(saved);
}

}  // namespace ostrel
