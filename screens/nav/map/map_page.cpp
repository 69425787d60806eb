#include "screens/nav/map/map_page.h"

#include <new>

#include "frame/settings/settings_store.h"
#include "mapview/screen/hardware_keys.h"
#include "frame/window/main_window.h"
#include "gis/job/feature_engine.h"
#include "gis/job/job_state.h"
#include "mapview/canvas/drawing_layers.h"
#include "mapview/canvas/drawing_state.h"
#include "mapview/canvas/map_canvas.h"
#include "mapview/canvas/map_lines.h"
#include "mapview/screen/map_cursor.h"
#include "mapview/screen/map_cursor_info.h"
#include "mapview/screen/map_cursor_mode.h"
#include "mapview/screen/map_marker.h"
#include "mapview/screen/map_overlays.h"
#include "mapview/screen/map_redraw.h"
#include "mapview/screen/map_scrolling.h"
#include "mapview/screen/map_status.h"
#include "mapview/view/map_view_record.h"
#include "mapview/window/map_window.h"
#include "mapview/view/map_coordinates.h"
#include "frame/device/map_refresh_flags.h"
#include "mapview/screen/map_startup.h"
#include "mapview/screen/map_update.h"
#include "mapview/screen/map_present.h"
#include "platform/gui/base/gui_constants.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/core/gui_draw_scope.h"
#include "screens/common/screen_messages.h"
#include "screens/common/screen_openers.h"
#include "screens/nav/map/map_cursor_info_panel.h"
#include "screens/nav/map/map_customize_menu.h"
#include "screens/nav/state/map_page_flags.h"
#include "screens/nav/map/map_pick_list_popup.h"
#include "screens/nav/map/street_info_panel.h"
#include "screens/nav/menu/context_menu.h"
#include "screens/nav/menu/menu_commands.h"
#include "screens/nav/pages/two_field_panel.h"
#include "screens/nav/profile/profile_graph.h"
#include "ui/screen/basic_screen.h"
#include "ui/base/program_messages.h"

namespace ostrel {
namespace {

const gui::GuiRect kStripRect(kStripLeft, kStripTop, kStripRight, kStripBottom);
// The map view asks whether a profile finds data with the samples of this
// strip's graph, one a column.
static_assert(kStripRight - kStripLeft == kProfileStripColumns);
// The last surface: the canvas presents the surface it presented before.
constexpr uint8_t kLastSurface = 255;
// The key that takes the map back to the position view.
constexpr int16_t kPositionViewKey = 1;
// A key the map answers with a refresh of its overlays alone: it stays in
// the view it shows, the cursor's place included.
constexpr int16_t kRefreshOnlyKey = 27;


bool StripSettingOn() { return ReadSetting(setting::MapDataStripShown) == 1; }

void FocusOn(gui::GuiWidget* widget) {
  gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
  if (desktop != nullptr && widget->IsAttached()) desktop->SetFocus(widget);
}

}  // namespace

NavPageScreen* MakeMapPage() { return new (std::nothrow) MapPage; }

MapPage::MapPage() : MenuNavPage(kMenuMapPage) {
  SuspendMapCursor();
  MapPageCursorMode() = 0;
  MapScreenActive() = 1;
  ClearMapSelection();
  MapPageStripShown() = StripSettingOn() ? 1 : 0;
  RebuildStrip();
}

MapPage::~MapPage() {
  MapScreenActive() = 0;
  SetProfileStripPossible(false);
}

void MapPage::TellProfilePossible() const {
  gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
  SetProfileStripPossible(MapPageCursorMode() == 0 && desktop != nullptr && desktop->TopWindow() == this);
}

bool MapPage::ProfileAllowed(int32_t extra) {
  return IsMapSetLoaded() && ProfileShowsData(extra, ReadSetting(setting::MapOrientation));
}

void MapPage::ConfigurePanelLayer(bool topographic) const {
  ConfigureInfoPanelLayer(MapPageStripShown() != 0, ReadSetting(setting::MapPageExtra),
                          topographic && IsTopoLayerShown() != 0);
}

void MapPage::DestroyPanel() {
  if (panel_ == nullptr) return;
  gui::GuiWidget* panel = panel_;
  panel_ = nullptr;
  panelKind_ = Strip::kNone;
  // Removed without a redraw and deleted later: the panel may be the
  // widget whose message is being handled.
  Remove(panel, false);
  panel->Destroy();
  FocusOn(this);
}

void MapPage::EnsurePanel(Strip kind) {
  if (panel_ != nullptr && panelKind_ == kind) return;
  DestroyPanel();
  gui::GuiWidget* panel = nullptr;
  switch (kind) {
    case Strip::kTwoFields: panel = new (std::nothrow) TwoFieldPanel(kStripRect); break;
    case Strip::kCursorInfo: panel = new (std::nothrow) MapCursorInfoPanel(kStripRect, 1); break;
    case Strip::kStreetInfo: panel = new (std::nothrow) StreetInfoPanel(kStripRect); break;
    case Strip::kProfile: panel = new (std::nothrow) ProfileGraph(kStripRect, ProfileGraph::kHorizontal); break;
    case Strip::kTerrain: panel = new (std::nothrow) ProfileGraph(kStripRect, ProfileGraph::kAhead); break;
    case Strip::kNone: return;
  }
  if (panel == nullptr) return;
  panel_ = panel;
  panelKind_ = kind;
  Add(panel, false);
  FocusOn(panel);
}

void MapPage::RebuildStrip() {
  MapScreenActive() = 0;
  TellProfilePossible();
  extra_ = ReadSetting(setting::MapPageExtra);
  if (MapPageCursorMode() != 0) {
    EnsurePanel(Strip::kCursorInfo);
    ConfigurePanelLayer(false);
  } else {
    if (panelKind_ == Strip::kCursorInfo) {
      DestroyPanel();
      extra_ = kMapExtraTwoFields;
    }
    if (MapPageStripShown() != 0) {
      if ((extra_ == kMapExtraHorizProfile || extra_ == kMapExtraTerrain) && ProfileAllowed(extra_)) {
        EnsurePanel(extra_ == kMapExtraHorizProfile ? Strip::kProfile : Strip::kTerrain);
        ConfigurePanelLayer(true);
      } else if (extra_ == kMapExtraStreetInfo) {
        EnsurePanel(Strip::kStreetInfo);
        ConfigurePanelLayer(false);
      } else {
        EnsurePanel(Strip::kTwoFields);
        ConfigurePanelLayer(false);
      }
    }
  }
  if (MapPageStripShown() == 0) DestroyPanel();
  Draw();
  MapScreenActive() = 1;
  extra_ = ReadSetting(setting::MapPageExtra);
}

bool MapPage::FollowProfileData() {
  if (MapPageStripShown() == 0 || !IsLastRenderComplete() || MapPageCursorMode() != 0) return false;
  if (extra_ != kMapExtraHorizProfile && extra_ != kMapExtraTerrain) return false;
  const Strip before = panelKind_;
  if (ProfileAllowed(extra_)) {
    EnsurePanel(extra_ == kMapExtraHorizProfile ? Strip::kProfile : Strip::kTerrain);
    ConfigurePanelLayer(true);
  } else {
    EnsurePanel(Strip::kTwoFields);
    ConfigurePanelLayer(false);
  }
  return panelKind_ != before;
}

void MapPage::UpdateStrip() {
  if (MapPageStripShown() == 0 || !IsLastRenderComplete() || MapPageCursorMode() != 0) return;
  if (extra_ == kMapExtraHorizProfile || extra_ == kMapExtraTerrain) {
    FollowProfileData();
  } else if (extra_ == kMapExtraStreetInfo) {
    EnsurePanel(GetMapCursorInfoLines().count <= 0 ? Strip::kTwoFields : Strip::kStreetInfo);
    ConfigurePanelLayer(false);
  }
}

bool MapPage::TwoFieldsCustomizing() const {
  return panelKind_ == Strip::kTwoFields && static_cast<TwoFieldPanel*>(panel_)->Walk().IsOn();
}

void MapPage::UpdateMap() {
  if (!IsLastRenderComplete()) {
    DrawLoadingBanner();
    MarkMapCanvasPending();
    PresentMapScreen(this, kLastSurface);
  }
  if (!IsMapSetLoaded() || MapScreenActive() == 0) return;
  if (!TwoFieldsCustomizing()) {
    if (!IsMapCursorShown()) ShowMapCursor();
    if (MapPageCursorMode() != 0) {
      if (IsMapCursorSuspended()) {
        if (!IsMapCursorMode()) {
          // The map went back to the position view by itself.
          TranslateMapKey(kRefreshOnlyKey, 1);
          MapPageCursorMode() = 0;
          RebuildStrip();
          if (MapPageStripShown() == 0) FocusOn(this);
        } else {
          ResumeMapCursor();
        }
      }
    } else if (!IsMapCursorSuspended()) {
      SuspendMapCursor();
    }
  }
  RunMapUpdate();
  // The map step may have drawn a new image (the first one after the page
  // was built, a turn along the course): the scale panel and the profile
  // line were drawn for it, by whether the profile finds data there. The
  // strip follows at once, so that no frame shows the fields beside "Max:"
  // or a profile beside the narrow panel.
  if (FollowProfileData() && panel_ != nullptr) panel_->Invalidate();
  // A profile strip samples the map image: after the image was drawn again
  // (a zoom, a turn to Track Up, the elevation layer's data in view) it is
  // painted, and so sampled, anew.
  if ((panelKind_ == Strip::kProfile || panelKind_ == Strip::kTerrain) &&
      static_cast<ProfileGraph*>(panel_)->SampledRender() != MapRenderCount())
    panel_->Invalidate();
}

void MapPage::Present() {
  if (!IsVisible()) return;
  gui::GuiDrawScope scope(this);
  if (!scope) return;
  // The map's layers were copied over the separator's rows: it is drawn
  // again before every presentation.
  if (StripSettingOn()) DrawSeparator();
  MarkMapCanvasPending();
  PresentMapScreen(this, kLastSurface);
}

void MapPage::Draw() {
  if (!IsVisible()) return;
  if (StripSettingOn()) NavPageScreen::Draw();
  {
    gui::GuiDrawScope scope(this);
    if (!scope) return;
    UpdateMap();
  }
  Present();
}

void MapPage::DrawSeparator() {
  // The scale panel, a white box of its own over these rows, keeps its
  // text: the line starts right of it.
  int32_t left = 0;
  DrawingLayer panel;
  if (GetDrawingLayer(panel, GetMapScreenLayers().scalePanel) && panel.enabled != 0 && panel.top <= 257 &&
      panel.bottom >= 255 && panel.left <= 0)
    left = panel.right + 1;
  if (left > 238) return;
  const uint8_t foreground = GetForegroundColor();
  LineStyle saved;
  GetLineStyle(saved);
  const uint8_t surface = SetCurrentSurface(kSurfaceScreen);
  SetForegroundColor(0);
  LineStyle line;
  line.width = 3;
  line.pattern = 0xFFFF;
  line.colorChoice = 0;
  SetLineStyle(line);
  DrawMapLine({left, 256}, {238, 256});
  SetCurrentSurface(surface);
  SetForegroundColor(foreground);
  SetLineStyle(saved);
}

void MapPage::CursorModeStep(bool stripOn) {
  if (MapPageCursorMode() != 0) {
    if (stripOn && panelKind_ == Strip::kCursorInfo) {
      panel_->Invalidate();
      panel_->Redraw();
    }
    return;
  }
  MapPageCursorMode() = 1;
  TellProfilePossible();
  if (stripOn) RebuildStrip();
}

void MapPage::OnKey(const gui::GuiMessage& message, bool stripOn) {
  const int key = message.parameter;
  switch (key) {
    case gui::kKeyZoomIn:
    case gui::kKeyZoomOut:
      ConfigurePanelLayer(false);
      MapScreenActive() = 1;
      TranslateMapKey(int16_t(key), 1);
      UpdateMap();
      Present();
      return;
    case gui::kKeyPage:
      ConfigurePanelLayer(false);
      TranslateMapKey(int16_t(key), 1);
      NavPageScreen::Message(message);
      return;
    case gui::kKeyMenu:
      ConfigurePanelLayer(false);
      OpenContextMenu(kMenuMapPage);
      return;
    case gui::kKeyLog:
      // Data collection opens over the map, which keeps its view: back
      // from it, the cursor is where it was.
      ConfigurePanelLayer(false);
      TranslateMapKey(kRefreshOnlyKey, 1);
      PressDataCollectionKey(this);
      return;
    case gui::kKeyEnter: {
      SetLastKeyCode(-1);
      FeatureEntry* picked = nullptr;
      {
        JobModelGuard guard;
        picked = GetJobState().pickedFeature;
      }
      if (picked != nullptr) {
        if (GetOpenFeature() == nullptr) OpenScreen(NewFeatureLoggingScreen(picked));
      } else if (CountMapSelections() > 0) {
        OpenScreen(new (std::nothrow) MapPickListPopup());
      }
      return;
    }
    case gui::kKeyMark:
      OpenScreen(NewMarkScreen(true));
      return;
    case gui::kKeyEsc:
      ConfigurePanelLayer(false);
      TranslateMapKey(kPositionViewKey, 1);
      if (MapPageCursorMode() == 0) {
        NavPageScreen::Message(message);  // the previous page
        return;
      }
      MapPageCursorMode() = 0;
      TellProfilePossible();
      if (stripOn) {
        RebuildStrip();
        if (MapPageStripShown() == 0) FocusOn(this);
      }
      UpdateMap();
      Present();
      return;
    default:
      HandleHardwareKey(message);
      // A cursor key has moved the cursor: the kit's own use of the arrows
      // (moving the focus between the page's widgets) does not apply.
      if (MapCursorCommandOfKey(key) != 0) return;
      NavPageScreen::Message(message);
      return;
  }
}

int MapPage::Message(const gui::GuiMessage& message) {
  const bool stripOn = StripSettingOn();
  switch (message.type) {
    case gui::kMsgPointerDown:
      // A tap on the strip is not a tap on the map.
      if (stripOn && message.point.y >= kStripTop) return 0;
      if (IsMapSetLoaded() && MapScreenActive() != 0) {
        SetMapCursorPosition(message.point.x, message.point.y);
        UpdateMapCursorInfo();
        RecomposeCursorLayers();
        RefreshCursorLayers();
        CursorModeStep(stripOn);
        UpdateMap();
        Present();
      }
      return 0;
    case gui::kMsgMapCursor: {
      const MapViewRecord& position = GetMapViewRecord(kPositionViewRecord);
      SetMapCenter(position.Fix.latitude, position.Fix.longitude);
      UpdateMapCursorInfo();
      const bool wasCursorMode = MapPageCursorMode() != 0;
      CursorModeStep(stripOn);
      if (wasCursorMode) UpdateMap();
      Present();
      return 0;
    }
    case gui::kMsgFocusGained:
      MapPageKeyCode() = -1;
      RebuildStrip();
      UpdateMap();
      Present();
      return NavPageScreen::Message(message);
    case gui::kMsgFocusLost:
      SetProfileStripPossible(false);
      SuspendMapCursor();
      HideMapCursor();
      MapScreenActive() = 0;
      ClearMapSelection();
      return NavPageScreen::Message(message);
    case gui::kMsgPeriodic:
      if (stripOn) {
        DrawSeparator();
        UpdateStrip();
        RequestMapRefresh(kMapRefreshOverlays);
        Invalidate(kStripRect);
      }
      Draw();
      return 0;
    case kMsgCustomizeFields:
      if (panelKind_ == Strip::kTwoFields) panel_->Message(message);
      return 0;
    case kMsgMapCustomize:
      OpenScreen(new (std::nothrow) MapCustomizeMenu());
      return 0;
    case gui::kMsgKeyDown:
      if (gui::IsTypedCharacter(message)) break;
      OnKey(message, stripOn);
      return 0;
    default:
      break;
  }
  return NavPageScreen::Message(message);
}

}  // namespace ostrel
