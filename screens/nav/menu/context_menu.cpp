/*
 * Builds the popup menu for a screen type and carries out the command picked in it. LayoutFor
 * chooses the rows from the type code and the program state, the constructor turns them into list
 * items, and select signals keep selected_ on the highlighted one. ENTER goes through CarryOut,
 * which copies the type code, takes the menu down and calls RunCommand; there a command becomes a
 * message to the top window, opens a screen or quits. That order matters, because the menu may be
 * deleted once Destroy has been called.
 */
#include "screens/nav/menu/context_menu.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <optional>

#include "frame/language/ui_messages.h"
#include "frame/texts/text_ids.h"
#include "frame/window/program_quit.h"
#include "mapview/screen/map_cursor.h"
#include "mapview/view/map_coordinates.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/core/gui_scroll_bar.h"
#include "platform/gui/controls/gui_separator.h"
#include "platform/gui/controls/gui_text_item.h"
#include "screens/common/screen_messages.h"
#include "screens/common/screen_openers.h"
#include "screens/nav/alarms/alarms_screen.h"
#include "screens/nav/state/map_page_flags.h"
#include "screens/nav/menu/menu_commands.h"
#include "screens/nav/profile/profile_source_chooser.h"
#include "ui/screen/basic_screen.h"
#include "ui/base/program_messages.h"
#include "ui/base/standard_fonts.h"
#include "ui/base/list_styles.h"

namespace ostrel {
namespace {

using Row = ContextMenu::Row;

const gui::GuiRect kDefaultRect(46, 48, 193, 271);

constexpr Row kFileManagerRow{kCmdFileManager, text::kFileManager};
constexpr Row kMarkRow{kCmdMark, text::kMark};
constexpr Row kGotoRow{kCmdGoto, text::kGotoCaps};
constexpr Row kRoutesRow{kCmdRoutes, text::kRoutes};
constexpr Row kSetupRow{kCmdSetup, text::kSetup};
constexpr Row kAboutRow{kCmdAbout, text::kAbout};
constexpr Row kExitRow{kCmdExit, text::kExit};
constexpr Row kSaveTrackRow{kCmdSaveTrackToRoute, text::kSaveTrkToRte};
constexpr Row kViewEditRow{kCmdViewEditRoute, text::kViewEditRoute};
constexpr Row kReverseRow{kCmdReverseRoute, text::kReverseRoute};
constexpr Row kDeleteRouteRow{kCmdDeleteRoute, text::kMenuDeleteRoute};
constexpr Row kMapViewRow{kCmdMapViewRoute, text::kMapViewRoute};
constexpr Row kProfileRow{kCmdVerticalProfile, text::kVerticalProfile};
constexpr Row kInsertWptRow{kCmdInsertRouteWaypoint, text::kInsertWpt};
constexpr Row kSaveRouteRow{kCmdSaveRoute, text::kMenuSaveRoute};
constexpr Row kAlarmsRow{kCmdAlarms, text::kAlarms};
constexpr Row kDatabaseRow{kCmdDatabase, text::kDatabase};
constexpr Row kTipsRow{kCmdTips, text::kTips};
// The chooser's own title with "...", since it opens a further choice; the
// map page's menu alone has it (the route menus offer the route's own
// "Vertical Profile", which several languages name alike).
constexpr Row kProfileSourceRow{kCmdProfileSource, text::kVertProfile, true};
constexpr Row kProjectionRow{kCmdProjection, text::kProjection};

// The page's "Customize" command; 0 for a type without one.
uint16_t CustomizeCommand(int typeCode) {
  switch (typeCode) {
    // The map page offers Customize only while its strip is shown and the cursor is off;
    // GeneralLayout also takes the 0 as the sign for the smaller window.
    case kMenuMapPage: return MapPageStripShown() && !MapPageCursorMode() ? kCmdCustomizeMap : 0;
    case kMenuCompassCard: return kCmdCustomizeCompassCard;
    case kMenuLargeData: return kCmdCustomizeLargeData;
    case kMenuSpeedometer: return kCmdCustomizeSpeedometer;
    case kMenuHeadingRose: return kCmdCustomizeHeadingRose;
    case kMenuPositionTrip: return kCmdCustomizePositionTrip;
    case kMenuRoadView: return kCmdCustomizeRoadView;
    default: return 0;
  }
}

bool HasGeneralRows(int typeCode) {
  // Codes 1 to 8 form the range; 34, 38 and 39 are tested singly. The map page, 2, lies in the
  // range, so its rows come from GeneralLayout.
  return (typeCode >= kMenuSatelliteStatus && typeCode <= kMenuPosition) || typeCode == kMenuRoadView ||
         typeCode == kMenuFeatureLogging || typeCode == kMenuNewFeature;
}

ContextMenu::Layout GeneralLayout(int typeCode) {
  ContextMenu::Layout layout{{kFileManagerRow, kMarkRow}, kDefaultRect};
  // A row left out moves the later ones up, so rows are told apart by their command and not by
  // their index.
  if (!IsMapCursorMode()) layout.rows.push_back(kGotoRow);
  layout.rows.push_back(kRoutesRow);
  layout.rows.push_back(kSetupRow);
  const uint16_t customize = CustomizeCommand(typeCode);
  if (customize) layout.rows.push_back(Row{customize, text::kCustomize});
  layout.rows.push_back(kAboutRow);
  layout.rows.push_back(kExitRow);
  layout.rows.insert(layout.rows.end(), {kAlarmsRow, kDatabaseRow, kTipsRow});
  if (typeCode == kMenuMapPage) layout.rows.push_back(kProfileSourceRow);
  if (typeCode == kMenuSatelliteStatus) layout.rect = gui::GuiRect(46, 50, 193, 269);
  // Without Customize the map page takes a window 141 high instead of 223 (221 - 80 against 271 -
  // 48); rows that do not fit it scroll.
  if (typeCode == kMenuMapPage && !customize) layout.rect = gui::GuiRect(46, 80, 193, 221);
  return layout;
}

ContextMenu::Layout RouteLayout(int typeCode) {
  // Used by the active and stored route menus alone: the profile row is appended there while the
  // rectangle stays the same, so the constructor's scrolling has to take up a row too many.
  const bool topo = HasTopoLayer() != 0;
  switch (typeCode) {
    case kMenuRouteEmpty:
      return {{{kCmdCreateRoute, text::kCreateNewRte}, kSaveTrackRow}, gui::GuiRect(46, 120, 193, 181)};
    case kMenuRouteActive: {
      ContextMenu::Layout layout{{{kCmdDeactivateRoute, text::kDeactivateRoute},
                                  {kCmdSelectLeg, text::kSelectLeg},
                                  kViewEditRow,
                                  kReverseRow,
                                  kDeleteRouteRow,
                                  kSaveTrackRow,
                                  kMapViewRow},
                                 gui::GuiRect(46, 88, 193, 229)};
      if (topo) layout.rows.push_back(kProfileRow);
      return layout;
    }
    case kMenuRouteStored: {
      ContextMenu::Layout layout{{{kCmdActivateRoute, text::kActivateRoute},
                                  kViewEditRow,
                                  kReverseRow,
                                  kDeleteRouteRow,
                                  kSaveTrackRow,
                                  kMapViewRow},
                                 gui::GuiRect(46, 96, 193, 221)};
      if (topo) layout.rows.push_back(kProfileRow);
      return layout;
    }
    case kMenuBacktrackActive:
      return {{{kCmdDeactivateBacktrack, text::kDeactivate}, {kCmdAdvanceLeg, text::kAdvanceLeg}, kSaveTrackRow},
              gui::GuiRect(46, 120, 193, 199)};
    case kMenuBacktrackInactive:
      return {{{kCmdActivateBacktrack, text::kActivateBacktrk}, kSaveTrackRow}, gui::GuiRect(46, 120, 193, 181)};
    // The plain numbers 23, 24, 29 and 30 have no enumerator in MenuType. 23 has the two rows of
    // 24 with Delete and Replace between them.
    case 23:
      return {{kInsertWptRow,
               {kCmdDeleteRouteWaypoint, text::kDeleteWpt},
               {kCmdReplaceRouteWaypoint, text::kReplaceWpt},
               kSaveRouteRow},
              gui::GuiRect(46, 112, 193, 205)};
    case 24:
      return {{kInsertWptRow, kSaveRouteRow}, gui::GuiRect(46, 120, 193, 181)};
    case 29:
    case 30:
      // The one layout with a separator: Edit and Delete stand above it, Projection beneath.
      return {{{kCmdEditSearchWaypoint, text::kEditWaypoint}, {kCmdDeleteSearchWaypoint, text::kDeleteWpt}},
              kDefaultRect,
              true,
              {kProjectionRow}};
    default:
      // Empty rows make LayoutFor put in Setup, About and Exit; the rectangle given here is kept.
      return {{}, kDefaultRect};
  }
}

// ---- the dispatcher --------------------------------------------------------

struct CommandMessage {
  uint16_t command;
  gui::MessageType message;
};

// RunCommand searches this table before its own switch, so a command listed here becomes a message
// and never reaches the switch. Six Customize commands share kMsgCustomizeFields, and the message
// is built from its type alone, so the receiving screen must know by itself which fields are
// meant.
constexpr CommandMessage kCommandMessages[] = {
    {kCmdCustomizeCompassCard, kMsgCustomizeFields}, {kCmdCustomizeLargeData, kMsgCustomizeFields},
    {kCmdCustomizeSpeedometer, kMsgCustomizeFields}, {kCmdCustomizeHeadingRose, kMsgCustomizeFields},
    {kCmdCustomizeRoadView, kMsgCustomizeFields},    {kCmdCustomizePositionTrip, kMsgCustomizeFields},
    {kCmdCustomizeMap, kMsgMapCustomize},            {kCmdCreateRoute, kMsgCreateRoute},
    {kCmdActivateRoute, kMsgActivateRoute},          {kCmdDeactivateRoute, kMsgDeactivateRoute},
    {kCmdViewEditRoute, kMsgViewEditRoute},          {kCmdReverseRoute, kMsgReverseRoute},
    {kCmdDeleteRoute, kMsgDeleteRoute},              {kCmdActivateBacktrack, kMsgActivateBacktrack},
    {kCmdDeactivateBacktrack, kMsgDeactivateBacktrack}, {kCmdAdvanceLeg, kMsgAdvanceLeg},
    {kCmdSaveTrackToRoute, kMsgSaveTrackToRoute},    {kCmdMapViewRoute, kMsgMapViewRoute},
    {kCmdSelectLeg, kMsgSelectLeg},                  {kCmdVerticalProfile, kMsgVerticalProfile},
    {kCmdSaveRoute, kMsgSaveRoute},                  {kCmdReplaceRouteWaypoint, kMsgReplaceRouteWaypoint},
    {kCmdDeleteRouteWaypoint, kMsgDeleteRouteWaypoint}, {kCmdInsertRouteWaypoint, kMsgInsertRouteWaypoint},
    {kCmdDeleteSearchWaypoint, kMsgDeleteSearchWaypoint}, {kCmdEditSearchWaypoint, kMsgEditSearchWaypoint},
};

// The program message of a command handed to the screen beneath; nothing
// for none.
std::optional<gui::MessageType> MessageOf(uint16_t command) {
  // Each command stands once in the table, so the first hit is the only one; a second entry for a
  // command would be ignored.
  auto it = std::find_if(std::begin(kCommandMessages), std::end(kCommandMessages),
                         [command](const CommandMessage& m) { return m.command == command; });
  if (it == std::end(kCommandMessages)) return std::nullopt;
  return it->message;
}

// A direct call of the topmost window's handler, never through the queue.
void SendToTopWindow(gui::MessageType type) {
  gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
  // The receiver is whatever window is topmost at this moment. With no desktop, or no window on
  // it, the command is dropped silently.
  gui::GuiWidget* top = desktop ? desktop->TopWindow() : nullptr;
  if (top) top->Message(gui::GuiMessage(type));
}

// Runs after the menu has left the desktop: only the copied command and
// type code, never the menu.
void RunCommand(uint16_t command, uint16_t typeCode) {
  if (const std::optional<gui::MessageType> message = MessageOf(command)) {
    SendToTopWindow(*message);
    return;
  }
  switch (command) {
    case kCmdExit: QuitApplication(0); return;
    // The Mark screen takes the map cursor's position when the map is in
    // cursor mode.
    case kCmdMark: OpenScreen(NewMarkScreen(IsMapCursorMode())); return;
    case kCmdAlarms: OpenScreen(new (std::nothrow) AlarmsScreen); return;
    case kCmdProfileSource:
      // The argument tells the chooser whether the menu belonged to the map page: 1 for type code
      // 2, 0 for the others.
      OpenScreen(new (std::nothrow) ProfileSourceChooser(typeCode == kMenuMapPage ? 1 : 0));
      return;
    default:
      // The screens of the waypoint and setup groups, by their makers.
      if (const MenuScreenMaker make = FindMenuScreenMaker(command)) OpenScreen(make(typeCode));
      return;
  }
}

}  // namespace

ContextMenu::Layout ContextMenu::LayoutFor(int typeCode) {
  // The type code alone picks the builder. The builders read the program state on each call, so
  // two calls for one type can differ, for example after cursor mode was switched on.
  Layout layout = HasGeneralRows(typeCode) ? GeneralLayout(typeCode) : RouteLayout(typeCode);
  if (layout.rows.empty()) layout.rows = {kSetupRow, kAboutRow, kExitRow};
  return layout;
}

std::string ContextMenu::RowText(const Row& row) {
  std::string text = GetUiMessage(row.text);
  if (row.ellipsis) text += "...";
  return text;
}

// Delegating lets LayoutFor run once: the base class needs the rectangle before the body adds the
// rows, and both then come from the same reading of the program state.
ContextMenu::ContextMenu(int typeCode) : ContextMenu(uint16_t(typeCode), LayoutFor(typeCode)) {}

ContextMenu::ContextMenu(uint16_t typeCode, const Layout& layout)
    : TitledListScreen(layout.rect, GetUiMessage(text::kMenu), nullptr, false), typeCode_(typeCode) {
  SetCloseOnFocusLoss(1);
  list_ = new gui::GuiVerticalList(client_, kListId, kPickListStyle);
  // Select is the one list signal that Message handles, so the mask names just that one.
  list_->SetSignalMask(gui::SignalBit(gui::kSignalSelect));
  // Each row goes in front of the earlier ones: the bottom row first.
  const auto addRows = [this](const std::vector<Row>& rows) {
    // Rows A, B, C are added as C, B, A, which leaves A in front.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
      list_->Add(new gui::GuiTextItem(0, 0, RowText(*it).c_str(), it->command, kPickRowStyle, ListRowFont()), false);
  };
  // The blocks go in bottom first for the same reason: what lies under the separator, then the
  // separator, then the main rows, which end up on top.
  addRows(layout.belowSeparator);
  if (layout.separator) list_->Add(new gui::GuiSeparator, false);
  addRows(layout.rows);
  // Rows that do not all fit the window scroll, and the kit's bar shows it;
  // the window then widens by the bar, so that the rows keep their room.
  list_->SetScrollMode(gui::kScrollAutoVertical);
  if (list_->VerticalBar()) {
    // Subtracting the half from the whole width loses nothing when the width is odd: a bar of 15
    // would move the left edge by 7 and the right edge by 8.
    const int half = gui::kScrollBarWidth / 2;
    Resize(gui::GuiRect(rect_.left - half, rect_.top, rect_.right + gui::kScrollBarWidth - half, rect_.bottom));
    // The list was made for the old client area and has to be fitted to the widened one.
    list_->Resize(client_);
  }
  Add(list_, false);
  // selected_ is set directly, so that SelectedCommand names the top row before any selection
  // signal has been handled; with no rows it stays 0.
  if (gui::GuiWidget* top = list_->Rows().empty() ? nullptr : list_->Rows().front()) {
    list_->SetSelected(top);
    selected_ = top->Id();
  }
}

int ContextMenu::Message(const gui::GuiMessage& message) {
  if (gui::IsSignalType(message.type) && gui::SignalIdOf(message.type) == kListId &&
      gui::SignalNumberOf(message.type) == gui::kSignalSelect) {
    // The parameter can be stored as the command because the constructor gives each item its
    // command as widget id.
    selected_ = uint16_t(message.parameter);
    return 0;
  }
  if (gui::IsKeyPressed(message, gui::kKeyMenu)) {
    const std::vector<gui::GuiWidget*> rows = list_->Rows();
    // Highlight, focus and selected_ move together, so that a following ENTER acts on the top row.
    // A front row that takes no focus is still selected.
    if (!rows.empty()) {
      list_->SetSelected(rows.front());
      if (gui::GuiDesktop* desktop = gui::GuiDesktop::Instance(); desktop && rows.front()->AcceptsFocus())
        desktop->SetFocus(rows.front());
      selected_ = rows.front()->Id();
    }
    Invalidate();
    Redraw();
    return 0;
  }
  if (gui::IsKeyPressed(message, gui::kKeyEnter)) {
    // The list's current row is the command, even while its selection
    // signal is still queued behind this key.
    if (gui::GuiWidget* current = list_->Current()) selected_ = current->Id();
    CarryOut(selected_);
    return 0;
  }
  return TitledListScreen::Message(message);
}

void ContextMenu::CarryOut(uint16_t command) {
  // Copied while the member can still be read, because RunCommand needs it after Destroy.
  const uint16_t typeCode = typeCode_;
  if (command != kCmdDeleteSearchWaypoint) {
    // Taking the menu off now lets the screen beneath be the topmost window again, which is where
    // SendToTopWindow delivers. The parent test passes over a menu that does not sit directly on
    // the desktop.
    if (gui::GuiDesktop* desktop = gui::GuiDesktop::Instance(); desktop && Parent() == desktop)
      desktop->Remove(this, false);
  }
  Destroy();
  // From here on the menu may be deleted at any moment.
  RunCommand(command, typeCode);
}

void OpenContextMenu(int typeCode) {
  // Looked up before the menu is made, so that none is built without a desktop to take it. If the
  // allocation fails, nothing opens.
  gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
  if (!desktop) return;
  if (auto* menu = new (std::nothrow) ContextMenu(typeCode)) desktop->Add(menu, true);
}

}  // namespace ostrel
