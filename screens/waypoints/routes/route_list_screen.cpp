/*
 * Lists the backtrack entry in row 0 and route r - 1 in row r, and keeps selectedRow_ and
 * selectedRoute_ in step with that offset. Selecting a row refreshes the totals, ENTER acts on the
 * row directly, and MENU opens a menu whose commands reach RunCommand as messages. Whatever may
 * change a route or the active target is followed by BuildRows(false), on regained focus too,
 * because the screens opened from here edit the same store. Viewing a route that is not active
 * activates it for a while, and RestoreAfterMapView must undo that before the rows or a menu are
 * made again.
 */
#include "screens/waypoints/routes/route_list_screen.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "frame/base/critical_section.h"
#include "frame/language/font_roles.h"
#include "frame/language/text_cut.h"
#include "frame/language/ui_messages.h"
#include "frame/device/memory_dat.h"
#include "frame/settings/settings_store.h"
#include "frame/base/status_flags.h"
#include "frame/texts/text_ids.h"
#include "mapview/view/map_coordinates.h"
#include "navigation/format/unit_format_distance.h"
#include "navigation/format/unit_format_tables.h"
#include "navigation/guidance/backtrack.h"
#include "navigation/stores/route_store.h"
#include "navigation/stores/waypoint_store.h"
#include "navigation/track/track_saved_route.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/controls/gui_prompt.h"
#include "platform/gui/controls/gui_text_part.h"
#include "screens/common/screen_messages.h"
#include "screens/nav/menu/context_menu.h"
#include "screens/nav/menu/menu_commands.h"
#include "screens/nav/profile/elevation_profile_screen.h"
#include "screens/waypoints/details/map_position_screen.h"
#include "navigation/guidance/destination_caption.h"
#include "screens/waypoints/routes/route_edit_screen.h"
#include "screens/waypoints/routes/route_leg_list_screen.h"
#include "screens/waypoints/edit/route_upkeep.h"
#include "ui/dialogs/message_box.h"
#include "ui/widgets/multi_line_prompt.h"
#include "ui/base/screen_focus.h"
#include "ui/widgets/spaced_vertical_list.h"
#include "ui/base/standard_fonts.h"
#include "ui/screen/titled_list_screen.h"
#include "ui/dialogs/yes_no_dialog.h"
#include "ui/base/list_styles.h"

namespace ostrel {
namespace {

constexpr int kBoxShort = 3;
constexpr size_t kNameBytes = 32;
constexpr char kEndsJoint[] = " .. ";
constexpr int kRowTextMargin = 1;  // between the text and the row's frame, on either side
constexpr int kListBottom = 238;
constexpr int kRowHeight = 12;
constexpr uint16_t kRowFactor = 2;
constexpr uint16_t kSavingPromptId = 128;
constexpr int kReverseFromNewest = 1;

const gui::GuiRect kSavingRect(23, 40, 208, 140);
constexpr int kSavingPromptX = 34;
constexpr int kSavingPromptY = 90;
constexpr int kTotalsLabelTop = 240;
constexpr int kTotalsLabelBottom = 268;
constexpr int kTotalsValueTop = 270;
constexpr uint16_t kRouteLabelStyle = gui::kStyleTransparent | gui::kStyleOwnText | gui::kJustifyCenter | gui::kFrameNone;
constexpr uint16_t kRouteValueStyle = gui::kStyleOwnText | gui::kJustifyCenter | gui::kFrameSunk;

const gui::GuiFont* ActiveFont() { return RoleFontOf(UnnamedFontRole::kActiveRow); }
const gui::GuiFont* StoredFont() { return RoleFontOf(UnnamedFontRole::kStoredEntry); }
const gui::GuiFont* EmptyFont() { return RoleFontOf(UnnamedFontRole::kEmptySlot); }

bool SimulatorRuns() { return (StatusFlags().load() & kStatusSimulation) != 0; }

std::string DisplayName(int slot) {
  char name[kNameBytes];
  GetWaypointDisplayName(slot, name, sizeof name);
  return name;
}

// The text of a route slot's row as it fits `width` pixels in the font: its
// number, a blank, then "Empty", the first point's name when the route has
// no legs, or the names of its ends in travel order joined by " .. ". Names
// too wide for the row share its room: a name narrower than half of it
// leaves the rest to the other, and a name cut ends in "...", so that both
// ends of the route stay in view.
std::string RouteRowText(int route, const gui::GuiFont* font, int width) {
  // Slots count from 0 but are shown from 1, so route 4 starts with "5 ".
  const std::string number = std::to_string(route + 1) + " ";
  std::string first, last;
  bool empty = false, legs = false;
  {
    // The lock covers only the reading of the record and the names; measuring and cutting work on
    // the copies after it is released.
    CriticalSectionGuard lock(GlobalDataLock());
    const RouteRecord& r = GetRouteRecords()[size_t(route)];
    LegRecord leg{};
    RoutePointRef from{}, to{}, end{};
    if (!r.inUse) {
      empty = true;
    } else if (r.legCount <= 0 || !RouteStore::GetLeg(route, 0, leg, from, to)) {
      // A route without legs, or one whose first leg cannot be read, is shown by its first stored
      // point alone.
      first = DisplayName(r.points[0].waypoint);
    } else {
      legs = true;
      // The last leg is legCount - 1. Its start lands in to, which is not needed any more, and its
      // end point gives the second name.
      RouteStore::GetLeg(route, r.legCount - 1, leg, to, end);
      first = DisplayName(from.waypoint);
      last = DisplayName(end.waypoint);
    }
  }
  if (empty) return FitToWidth(number + GetUiMessage(text::kEmpty), font, width);
  const int room = width - gui::MeasureText(number.c_str(), font);
  if (!legs) return number + FitToWidth(first, font, room);
  const std::string joined = number + first + kEndsJoint + last;
  // Names are cut only when the whole text is too wide.
  if (gui::MeasureText(joined.c_str(), font) <= width) return joined;
  // With width 200, a number of 20 pixels and a joint of 16, room is 180, names 164 and half 82. A
  // first name of 50 pixels then stays whole and leaves 114 for the last one.
  const int names = room - gui::MeasureText(kEndsJoint, font);
  const int half = names / 2;
  if (gui::MeasureText(first.c_str(), font) <= half) {
    last = FitToWidth(last, font, names - gui::MeasureText(first.c_str(), font));
  } else if (gui::MeasureText(last.c_str(), font) <= names - half) {
    // The last name's share is names - half, which takes the odd pixel: of 163 the first gets 81
    // and the last 82.
    first = FitToWidth(first, font, names - gui::MeasureText(last.c_str(), font));
  } else {
    first = FitToWidth(first, font, half);
    // Measures the first name after its cut, so pixels the cut left unused go to the last name.
    last = FitToWidth(last, font, names - gui::MeasureText(first.c_str(), font));
  }
  return number + first + kEndsJoint + last;
}

// Runs a yes/no question; No and a dialog that could not be allocated both give false, so callers
// change nothing in either case.
bool Ask(const char* question, const char* title, gui::GuiWidget* owner, uint8_t noFirst) {
  auto* dialog = new (std::nothrow) YesNoDialog(question, title, owner, noFirst);
  return dialog && dialog->Run() == kAnswerYes;
}

// The map position screen fitted to the whole route; false when it could
// not be opened.
bool OpenRouteMapView(float length, int route) {
  MapPositionScreen* screen =
      MapPositionScreen::MapPositionScreenForRoute(GetUiMessage(text::kMapViewRoute), length, int16_t(route));
  if (!screen) return false;
  OpenScreen(screen);
  return true;
}

}  // namespace

void OpenRouteElevationProfile(int route) {
  ProfileSource source;
  source.kind = kProfileSourceRoute;
  source.argument = int16_t(route);
  OpenScreen(new (std::nothrow) ElevationProfileScreen(0, source));
}

RouteListScreen::RouteListScreen(uint8_t profilePick) : TitledScreen(GetUiMessage(text::kRouteList), false) {
  profilePick_ = profilePick;
  Init(0, -1);
}

// The tag only picks this overload, which RouteListScreenAt uses to make a list that adds a
// waypoint to a route.
RouteListScreen::RouteListScreen(AtTag, uint8_t addMode, int16_t waypoint)
    : TitledScreen(GetUiMessage(text::kRouteList), true) {
  Init(addMode, waypoint);
}

// The position is ignored; the result is null when memory runs out.
RouteListScreen* RouteListScreen::RouteListScreenAt(int /*x*/, int /*y*/, uint8_t addMode, int16_t waypoint) {
  return new (std::nothrow) RouteListScreen(AtTag{}, addMode, waypoint);
}

void RouteListScreen::Init(uint8_t addMode, int16_t waypoint) {
  addMode_ = addMode;
  // Outside add mode the waypoint is dropped, so waypointToAdd_ is -1 there.
  waypointToAdd_ = addMode ? waypoint : int16_t(-1);
  // The order counts: ShowTotals writes to the prompts made by BuildTotalsStrip and reads the
  // selectedRoute_ set by BuildRows, which returns before its own ShowTotals call when it creates
  // the list.
  BuildTotalsStrip();
  BuildRows(true);
  ShowTotals();
  mapViewPending_ = 0;
  // The rows have just been built, so the first focus message can skip the refresh.
  firstFocus_ = 1;
}

void RouteListScreen::BuildTotalsStrip() {
  const int left = client_.left, right = client_.right, middle = (client_.left + client_.right) / 2;
  const int bottom = client_.bottom;
  // The returned prompt is kept only for the two values, which ShowTotals rewrites; the labels are
  // the transparent ones and are set to white.
  auto add = [this](const gui::GuiRect& rect, const char* text, uint16_t style) {
    auto* prompt = new gui::GuiPrompt(rect, text, 0, style, ListRowFont());
    if (style & gui::kStyleTransparent) prompt->SetColor(kColorNormalText, gui::kColorWhite);
    AddToEnd(prompt, false);
    return prompt;
  };
  add(gui::GuiRect(left, kTotalsLabelTop, middle - 1, kTotalsLabelBottom), GetUiMessage(text::kLegs), kRouteLabelStyle);
  legsValue_ = add(gui::GuiRect(left + 2, kTotalsValueTop, middle - 2, bottom), "- -", kRouteValueStyle);
  add(gui::GuiRect(middle, kTotalsLabelTop, right, kTotalsLabelBottom), GetUiMessage(text::kDistance), kRouteLabelStyle);
  distanceValue_ = add(gui::GuiRect(middle + 1, kTotalsValueTop, right - 2, bottom), "0.00", kRouteValueStyle);
}

// With create the list and its rows are made, which Init does once; later calls change only fonts
// and texts of the same row objects, so the pointers in rows_ stay valid and the list keeps its
// selection.
void RouteListScreen::BuildRows(bool create) {
  const bool backtrack = IsBacktrackRunning();
  int marked = -1;
  // While backtrack runs, marked stays -1, so row 0 alone gets the active font even if a route is
  // still set as active.
  if (!backtrack) GetActiveRoute(marked);
  if (create) {
    list_ = new SpacedVerticalList(gui::GuiRect(client_.left, client_.top, client_.right, kListBottom), kListId,
                                   gui::kFrameThin, kRowFactor);
    list_->SetScrollMode(gui::kScrollAutoVertical);
    const int rowWidth = list_->ClientRect().Width();
    for (int row = 0; row < kRows; ++row) {
      rows_[row] = new MultiLinePrompt(gui::GuiRect(0, 0, rowWidth - 1, kRowHeight - 1), "",
                                       uint16_t(kBacktrackRowId + row), kOwnTextPickRowStyle);
      list_->AddToEnd(rows_[row], false);
    }
  }
  // The texts once the rows have their width beside the list's scroll bar.
  for (int row = 0; row < kRows; ++row) {
    // Row 0 gives route -1, so it has to be told apart before the route tests and before
    // RouteRowText, which indexes the records without a range check.
    const int route = row - 1;
    const gui::GuiFont* font = row == 0             ? (backtrack ? ActiveFont() : StoredFont())
                               : !RouteInUse(route) ? EmptyFont()
                               : route == marked    ? ActiveFont()
                                                    : StoredFont();
    rows_[row]->SetFont(font);
    // RouteRowText measures with the font the row is drawn in, and the margin is taken off both
    // sides, so a row 200 pixels wide leaves 198 for the text.
    const int width = rows_[row]->ClientRect().Width() - 2 * kRowTextMargin;
    const std::string text = row == 0 ? GetUiMessage(text::kBacktrack) : RouteRowText(route, font, width);
    rows_[row]->SetText(text.c_str());
  }
  if (create) {
    Add(list_, false);
    list_->SetSelected(0);
    // The selection is read back from the list instead of assumed, and falls back to row 0 when
    // the list has no current row.
    selectedRow_ = list_->Current() ? int16_t(list_->Current()->Id() - kBacktrackRowId) : 0;
    selectedRoute_ = int16_t(selectedRow_ - 1);
    return;
  }
  selectedRoute_ = int16_t(selectedRow_ - 1);
  // The selection may be unchanged while the route behind it was edited, deleted or reversed, so
  // the totals are computed again on each refresh.
  ShowTotals();
  Invalidate();
  Redraw();
}

bool RouteListScreen::RouteInUse(int route) const {
  // Makes the -1 of the backtrack row count as not in use, so callers may pass selectedRoute_
  // unchecked.
  if (route < 0 || route >= kRouteCount) return false;
  CriticalSectionGuard lock(GlobalDataLock());
  return GetRouteRecords()[size_t(route)].inUse != 0;
}

// Sums the legs of the selected route into totalLength_, which MapViewRoute later passes on to the
// map screen. The backtrack row, an empty slot and a route without legs all end with a length of 0
// and the dashed text.
void RouteListScreen::ShowTotals() {
  totalLength_ = 0;
  int legs = 0;
  if (RouteInUse(selectedRoute_)) {
    CriticalSectionGuard lock(GlobalDataLock());
    legs = GetRouteRecords()[size_t(selectedRoute_)].legCount;
    for (int j = 0; j < legs; ++j) {
      LegRecord leg{};
      RoutePointRef from{}, to{};
      // A leg that cannot be read adds no length but still counts in the number shown.
      if (RouteStore::GetLeg(selectedRoute_, j, leg, from, to)) totalLength_ += leg.length;
    }
  }
  if (legs <= 0) {
    legsValue_->SetText("- -");
    distanceValue_->SetText("0.00");
    return;
  }
  legsValue_->SetText(std::to_string(legs).c_str());
  char text[kFieldTextSize] = {};
  FormatDistanceValue(totalLength_, ReadSetting(setting::DistanceUnits), text);
  distanceValue_->SetText(text);
}

MultiLinePrompt* RouteListScreen::Row(int row) const { return row >= 0 && row < kRows ? rows_[row] : nullptr; }
const char* RouteListScreen::LegsText() const { return legsValue_->Text(); }
const char* RouteListScreen::DistanceText() const { return distanceValue_->Text(); }

// The order of the tests decides: add mode has one menu for every row, the backtrack row comes
// before any route test, and an empty slot is sorted out before the active route is compared.
int RouteListScreen::MenuKind() const {
  if (addMode_) return kMenuRoutePick;
  if (selectedRow_ == 0) return IsBacktrackRunning() ? kMenuBacktrackActive : kMenuBacktrackInactive;
  if (!RouteInUse(selectedRoute_)) return kMenuRouteEmpty;
  int active = -1;
  return GetActiveRoute(active) && active == selectedRoute_ ? kMenuRouteActive : kMenuRouteStored;
}

void RouteListScreen::RestoreAfterMapView() {
  // Does nothing unless a map view replaced the target, so it can be called on any key or focus
  // change; clearing the flag makes a second call harmless.
  if (!mapViewPending_) return;
  mapViewPending_ = 0;
  RestoreNavigationTarget(savedTarget_);
}

void RouteListScreen::AddWaypointToRoute() {
  const int route = selectedRoute_;
  // On the backtrack row the route is -1, which counts as not in use and gives the same message as
  // an empty slot.
  if (!RouteInUse(route)) {
    ShowMessageBox(GetUiMessage(text::kOnlyExistingRoute), GetUiMessage(text::kAttention), this, kBoxUntilKey);
    return;
  }
  WaypointRecord added{};
  // A waypoint that is not in the store ends the call before the route is touched.
  if (WaypointStore::Get(added, waypointToAdd_) == 0) return;
  {
    // One lock spans the copy, the deletion and the rebuild, so that no other holder of the lock
    // finds the route missing in between.
    CriticalSectionGuard lock(GlobalDataLock());
    // Copied before the deletion, because the route is rebuilt from this list: points A, B, C
    // become A, B, C and the new waypoint.
    std::vector<RoutePointRef> points = StoredRoutePoints(route);
    points.push_back(RoutePointRef{kRoutePointWaypoint, waypointToAdd_});
    RouteStore::Delete(route);
    BuildRouteFromPoints(route, points);
  }
  SaveMemoryDat();
  // Adding is done after one waypoint, so the list closes itself and the focus is given on
  // afterwards.
  Destroy();
  FocusTopWindow();
}

void RouteListScreen::Enter() {
  // Add mode is tested before the row, so ENTER never opens a menu or an editor there, not even on
  // the backtrack row.
  if (addMode_) {
    AddWaypointToRoute();
    return;
  }
  if (selectedRow_ == 0) {
    OpenContextMenu(MenuKind());
    return;
  }
  const bool inUse = RouteInUse(selectedRoute_);
  if (profilePick_) {
    // When the list is used to pick a route for the profile, ENTER on an empty slot does nothing
    // instead of offering a new route.
    if (inUse) OpenRouteElevationProfile(selectedRoute_);
    return;
  }
  // An empty slot opens the same edit screen as a stored route; only the title differs.
  OpenScreen(new (std::nothrow)
                 RouteEditScreen(GetUiMessage(inUse ? text::kViewEditRoute : text::kCreateRoute), selectedRoute_));
}

void RouteListScreen::DeleteRoute() {
  const int route = selectedRoute_;
  if (!RouteInUse(route)) return;
  if (!Ask(GetUiMessage(text::kDeleteRoute), GetUiMessage(text::kWarning), this, 1)) {
    list_->SetSelected(selectedRow_);
    Invalidate();
    Redraw();
    return;
  }
  // Navigation stops first, so the leg end of the followed route counts as
  // a waypoint only this route lists.
  if (ReadSetting(setting::ActiveRoute) == route) StopRouteNavigation();
  // Runs while the route is still stored; DeleteUnusedTrackRouteWaypoints follows once the route
  // is gone and can no longer count as a user of its waypoints.
  DeleteRouteOnlyWaypoints(route);
  RouteStore::Delete(route);
  DeleteUnusedTrackRouteWaypoints();
  // Written once, after all the deletions, so the file gets the finished state.
  SaveMemoryDat();
  BuildRows(false);
}

// Ignored while the simulator runs. The rows are refreshed after success and failure alike, as the
// font of row 0 follows IsBacktrackRunning.
void RouteListScreen::ActivateBacktrack() {
  if (SimulatorRuns()) return;
  if (StartBacktrack(kReverseFromNewest)) {
    ShowMessageBox(GetUiMessage(text::kTrackLoggingOff), GetUiMessage(text::kInfo), this, kBoxShort);
  } else {
    ShowMessageBox(GetUiMessage(text::kCouldNotBeCreated), GetUiMessage(text::kBacktrack), this, kBoxUntilKey);
  }
  BuildRows(false);
}

void RouteListScreen::DeactivateBacktrack() {
  if (SimulatorRuns()) return;
  ClearBacktrack();
  // The note about track logging appears only when TrackMode is not 0.
  if (ReadSetting(setting::TrackMode) != 0)
    ShowMessageBox(GetUiMessage(text::kTrackLoggingOn), GetUiMessage(text::kInfo), this, kBoxShort);
  BuildRows(false);
}

void RouteListScreen::AdvanceBacktrackLeg() {
  if (!Ask(GetUiMessage(text::kAdvanceToNextTrackPoint), GetUiMessage(text::kWarning), this, 0)) return;
  int leg = 0;
  // When no leg index is available nothing moves; otherwise leg 4 becomes leg 5.
  if (GetBacktrackLegIndex(leg)) SetBacktrackLeg(leg + 1);
}

// Shows a popup while the track is turned into a route. The popup is optional: if it cannot be
// allocated, the track is saved without it.
void RouteListScreen::SaveTrackToRoute() {
  gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
  auto* popup = new (std::nothrow) TitledListScreen(kSavingRect, GetUiMessage(text::kSaving), nullptr, false);
  if (popup) {
    popup->Add(new gui::GuiPrompt(kSavingPromptX, kSavingPromptY, GetUiMessage(text::kTrackRoute), kSavingPromptId),
               false);
    if (desktop) desktop->Add(popup, true);
  }
  // 0 means failure, and MEMORY.DAT is then not written.
  if (track_log::BuildSavedTrack() == 0) {
    ShowMessageBox(GetUiMessage(text::kCouldNotBeSaved), GetUiMessage(text::kTrackRoute), this, kBoxUntilKey);
  } else {
    SaveMemoryDat();
  }
  // Removed only after the message box call has returned, so both outcomes take the popup down in
  // one place.
  if (popup) popup->Destroy();
  BuildRows(false);
}

void RouteListScreen::MapViewRoute() {
  const int route = selectedRoute_;
  const std::vector<RoutePointRef> points = StoredRoutePoints(route);
  WaypointRecord first{};
  // Without points, or with a first waypoint that is not in the store, the current target is left
  // untouched.
  if (points.empty() || WaypointStore::Get(first, points.front().waypoint) == 0) return;
  int active = -1;
  const bool viewingActive = GetActiveRoute(active) && active == route;
  if (!viewingActive) {
    // Saved before ActivateRoute replaces the target. The active route needs neither step, and
    // mapViewPending_ then stays as it is.
    savedTarget_ = SaveNavigationTarget();
    ActivateRoute(route);
    mapViewPending_ = 1;
  }
  // If the map screen did not open, no return of focus would follow to restore the target, so it
  // is done at once; for the active route the call does nothing.
  if (!OpenRouteMapView(totalLength_, route)) RestoreAfterMapView();
}

void RouteListScreen::OpenProfile() {
  // Needs a topo layer as well as a stored route; otherwise the command is dropped silently.
  if (RouteInUse(selectedRoute_) && HasTopoLayer()) OpenRouteElevationProfile(selectedRoute_);
}

void RouteListScreen::RunCommand(gui::MessageType message) {
  const int route = selectedRoute_;
  // The backtrack row has route -1, which must not reach the edit screen as a slot.
  const bool isRoute = route >= 0 && route < kRouteCount;
  switch (message) {
    case kMsgCreateRoute:
      if (isRoute) OpenScreen(new (std::nothrow) RouteEditScreen(GetUiMessage(text::kCreateRoute), route));
      return;
    case kMsgViewEditRoute:
      if (isRoute) OpenScreen(new (std::nothrow) RouteEditScreen(GetUiMessage(text::kViewEditRoute), route));
      return;
    case kMsgReverseRoute:
      // Saved only if Reverse reports success; the rows are refreshed either way.
      if (RouteStore::Reverse(route)) SaveMemoryDat();
      BuildRows(false);
      return;
    case kMsgDeleteRoute: DeleteRoute(); return;
    case kMsgActivateBacktrack: ActivateBacktrack(); return;
    case kMsgDeactivateBacktrack: DeactivateBacktrack(); return;
    case kMsgAdvanceLeg: AdvanceBacktrackLeg(); return;
    case kMsgSaveTrackToRoute: SaveTrackToRoute(); return;
    case kMsgActivateRoute:
      // An empty slot cannot be activated; the refresh then moves the active font to the new
      // route.
      if (RouteInUse(route)) ActivateRoute(route);
      BuildRows(false);
      return;
    case kMsgDeactivateRoute:
      StopRouteNavigation();
      BuildRows(false);
      return;
    case kMsgMapViewRoute: MapViewRoute(); return;
    case kMsgSelectLeg:
      if (RouteInUse(route))
        OpenScreen(new (std::nothrow) RouteLegListScreen(GetUiMessage(text::kEnterToSelect), route));
      return;
    case kMsgVerticalProfile: OpenProfile(); return;
    default: return;
  }
}

int RouteListScreen::Message(const gui::GuiMessage& message) {
  if (message.type == gui::SignalType(kListId, gui::kSignalSelect)) {
    // The signal carries the row id; less kBacktrackRowId it is the row, and the clamp keeps it a
    // valid index into rows_.
    selectedRow_ = int16_t(std::clamp(message.parameter - int(kBacktrackRowId), 0, kRows - 1));
    selectedRoute_ = int16_t(selectedRow_ - 1);
    ShowTotals();
    Invalidate();
    Redraw();
    return 0;
  }
  if (message.type == gui::kMsgFocusGained) {
    if (firstFocus_) {
      firstFocus_ = 0;
    } else {
      // The target comes back before the rows are built, because BuildRows asks for the active
      // route; the other way round, the route that was only viewed would be marked as active.
      RestoreAfterMapView();
      BuildRows(false);
    }
    const int result = TitledScreen::Message(message);
    Invalidate();
    Redraw();
    return result;
  }
  // The commands are recognised by two ranges of message numbers, so a new one must lie inside a
  // range and have its case in RunCommand.
  if ((message.type >= kMsgCreateRoute && message.type <= kMsgDeactivateRoute) ||
      (message.type >= kMsgMapViewRoute && message.type <= kMsgVerticalProfile)) {
    // kMsgSaveRoute lies inside the ranges but is swallowed here without effect.
    if (message.type != kMsgSaveRoute) RunCommand(message.type);
    return 0;
  }
  if (message.type == gui::kMsgKeyDown && !gui::IsTypedCharacter(message)) {
    // Comes before the key is acted on, so that MenuKind and the screens opened next see the real
    // target and not the one set for the map view.
    RestoreAfterMapView();
    if (gui::IsKeyPressed(message, gui::kKeyEnter)) {
      Enter();
      return 0;
    }
    if (gui::IsKeyPressed(message, gui::kKeyMenu)) {
      selectedRoute_ = int16_t(selectedRow_ - 1);
      OpenContextMenu(MenuKind());
      return 0;
    }
  }
  // Typed characters and the keys not taken above are left to the base screen.
  return TitledScreen::Message(message);
}

}  // namespace ostrel
