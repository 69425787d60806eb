/*
 * Lets the user mark points on the live map and hands them on to the elevation profile or the
 * route store. Messages drive it: cursor moves update the hint state and refresh the map, mark
 * keys add a point at the map view's position, and ENTER or MENU opens a further screen. The
 * screen owns the hint state and passes it to its hint window, which turns it into two lines of
 * text. The path itself lives in shared buffers, opened on construction and closed on leaving, so
 * the check popup works on the same points and can empty them through the shared count.
 */
#include "screens/waypoints/path/path_draw_screen.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "frame/base/critical_section.h"
#include "frame/language/ui_messages.h"
#include "frame/settings/settings_store.h"
#include "frame/texts/text_ids.h"
#include "geodesy/datums/geodesy_constants.h"
#include "mapview/screen/hardware_keys.h"
#include "frame/window/main_window.h"
#include "geodesy/earth/magnetic_variation.h"
#include "mapview/canvas/canvas_types.h"
#include "mapview/canvas/map_canvas.h"
#include "mapview/screen/map_cursor.h"
#include "mapview/screen/map_cursor_info.h"
#include "mapview/screen/map_cursor_mode.h"
#include "mapview/screen/map_marker.h"
#include "mapview/screen/map_overlays.h"
#include "mapview/view/map_view_record.h"
#include "mapview/view/map_coordinates.h"
#include "frame/device/map_refresh_flags.h"
#include "mapview/view/map_set.h"
#include "mapview/screen/map_update.h"
#include "navigation/format/unit_format_bearing.h"
#include "navigation/format/unit_format_distance.h"
#include "navigation/format/unit_format_tables.h"
#include "navigation/stores/nav_math.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/core/gui_draw_scope.h"
#include "platform/gui/base/gui_message_queue.h"
#include "platform/gui/controls/gui_prompt.h"
#include "platform/gui/controls/gui_text_item.h"
#include "platform/gui/windows/gui_vertical_list.h"
#include "mapview/screen/map_highlight.h"
#include "screens/nav/state/map_page_flags.h"
#include "screens/nav/profile/elevation_profile_screen.h"
#include "screens/waypoints/details/map_position_screen.h"
#include "mapview/screen/overlay_point_list.h"
#include "mapview/screen/map_present.h"
#include "screens/waypoints/path/path_route.h"
#include "ui/widgets/fitted_line.h"
#include "ui/dialogs/message_box.h"
#include "ui/base/standard_fonts.h"

namespace ostrel {
namespace {

// PathCheckScreen keeps the chosen row id in a uint8_t, so the row ids must stay below 256.
constexpr uint16_t kClearId = 2;
constexpr uint16_t kSaveId = 3;
constexpr uint16_t kListId = 1;
constexpr int kMapKeyEsc = 1;
constexpr uint16_t kLineStyle = 0x6040;
constexpr uint16_t kListStyle = gui::kFrameThin;
constexpr uint16_t kRowStyle = gui::kStyleEnabled | gui::kJustifyLeft | gui::kFrameNone;

bool StripShown() { return ReadSetting(setting::MapDataStripShown) == 1; }

// Text that does not fit is cut and still ends in a zero; a null text becomes an empty one.
void Copy(char* out, size_t size, const char* text) { std::snprintf(out, size, "%s", text != nullptr ? text : ""); }

}  // namespace

// The view record holds degrees while the map centre comes in radians, so the cursor's position is
// converted before GreatCircle compares the two. The variation is taken at the cursor's end of the
// line, where the bearing starts. The back bearing is computed along with the rest but not shown.
void FormatCursorBearingDistance(char* out, size_t size) {
  const MapViewRecord& cursor = GetMapViewRecord(kCursorViewRecord);
  double centreLat = 0, centreLon = 0;
  GetMapCenter(centreLat, centreLon);
  const double lat = cursor.Latitude * kDegToRad, lon = cursor.Longitude * kDegToRad;
  float back = 0, distance = 0, bearing = 0;
  GreatCircle(lat, lon, centreLat, centreLon, back, distance, bearing);
  char bearingText[kFieldTextSize + 4] = {};
  char distanceText[kFieldTextSize + 4] = {};
  FormatBearing(bearingText, MagneticVariation(float(lat), float(lon)), bearing, ReadSetting(setting::NorthReference));
  FormatDistanceValue(distance, ReadSetting(setting::DistanceUnits), distanceText);
  std::snprintf(out, size, "%s   %s", bearingText, distanceText);
}

// ---- the hint window ---------------------------------------------------------

PathCursorWindow::PathCursorWindow(int16_t hint) : gui::GuiWindow(gui::GuiRect(0, 260, 239, 319)), hint_(hint) {
  SetColor(kColorNormalBack, gui::kColorWhite);
  const gui::GuiRect c = Rect();
  lines_[0] = new (std::nothrow) gui::GuiPrompt(gui::GuiRect(c.left + 6, c.top + 4, c.left + 232, c.top + 26), "", 0,
                                                kLineStyle, DefaultTextFont());
  lines_[1] = new (std::nothrow) gui::GuiPrompt(gui::GuiRect(c.left + 6, c.top + 30, c.left + 232, c.top + 50), "", 0,
                                                kLineStyle, DefaultTextFont());
  // A line whose allocation failed stays null here, and Draw skips it.
  for (gui::GuiPrompt* line : lines_) {
    if (line != nullptr) Add(line, false);
  }
}

// The two mark hints share their first line and differ in the second: kHintExit puts the ESC text
// there, while the other states show bearing and distance. An unlisted hint value falls back to
// the cursor's own text.
void PathCursorWindow::GetHintTexts(int16_t hint, char (&line1)[84], char (&line2)[48], bool& centred) {
  centred = hint == kHintMark || hint == kHintExit;
  switch (hint) {
    case kHintMark:
    case kHintExit: Copy(line1, sizeof line1, GetUiMessage(text::kGotoToMark)); break;
    case kHintEnterEnd: Copy(line1, sizeof line1, GetUiMessage(text::kEnterToEnd)); break;
    case kHintMenuEnd: Copy(line1, sizeof line1, GetUiMessage(text::kMenuToEnd)); break;
    default: Copy(line1, sizeof line1, GetMapCursorInfo().shown); break;
  }
  if (hint == kHintExit) Copy(line2, sizeof line2, GetUiMessage(text::kEscToExit));
  else FormatCursorBearingDistance(line2, sizeof line2);
}

// Builds both lines afresh from the current hint on each draw, so a changed hint needs no more
// than a redraw. The copies in texts_ are what Line() returns, so Line() tells what was last
// drawn, not what the hint would give now.
void PathCursorWindow::Draw() {
  char line1[84], line2[48];
  bool centred = false;
  GetHintTexts(hint_, line1, line2, centred);
  Copy(texts_[0], sizeof texts_[0], line1);
  Copy(texts_[1], sizeof texts_[1], line2);
  const uint16_t justify = centred ? gui::kJustifyCenter : gui::kJustifyLeft;
  for (int i = 0; i < 2; ++i) {
    if (lines_[i] == nullptr) continue;
    // Swaps the justification bits and leaves the rest of the line style alone.
    lines_[i]->SetStyle(uint16_t((kLineStyle & ~gui::kJustifyMask) | justify));
    // What lies under the cursor may be a long name: it shows within the
    // line (docs/gui_kit.md).
    SetFittedLine(lines_[i], texts_[i], DefaultTextFont());
  }
  gui::GuiWindow::Draw();
}

const char* PathCursorWindow::Line(int n) const { return n == 0 || n == 1 ? texts_[n] : ""; }

// ---- the path-drawing screen -------------------------------------------------

namespace {
// One copy serves the whole file: the constructor fills it and Leave reads it back. A second path
// screen built while the first is alive would overwrite it, so keep to one at a time.
MapViewRecord savedCursorView;
}  // namespace

PathDrawScreen::PathDrawScreen(uint8_t leaveByEsc)
    : BasicScreen(gui::GuiRect(0, 0, 239, 319), gui::kFrameNone), leaveByEsc_(leaveByEsc) {
  OpenPathBuffers();
  // Taken before the map is cleared and refreshed below, so that Leave can go back to the view the
  // user came from.
  savedCursorView = GetMapViewRecord(kCursorViewRecord);
  MapScreenActive() = 1;
  SuspendMapCursor();
  ClearMapForNewScreen();
  ClearMapRefresh(kMapRefreshPositionView);
  RequestMapRefresh(kMapRefreshNoCursorInfo);
  window_ = new (std::nothrow) PathCursorWindow(kHintMark);
  if (window_ != nullptr) Add(window_, false);
  hint_ = kHintMark;
}

// Covers a screen destroyed without a leaving key; after ESC or the page key the work is already
// done.
PathDrawScreen::~PathDrawScreen() {
  if (!left_) Leave();
}

// Runs once, whether a key or the destructor gets here first. It closes the buffers, removes the
// hint window, moves the map back and then marks the map screen inactive.
void PathDrawScreen::Leave() {
  if (left_) return;
  left_ = true;
  ClosePathBuffers();
  MarkScreenOpen() = 0;
  if (window_ != nullptr) {
    PathCursorWindow* window = window_;
    // Cleared before Destroy, so code that runs during the destruction finds no window; RefreshMap
    // also takes a null window as a reason not to resume the cursor.
    window_ = nullptr;
    window->Destroy();
  }
  // With a zero flag the map is centred on the current position and the cursor record gets its
  // saved fix back. Otherwise the map's own ESC handling decides where the view goes.
  if (leaveByEsc_ == 0) {
    const MapViewRecord& position = GetMapViewRecord(kPositionViewRecord);
    SetMapCenter(position.Latitude * kDegToRad, position.Longitude * kDegToRad);
    SelectMapViewRecord(savedCursorView.Fix, kCursorViewRecord);
  } else {
    TranslateMapKey(kMapKeyEsc, 1);
  }
  RequestMapRefresh(kMapRefreshViewRecord | kMapRefreshFull);
  MapScreenActive() = 0;
  SuspendMapCursor();
  HideMapCursor();
}

// Does nothing without a map set or while the map screen is inactive, as it is after the focus is
// lost. The update runs before the present, so the screen shows the new state.
void PathDrawScreen::RefreshMap() {
  if ((IsStartupMapSetOpen() || CurrentMapSet() != nullptr) && MapScreenActive() != 0) {
    if (!IsMapCursorShown()) ShowMapCursor();
    if (IsMapCursorSuspended() && window_ != nullptr) ResumeMapCursor();
    // While a fixed hint is up, the request is repeated at each refresh; in the kHintCursor state
    // it is left out, since the window then shows the cursor's text.
    if (hint_ != kHintCursor) RequestMapRefresh(kMapRefreshNoCursorInfo);
    RunMapUpdate();
    PresentMapScreen(this, kSurfaceScreen);
  }
}

// With the strip hidden nothing is drawn, but hint_ keeps its value and Draw hands it to the
// window later.
void PathDrawScreen::RedrawHint() {
  if (window_ == nullptr || !StripShown()) return;
  window_->SetHint(hint_);
  window_->Invalidate();
  window_->Redraw();
}

void PathDrawScreen::Draw() {
  if (!IsVisible()) return;
  gui::GuiDrawScope scope(this);
  if (!scope) return;
  if (window_ != nullptr) {
    window_->SetHint(hint_);
    if (StripShown()) window_->Draw();
  }
  RefreshMap();
}

// An ignored point changes nothing, not even the map centre. The first accepted point leaves the
// hint as it is; from the second on, the path can be ended, with ENTER when there is a topo layer
// and with MENU otherwise.
void PathDrawScreen::MarkPoint() {
  const GeoPoint at = GetMapViewPosition();
  const PathPointResult result = AddPathPoint(at.Longitude, at.Latitude);
  if (result == kPathPointIgnored) return;
  if (result == kPathPointStored) DrawPointListOverlay();
  if (PathPointCount() >= 2) {
    RequestMapRefresh(kMapRefreshNoCursorInfo);
    hint_ = HasTopoLayer() != 0 ? kHintEnterEnd : kHintMenuEnd;
    RedrawHint();
  }
  // The view position is in degrees, as the path points are, but the centre is set in radians.
  SetMapCenter(at.Latitude * kDegToRad, at.Longitude * kDegToRad);
}

int PathDrawScreen::Message(const gui::GuiMessage& message) {
  switch (message.type) {
    case gui::kMsgPeriodic:
      if (window_ != nullptr) {
        window_->SetHint(hint_);
        window_->Invalidate();
      }
      Draw();
      return 0;
    case gui::kMsgFocusGained: MapScreenActive() = 1; return BasicScreen::Message(message);
    // Clearing the active flag makes RefreshMap return early, so periodic messages do not update
    // the map while another screen has the focus.
    case gui::kMsgFocusLost:
      MapScreenActive() = 0;
      SuspendMapCursor();
      HideMapCursor();
      return BasicScreen::Message(message);
    case gui::kMsgMapCursor:
      // The cursor info comes first because the kHintCursor text is read from it. When another
      // hint was up, this message just switches the state, and the window takes it over at its
      // next draw.
      UpdateMapCursorInfo();
      if (StripShown() && hint_ == kHintCursor) RedrawHint();
      hint_ = kHintCursor;
      RefreshMap();
      return 0;
    default: break;
  }
  if (message.type != gui::kMsgKeyDown || gui::IsTypedCharacter(message)) return BasicScreen::Message(message);
  switch (message.parameter) {
    case gui::kKeyZoomIn:
    case gui::kKeyZoomOut:
      TranslateMapKey(int16_t(message.parameter), 1);
      RefreshMap();
      return 0;
    case gui::kKeyLog:
    case gui::kKeyMark: MarkPoint(); return 0;
    case gui::kKeyMenu:
      // Without a point there is nothing to clear or save, so MENU is swallowed.
      if (PathPointCount() >= 1) {
        hint_ = kHintExit;
        OpenScreen(new (std::nothrow) PathCheckScreen(0, 0));
      }
      return 0;
    case gui::kKeyEnter:
      SetLastKeyCode(-1);
      // Fewer than two points make no path, so ENTER tries the highlighted object instead and
      // opens the road profile if one can be selected.
      if (PathPointCount() < 2) {
        if (SelectHighlightedObject()) {
          hint_ = kHintMark;
          RequestMapRefresh(kMapRefreshNoCursorInfo);
          OpenScreen(new (std::nothrow) ElevationProfileScreen(0, ProfileSource{kProfileSourceRoad, 0}));
        }
      } else if (HasTopoLayer() != 0) {
        // The hint is set before the profile opens, so it is already in place when the user comes
        // back to this screen.
        hint_ = kHintExit;
        RequestMapRefresh(kMapRefreshNoCursorInfo);
        OpenScreen(new (std::nothrow) ElevationProfileScreen(0, ProfileSource{kProfileSourcePath, PathPointCount()}));
      }
      return 0;
    case gui::kKeyPage:
    // Leave goes first, while the screen and its window still exist; the base class then handles
    // the key itself. Should that destroy the screen, left_ keeps the destructor from leaving
    // twice.
    case gui::kKeyEsc: Leave(); return BasicScreen::Message(message);
    default:
      // Keys that stand for a map cursor command go to the hardware key handler and end here. Any
      // other key goes to the base class and brings back the cursor's text.
      if (MapCursorCommandOfKey(message.parameter) != 0) {
        HandleHardwareKey(message);
        return 0;
      }
      hint_ = kHintCursor;
      return BasicScreen::Message(message);
  }
}

// ---- the path check popup ----------------------------------------------------

PathCheckScreen::PathCheckScreen(int, int)
    : TitledListScreen(gui::GuiRect(9, 60, 227, 246), GetUiMessage(text::kPathCheck), nullptr, false) {
  list_ = new (std::nothrow) gui::GuiVerticalList(client_, kListId, kListStyle);
  if (list_ == nullptr) return;
  list_->SetSignalMask(gui::SignalBit(gui::kSignalSelect));
  gui::GuiTextItem* clear = new (std::nothrow) gui::GuiTextItem(0, 0, GetUiMessage(text::kClear), kClearId, kRowStyle, ListRowFont());
  if (clear != nullptr) list_->AddToEnd(clear, false);
  // The save row appears from two points on, since a route needs at least one leg.
  if (PathPointCount() >= 2) {
    if (auto* save = new (std::nothrow)
            gui::GuiTextItem(0, 0, GetUiMessage(text::kSaveToRoute), kSaveId, kRowStyle, ListRowFont())) {
      list_->Add(save, false);
    }
  }
  Add(list_, false);
  if (clear != nullptr) list_->SetSelected(clear);
  selected_ = kClearId;
}

void PathCheckScreen::Save() {
  // Set for success and failure alike: when the message box closes and the focus returns, Message
  // uses it to send the closing key.
  saved_ = 1;
  const int route = FindFreeRouteSlot();
  char prefix[5] = {};
  // The tests run from left to right and stop at the first failure, so no waypoint is stored until
  // a free route, enough room and an unused prefix are found. Fewer than two stored points also
  // count as a failure.
  if (route >= 0 && HasRoomForPathWaypoints() && FindPathNamePrefix(prefix) && SavePathToRoute(route, prefix) >= 2) {
    char text[64];
    // Slots count from 0 but are shown from 1: slot 0 reads "01".
    std::snprintf(text, sizeof text, "%s %02d", GetUiMessage(text::kSavingToRoute), route + 1);
    ShowMessageBox(text, GetUiMessage(text::kInfo), this, 3);
  } else {
    ShowMessageBox(GetUiMessage(text::kCouldNotBeSaved), GetUiMessage(text::kPathCheck), this, kBoxUntilKey);
  }
}

int PathCheckScreen::Message(const gui::GuiMessage& message) {
  if (gui::IsSignalType(message.type) && gui::SignalIdOf(message.type) == kListId &&
      gui::SignalNumberOf(message.type) == gui::kSignalSelect) {
    selected_ = uint8_t(message.parameter);
    return 0;
  }
  // The flag is cleared first, so one save sends one key. The key is queued rather than handled at
  // once, so this focus message is finished before it arrives.
  if (message.type == gui::kMsgFocusGained && saved_ != 0) {
    saved_ = 0;
    if (gui::GuiMessageQueue* queue = gui::GuiMessageQueue::Instance()) {
      gui::GuiMessage key(gui::kMsgKeyDown, gui::kKeyPage);
      key.target = this;
      queue->Push(key);
    }
    return TitledListScreen::Message(message);
  }
  if (gui::IsKeyPressed(message, gui::kKeyEnter)) {
    // The list's current row overrides the id remembered from the last select signal.
    if (list_ != nullptr && list_->Current() != nullptr) selected_ = uint8_t(list_->Current()->Id());
    if (selected_ == kSaveId) {
      Save();
      return 0;
    }
    if (selected_ == kClearId) {
      RequestMapRefresh(kMapRefreshNoCursorInfo | kMapRefreshFull);
      const MapViewRecord& position = GetMapViewRecord(kPositionViewRecord);
      SetMapCenter(position.Latitude * kDegToRad, position.Longitude * kDegToRad);
      // PathPointCount returns a reference to the shared count; zeroing it empties the path for
      // the drawing screen below as well.
      PathPointCount() = 0;
      // No member is used after this call, as the popup may be gone.
      Destroy();
      if (gui::GuiDesktop* desktop = gui::GuiDesktop::Instance()) desktop->InvalidateAll();
      return 0;
    }
    return 0;
  }
  return TitledListScreen::Message(message);
}

}  // namespace ostrel
