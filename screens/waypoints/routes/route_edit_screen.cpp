/*
 * Edits a route on a private copy of its points and writes it back to the route store on saving.
 * Each change goes through points_ and legs_, after which BuildList recreates the rows and
 * refreshes the leg strip. A new point arrives in two steps: OpenWaypointList notes the kind of
 * edit and opens the find list, and the chosen waypoint later comes back as a message to
 * TakeChosenPoint. Focus moves between the list and the save button, with focusWrap_ telling that
 * the button has it.
 */
#include "screens/waypoints/routes/route_edit_screen.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "frame/base/critical_section.h"
#include "frame/language/font_roles.h"
#include "frame/language/ui_messages.h"
#include "frame/device/memory_dat.h"
#include "frame/device/map_refresh_flags.h"
#include "frame/texts/text_ids.h"
#include "navigation/stores/waypoint_store.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/controls/gui_prompt.h"
#include "platform/gui/controls/gui_text_button.h"
#include "platform/gui/controls/gui_text_item.h"
#include "platform/gui/controls/gui_text_part.h"
#include "screens/common/screen_messages.h"
#include "screens/nav/menu/context_menu.h"
#include "screens/nav/menu/menu_commands.h"
#include "navigation/guidance/destination_caption.h"
#include "screens/waypoints/edit/waypoint_mark_screen.h"
#include "screens/waypoints/find/find_source_list_screen.h"
#include "screens/waypoints/edit/route_upkeep.h"
#include "screens/waypoints/find/select_region_screen.h"
#include "ui/dialogs/message_box.h"
#include "ui/base/standard_fonts.h"
#include "ui/dialogs/yes_no_dialog.h"
#include "ui/base/list_styles.h"

namespace ostrel {
namespace {

// The first menu is for a row that holds a point, the second for a row past the last point.
constexpr int kMenuPointRow = 23;
constexpr int kMenuAppendRow = 24;
constexpr int kMostDashes = 14;

const gui::GuiRect kListRect(4, 40, 234, 198);
const gui::GuiRect kSaveRect(53, 204, 178, 232);

// A null or unattached widget leaves the focus where it is.
void FocusOn(gui::GuiWidget* widget) {
  if (gui::GuiDesktop* desktop = gui::GuiDesktop::Instance(); desktop && widget && widget->IsAttached())
    desktop->SetFocus(widget);
}

}  // namespace

RoutePointList::RoutePointList(const gui::GuiRect& rect, RouteEditScreen* screen)
    : GuiVerticalList(rect, RouteEditScreen::kListId, gui::kFrameThin), screen_(screen) {}

// Handles the keys that leave the list or jump within it; the rest stay with the base list. UP on
// the first row goes to the last point, not the last row: with 4 legs that is index 4. With no leg
// the key is swallowed. LEFT and RIGHT reach the save button from any row.
int RoutePointList::Message(const gui::GuiMessage& message) {
  if (message.type != gui::kMsgKeyDown || gui::IsTypedCharacter(message)) return GuiVerticalList::Message(message);
  const gui::GuiWidget* row = Current();
  switch (message.parameter) {
    case gui::kKeyUp:
      if (CurrentIndex() != 0) break;
      if (screen_->legs_ > 0) {
        const int last = std::min<int>(screen_->legs_, RouteEditScreen::kRows - 1);
        SetSelected(last);
        screen_->SelectRow(RouteEditScreen::kFirstRowId + last);
      }
      return 0;
    case gui::kKeyDown:
      if (!row || row->Id() != RouteEditScreen::kLastRowId) break;
      screen_->WrapToButton();
      return 0;
    case gui::kKeyLeft:
    case gui::kKeyRight:
      screen_->WrapToButton();
      return 0;
    default:
      break;
  }
  return GuiVerticalList::Message(message);
}

RouteEditScreen::RouteEditScreen(const char* title, int route) : TitledScreen(title, true), route_(int16_t(route)) {
  // legs_ is the number of points less one: the points sit at 0 to legs_, 0 means a lone point and
  // -1 an empty route.
  legs_ = int16_t(CopyTravelPoints(route, points_));
  // Some empty rows after the points stay selectable: 3 legs allow row ids up to 8, or up to
  // kLastRowId if that is lower.
  lastUsableRow_ = int16_t(std::min<int>(legs_ + 5, kLastRowId));
  save_ = new gui::GuiTextButton(kSaveRect, GetUiMessage(text::kSaveRoute), kSaveId, gui::kStyleEnabled, ListRowFont());
  AddToEnd(save_, false);
  // Comes before BuildList, which writes the leg texts into the strip.
  strip_.Build(this);
  BuildList();
}

std::string RouteEditScreen::DashedRow() const {
  const gui::GuiFont* font = RoleFontOf(UnnamedFontRole::kEmptySlot);
  if (!font) font = gui::DefaultTextFont();
  const int width = gui::MeasureText("- ", font);
  // As many dashes as the row holds beside the list's scroll bar.
  const int room = kListRect.Width() - 2 - gui::kScrollBarWidth - 2 * gui::GuiPrompt::kTextMargin -
                   gui::MeasureText(" ", font);
  // A room of 200 pixels with a 12 pixel dash would hold 16, cut to 14; with a 20 pixel dash it
  // holds 10. A zero width skips the division and takes the full 14.
  const int n = width > 0 ? std::min(room / width, kMostDashes) : kMostDashes;
  std::string row = " ";
  for (int k = 0; k < n; ++k) row += "- ";
  return row;
}

// Replaces the whole list instead of changing rows. The selection survives in selectedRow_, which
// is first brought back into the usable range because a deletion may have shortened it.
void RouteEditScreen::BuildList() {
  if (list_) list_->Destroy();
  list_ = new RoutePointList(kListRect, this);
  list_->SetScrollMode(gui::kScrollAutoVertical);
  const gui::GuiFont* font = RoleFontOf(UnnamedFontRole::kEmptySlot);
  const std::string dashes = DashedRow();
  for (int k = 0; k < kRows; ++k) {
    char name[kRoutePointNameBytes] = {};
    // With legs_ at 2, rows 0 to 2 show names and the others dashes.
    if (k <= legs_) GetWaypointDisplayName(points_[size_t(k)].waypoint, name, sizeof name);
    const char* text = k <= legs_ ? name : dashes.c_str();
    list_->AddToEnd(new gui::GuiTextItem(0, 0, text, uint16_t(kFirstRowId + k), kOwnTextPickRowStyle, font), false);
  }
  Add(list_, false);
  selectedRow_ = int16_t(std::clamp<int>(selectedRow_, kFirstRowId, lastUsableRow_));
  selectedPoint_ = int16_t(selectedRow_ - kFirstRowId);
  list_->SetSelected(selectedPoint_);
  // While the save button has the focus it keeps it, so callers that want the list focused clear
  // focusWrap_ first.
  if (!focusWrap_) FocusOn(list_->Current());
  ShowLegNumber();
  ShowLegData();
  Invalidate();
  Redraw();
}

void RouteEditScreen::ShowLegNumber() { strip_.ShowLegNumber(MakeRouteLegTexts(points_, legs_, selectedPoint_)); }

void RouteEditScreen::ShowLegData() { strip_.ShowLegData(MakeRouteLegTexts(points_, legs_, selectedPoint_)); }

// An id outside the list is ignored. A row past the last usable one is not selected: the focus
// goes to the save button and the old selection stays.
void RouteEditScreen::SelectRow(int rowId) {
  if (rowId < kFirstRowId || rowId > kLastRowId) return;
  if (rowId > lastUsableRow_) {
    WrapToButton();
    return;
  }
  selectedRow_ = int16_t(rowId);
  selectedPoint_ = int16_t(rowId - kFirstRowId);
  ShowLegNumber();
  ShowLegData();
  Invalidate();
  Redraw();
}

void RouteEditScreen::WrapToButton() {
  focusWrap_ = 1;
  FocusOn(save_);
}

void RouteEditScreen::OpenWaypointList(EditKind kind) {
  // Indexed by the edit kind, so the order must match the values of EditKind.
  static constexpr TextId kTitles[] = {text::kInsertWpt, text::kReplaceWpt, text::kAddWpt};
  // Kept until the chosen waypoint arrives, when TakeChosenPoint decides by it what to do.
  pendingKind_ = kind;
  OpenScreen(new (std::nothrow) FindSourceListScreen(GetUiMessage(kTitles[kind]), kPurposeRoutePoint));
}

void RouteEditScreen::InsertPoint(RoutePointRef point) {
  const int p = selectedPoint_;
  // A point may go right behind the last one but no further, which would leave a gap.
  if (p > legs_ + 1) return;
  if (legs_ >= kMostEditedLegs) {
    ShowMessageBox(GetUiMessage(text::kRouteFull), GetUiMessage(text::kWarning), this, kBoxUntilKey);
    return;
  }
  ++legs_;
  // Runs from the end so that no point is overwritten before it is moved: inserting X at 1 into A
  // B C moves C to 3, then B to 2, and gives A X B C.
  for (int k = legs_; k > p; --k) points_[size_t(k)] = points_[size_t(k - 1)];
  points_[size_t(p)] = point;
  // Follows the point that was selected, now one row lower.
  ++selectedRow_;
}

void RouteEditScreen::ReplacePoint(RoutePointRef point) {
  if (selectedPoint_ <= legs_) points_[size_t(selectedPoint_)] = point;
}

// The point goes right behind the last one, whichever empty row was selected. From an empty route
// legs_ rises from -1 to 0, which makes it point 0.
void RouteEditScreen::AppendPoint(RoutePointRef point) {
  if (legs_ >= kMostEditedLegs) return;
  ++legs_;
  points_[size_t(legs_)] = point;
  ++selectedRow_;
}

void RouteEditScreen::TakeChosenPoint(const gui::GuiMessage& message) {
  // The message carries the waypoint slot in word and the kind of route point in parameter. A slot
  // out of range or without a stored record is dropped before the route is touched.
  const int waypoint = int(message.word);
  WaypointRecord record{};
  if (selectedRow_ > lastUsableRow_ || waypoint < 0 || waypoint >= kWaypointSlots ||
      WaypointStore::Get(record, waypoint) == 0)
    return;
  const RoutePointRef point{uint16_t(message.parameter), int16_t(waypoint)};
  switch (pendingKind_) {
    case kInsert: InsertPoint(point); break;
    case kReplace: ReplacePoint(point); break;
    case kAppend: AppendPoint(point); break;
  }
  lastUsableRow_ = int16_t(std::min<int>(legs_ + 5, kLastRowId));
  focusWrap_ = 0;
  BuildList();
  // A lone point does not set the flag; SaveRoute would refuse such a route anyway.
  if (legs_ >= 1) modified_ = 1;
}

void RouteEditScreen::DeletePoint() {
  const int p = selectedPoint_;
  if (legs_ < 0 || p > legs_) return;
  modified_ = 1;
  // Closes the gap from the front: deleting index 1 of A B C moves C to 1, and the freed last
  // entry is reset. Deleting the lone point takes legs_ to -1.
  for (int k = p; k < legs_; ++k) points_[size_t(k)] = points_[size_t(k + 1)];
  points_[size_t(legs_)] = RoutePointRef{0, -1};
  --legs_;
  lastUsableRow_ = int16_t(std::min<int>(legs_ + 5, kLastRowId));
  // Selects the point before the deleted one, or stays on the first row.
  selectedRow_ = int16_t(std::max<int>(kFirstRowId, selectedRow_ - 1));
  focusWrap_ = 0;
  BuildList();
}

// Returns false, with the screen still open, when there are fewer than two points. Otherwise the
// stored route is deleted and rebuilt from the copy.
bool RouteEditScreen::SaveRoute(bool closing) {
  if (legs_ < 1) {
    ShowMessageBox(GetUiMessage(text::kNeedTwoPoints), GetUiMessage(text::kAttention), this, kBoxUntilKey);
    focusWrap_ = 0;
    FocusOn(list_ ? list_->Current() : nullptr);
    return false;
  }
  int active = -1;
  const bool followed = GetActiveRoute(active) && active == route_;
  int built = 0;
  {
    CriticalSectionGuard lock(GlobalDataLock());
    int leg = 0;
    // The active leg must be read before the delete below. It is kept if it lies at least one
    // before the last new leg: with 4 legs, 0 to 2 are kept and 3 is not.
    const bool keepLeg = followed && RouteStore::GetActiveLeg(route_, leg) && legs_ > 1 && leg <= legs_ - 2;
    RouteStore::Delete(route_);
    // The end is legs_ + 1 because there is one more point than legs: 2 legs pass 3 points.
    built = BuildRouteFromPoints(route_, std::vector<RoutePointRef>(points_.begin(), points_.begin() + legs_ + 1));
    if (built && keepLeg) RouteStore::SetActiveLeg(route_, leg);
  }
  // Guidance cannot go on along a route that was deleted and not rebuilt.
  if (followed && !built) StopRouteNavigation();
  SaveMemoryDat();
  modified_ = 0;
  if (closing) {
    Destroy();
    // Uses a local, not a member, since the screen has been destroyed by now.
    if (followed) RequestMapRefresh(kMapRefreshFull | kMapRefreshWaypoints);
  }
  return true;
}

// An unchanged route leaves at once. Any answer but yes, or a dialog that could not be created,
// leaves without saving.
int RouteEditScreen::LeaveKey(const gui::GuiMessage& message) {
  if (!modified_) return TitledScreen::Message(message);
  auto* dialog = new (std::nothrow) YesNoDialog(GetUiMessage(text::kRouteNotSaved), GetUiMessage(text::kAttention), this, 0);
  if (!dialog || dialog->Run() != kAnswerYes) return TitledScreen::Message(message);
  // SaveRoute closes the screen itself here, so the key is not passed on. The other leaving keys
  // save first and then go to the base class, unless the save was refused.
  if (message.parameter == gui::kKeyEsc) {
    SaveRoute(true);
    return 0;
  }
  if (!SaveRoute(false)) return 0;
  return TitledScreen::Message(message);
}

int RouteEditScreen::Message(const gui::GuiMessage& message) {
  if (message.type == gui::SignalType(kListId, gui::kSignalSelect) && message.source == list_) {
    SelectRow(message.parameter);
    return 0;
  }
  if (message.type == gui::SignalType(kSaveId, gui::kSignalClicked) && message.source == save_) {
    SaveRoute(true);
    return 0;
  }
  switch (message.type) {
    case gui::kMsgFocusGained: {
      const int result = TitledScreen::Message(message);
      Invalidate();
      Redraw();
      return result;
    }
    case kMsgWaypointChosen: TakeChosenPoint(message); return 0;
    case kMsgSaveRoute: SaveRoute(true); return 0;
    case kMsgInsertRouteWaypoint: OpenWaypointList(kInsert); return 0;
    case kMsgReplaceRouteWaypoint:
      if (selectedPoint_ <= legs_) OpenWaypointList(kReplace);
      return 0;
    case kMsgDeleteRouteWaypoint: DeletePoint(); return 0;
    default: break;
  }
  if (message.type != gui::kMsgKeyDown || gui::IsTypedCharacter(message)) return TitledScreen::Message(message);
  switch (message.parameter) {
    case gui::kKeyEnter:
      // ENTER replaces the point on a filled row and appends on an empty one.
      OpenWaypointList(selectedPoint_ > legs_ ? kAppend : kReplace);
      return 0;
    case gui::kKeyMenu:
      OpenContextMenu(selectedPoint_ <= legs_ ? kMenuPointRow : kMenuAppendRow);
      return 0;
    case gui::kKeyUp:
    case gui::kKeyDown:
      // Leads back from the save button into the list: UP enters at the last usable row, DOWN at
      // the first. The flag is cleared first, so later list rebuilds focus the list again.
      if (focusWrap_) {
        focusWrap_ = 0;
        const int row = message.parameter == gui::kKeyUp ? lastUsableRow_ : kFirstRowId;
        list_->SetSelected(row - kFirstRowId);
        FocusOn(list_->Current());
        SelectRow(row);
      }
      return 0;
    case gui::kKeyMark:
      OpenScreen(new (std::nothrow) WaypointMarkScreen(GetUiMessage(text::kMark), nullptr));
      return 0;
    case gui::kKeyEsc:
    case gui::kKeyPage:
    case gui::kKeyLog:
      return LeaveKey(message);
    default:
      return TitledScreen::Message(message);
  }
}

}  // namespace ostrel
