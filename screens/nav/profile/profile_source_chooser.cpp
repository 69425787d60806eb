/*
 * Lists the sources an elevation profile can be made from and carries out the chosen one. The
 * constructor adds the rows that apply at that moment, select signals keep highlighted_ in step
 * with the list, and Enter hands the row to CarryOut. CarryOut first takes the chooser down, then
 * opens a screen or shows a short notice. It checks the state of the chosen source itself, so a
 * row being listed does not promise that a screen opens.
 */
#include "screens/nav/profile/profile_source_chooser.h"

#include <new>

#include "frame/base/compare_no_case.h"
#include "frame/base/critical_section.h"
#include "frame/language/ui_messages.h"
#include "frame/base/status_flags.h"
#include "frame/texts/text_ids.h"
#include "mapview/view/map_coordinates.h"
#include "mapview/view/map_region_code.h"
#include "mapview/view/map_set.h"
#include "mapview/screen/map_update.h"
#include "navigation/stores/route_store.h"
#include "navigation/track/track_log.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/controls/gui_text_item.h"
#include "platform/gui/windows/gui_vertical_list.h"
#include "screens/common/screen_openers.h"
#include "mapview/screen/map_highlight.h"
#include "screens/nav/state/map_page_flags.h"
#include "screens/nav/profile/elevation_profile_screen.h"
#include "ui/dialogs/message_box.h"
#include "ui/base/standard_fonts.h"

namespace ostrel {
namespace {

const gui::GuiRect kChooserRect(6, 60, 232, 290);
constexpr int kShortNotice = 3;
constexpr uint16_t kListId = 1;
constexpr uint16_t kListStyle = 0x2002;
constexpr uint16_t kRowStyle = 0x8041;

bool MapSetOpen() { return IsStartupMapSetOpen() || CurrentMapSet() != nullptr; }

}  // namespace

// Compares just the start of the code and ignores case, so "na" and "N.A." both match.
bool IsRouteProfileRegion() {
  const char* code = MapRegionCode();
  return CompareNoCaseN(code, "NA", 2) == 0 || CompareNoCaseN(code, "N.A", 3) == 0;
}

bool AnyRouteInUse() {
  // The guard holds the lock for the whole scan and releases it on either return.
  CriticalSectionGuard lock(GlobalDataLock());
  for (const RouteRecord& route : GetRouteRecords()) {
    if (route.inUse != 0) return true;
  }
  return false;
}

ProfileSourceChooser::ProfileSourceChooser(uint8_t roadFlag)
    : TitledListScreen(kChooserRect, GetUiMessage(text::kVertProfile), nullptr, false), roadFlag_(roadFlag) {
  list_ = new (std::nothrow) gui::GuiVerticalList(client_, kListId, kListStyle);
  // Without memory for the list the screen stays empty, which is why Message tests list_ before
  // using it.
  if (list_ == nullptr) return;
  list_->SetSignalMask(gui::SignalBit(gui::kSignalSelect));
  auto row = [&](TextId message, uint16_t id) {
    if (auto* item = new (std::nothrow) gui::GuiTextItem(0, 0, GetUiMessage(message), id, kRowStyle, ListRowFont()))
      list_->AddToEnd(item, false);
  };
  row(text::kTrackHistory, kTrackRow);
  row(text::kPathCheck, kPathRow);
  // In the matching region the row appears even without a topographic layer; choosing it then
  // leads to a notice instead of the route list.
  if (HasTopoLayer() != 0 || IsRouteProfileRegion()) row(text::kRoute, kRouteRow);
  // The flag is tested first, so SelectHighlightedObject is not called when it is 0.
  if (roadFlag_ != 0 && SelectHighlightedObject()) row(text::kHighlightedRoad, kRoadRow);
  Add(list_, false);
  if (!list_->Rows().empty()) list_->SetSelected(list_->Rows().front());
  // Matches the first row, which was just selected, so Enter has a valid choice before any select
  // signal arrives.
  highlighted_ = kTrackRow;
}

int ProfileSourceChooser::Message(const gui::GuiMessage& message) {
  if (gui::IsSignalType(message.type) && gui::SignalIdOf(message.type) == kListId &&
      gui::SignalNumberOf(message.type) == gui::kSignalSelect) {
    highlighted_ = uint16_t(message.parameter);
    return 0;
  }
  if (gui::IsKeyPressed(message, gui::kKeyEnter)) {
    // The list's current row takes precedence; the value from the last signal serves when there is
    // none.
    if (list_ != nullptr && list_->Current() != nullptr) highlighted_ = list_->Current()->Id();
    // The chooser is destroyed in this call, so no member may be used after it. The row is passed
    // by value and outlives the object.
    CarryOut(highlighted_);
    return 0;
  }
  return TitledListScreen::Message(message);
}

void ProfileSourceChooser::CarryOut(uint16_t row) {
  // The chooser leaves the desktop first, so that what it opens lies on the
  // screen beneath it.
  if (gui::GuiDesktop* desktop = gui::GuiDesktop::Instance(); desktop && Parent() == desktop) desktop->Remove(this, false);
  Destroy();
  if (gui::GuiDesktop* desktop = gui::GuiDesktop::Instance()) desktop->InvalidateAll();
  switch (row) {
    case kTrackRow: {
      int16_t head = 0, count = 0;
      GetTrackHeadAndCount(head, count);
      // A profile needs at least two track points, so a count of 0 or 1 brings the notice, as does
      // simulation whatever the count.
      if (count > 1 && (StatusFlags().load() & kStatusSimulation) == 0) {
        OpenScreen(new (std::nothrow) ElevationProfileScreen(0, ProfileSource{kProfileSourceTrack, 0}));
      } else {
        ShowMessageBox(GetUiMessage(text::kTrackNotAvailable), GetUiMessage(text::kInfo), nullptr, kShortNotice);
      }
      return;
    }
    case kPathRow:
      // With no map set open nothing happens beyond the chooser closing, and no notice appears.
      if (MapSetOpen()) OpenScreen(NewPathDrawScreen(MapPageCursorMode() == 0 ? 1 : 0));
      return;
    case kRouteRow:
      // Missing routes are reported before a missing layer, so with neither present the user sees
      // the notice about routes.
      if (!AnyRouteInUse()) {
        ShowMessageBox(GetUiMessage(text::kNoRoutes), GetUiMessage(text::kInfo), nullptr, kShortNotice);
      } else if (HasTopoLayer() != 0) {
        OpenScreen(NewRouteListScreen(1));
      } else {
        ShowMessageBox(GetUiMessage(text::kTopoRequired), GetUiMessage(text::kInfo), nullptr, kShortNotice);
      }
      return;
    case kRoadRow:
      // Selected again because the highlight may have changed since the row was added; if it
      // fails, no screen opens.
      if (SelectHighlightedObject())
        OpenScreen(new (std::nothrow) ElevationProfileScreen(0, ProfileSource{kProfileSourceRoad, 0}));
      return;
    default: return;
  }
}

}  // namespace ostrel
