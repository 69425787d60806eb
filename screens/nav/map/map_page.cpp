#include "screens/nav/map/map_page.h"

#include "frame/settings/settings_store.h"
#include "frame/window/hardware_keys.h"
#include "mapview/canvas/drawing_state.h"
#include "mapview/canvas/map_canvas.h"
#include "mapview/screen/map_cursor.h"
#include "mapview/screen/map_cursor_info.h"
#include "mapview/screen/map_cursor_mode.h"
#include "mapview/screen/map_view_record.h"
#include "mapview/view/map_refresh_flags.h"
#include "mapview/view/map_update.h"
#include "navigation/format/unit_format_distance.h"
#include "platform/gui/gui_constants.h"
#include "platform/gui/gui_draw_scope.h"
#include "screens/nav/menu/menu_commands.h"
#include "screens/nav/map/map_page_flags.h"

namespace ostrel {
namespace {

// Where the cursor information text stands with the data strip.
constexpr int kCursorTextX = 11, kCursorTextY = 266;

int16_t mapPageKeyCode = 0;
int16_t profileCursor[2] = {0, 0};

}  // namespace

int16_t& MapPageKeyCode() { return mapPageKeyCode; }

void GetProfileCursor(int16_t& first, int16_t& second) {
  first = profileCursor[0];
  second = profileCursor[1];
}

void SetProfileCursor(int16_t first, int16_t second) {
  profileCursor[0] = first;
  profileCursor[1] = second;
}


MapPage::MapPage() : MenuNavPage(kMenuMapPage) {}

MapPage::~MapPage() { MapScreenActive() = 0; }

int MapPage::Message(const gui::GuiMessage& message) {
  switch (message.type) {
    case gui::kMsgFocusGained:
      MapPageKeyCode() = -1;
      MapScreenActive() = 1;
      ShowMapCursor();
      Update();
      break;
    case gui::kMsgFocusLost:
      MapScreenActive() = 0;
      break;
    case gui::kMsgPeriodic:
      if (GetMapRefresh() != 0) Update();
      break;
    case gui::kMsgKeyDown:
      if (gui::IsTypedCharacter(message)) break;
      if (message.parameter == gui::kKeyZoomIn || message.parameter == gui::kKeyZoomOut) {
        TranslateMapKey(int16_t(message.parameter), 1);
        Update();
        return 0;
      }
      if (MapCursorCommandOfKey(message.parameter) != 0) {
        HandleHardwareKey(message);
        UpdateMapCursorInfo();
        Update();
        return 0;
      }
      break;
    default:
      break;
  }
  return MenuNavPage::Message(message);
}

void MapPage::Update() {
  if (GetMapRefresh() != 0) RunMapUpdate();
  MapPageStripShown() = ReadSetting(setting::MapDataStripShown) == 1 ? 1 : 0;
  MapPageCursorMode() = IsMapCursorMode() ? 1 : 0;
  Present();
}

void MapPage::Present() {
  if (!IsVisible()) return;
  gui::GuiDrawScope scope(this);
  if (!scope) return;
  PresentMapCanvas(kSurfaceScreen);
  DrawCursorText(scope.Display());
}

void MapPage::Draw() {
  if (!IsVisible()) return;
  gui::GuiDrawScope scope(this);
  if (!scope) return;
  NavPageScreen::Draw();
  MarkMapCanvasPending();
  PresentMapCanvas(kSurfaceScreen);
  DrawCursorText(scope.Display());
}

void MapPage::DrawCursorText(gui::GuiDisplay& display) const {
  // The information strip's text in cursor mode, where the cursor
  // information places it with the data strip.
  if (ReadSetting(setting::MapDataStripShown) != 1) return;
  if (GetMapViewRecord(kPositionViewRecord).FollowState != kViewHeld) return;
  gui::GuiBrush brush;
  brush.lineColor = gui::kColorBlack;
  display.DrawText(kCursorTextX, kCursorTextY, GetMapCursorInfo().shown, brush, DefaultMapTextFont());
}

}  // namespace ostrel
