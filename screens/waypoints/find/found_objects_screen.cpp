/*
 * Shows the named objects of one search group as a list, with a panel for the position of the
 * selected one. Unless the list is wanted at once, the first focus opens the name dialog, and its
 * text comes back as kMsgTextEntered and becomes the filter for ShowNames. ShowNames rebuilds the
 * list from scratch, and ShowSelection then brings latitude_, longitude_ and the panel in line
 * with the selected row. ESC leads from the results back to the dialog, or closes the screen if
 * there is nothing to go back for.
 */
#include "screens/waypoints/find/found_objects_screen.h"

#include <new>

#include "platform/gui/text/text_codec.h"
#include "frame/language/ui_messages.h"
#include "frame/settings/settings_fields.h"
#include "frame/settings/settings_store.h"
#include "frame/texts/text_ids.h"
#include "geodesy/datums/datum_conversion.h"
#include "mapdb/search/attribute_table.h"
#include "mapdb/search/record_search.h"
#include "frame/device/map_refresh_flags.h"
#include "screens/common/screen_messages.h"
#include "screens/waypoints/details/goto_question.h"
#include "navigation/stores/waypoint_store.h"
#include "platform/gui/base/gui_constants.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/controls/gui_prompt.h"
#include "screens/nav/menu/context_menu.h"
#include "screens/waypoints/details/object_details_screen.h"
#include "navigation/stores/store_coordinate_waypoint.h"
#include "screens/waypoints/find/find_by_list_screen.h"
#include "screens/waypoints/find/find_by_name_dialog.h"
#include "screens/waypoints/find/map_search_screen.h"
#include "screens/waypoints/search/entry_location.h"
#include "mapdb/search/name_compare.h"
#include "screens/waypoints/search/poi_name_list.h"
#include "screens/waypoints/search/record_cursor.h"
#include "screens/waypoints/find/select_region_screen.h"
#include "ui/dialogs/message_box.h"
#include "ui/base/program_messages.h"
#include "ui/base/screen_focus.h"
#include "ui/base/standard_fonts.h"
#include "frame/language/text_cut.h"

namespace ostrel {
namespace {

// The list ends one line above the panel, which starts at 264.
constexpr int kFoundListBottom = 263;
constexpr uint16_t kFoundListStyle = 0x0008;
constexpr uint16_t kNothingStyle = 0x4041;
constexpr gui::MessageType kListSelection = gui::SignalType(kFoundObjectsListId, gui::kSignalSelect);
const gui::GuiRect kFoundPanelRect(0, 264, 239, 319);

}  // namespace

FoundObjectsScreen::FoundObjectsScreen(uint8_t group, uint8_t purpose, const char* caption, uint8_t category,
                                       uint8_t subcategory, int listAtOnce)
    : ResultListScreen(caption, group, purpose),
      category_(category),
      subcategory_(subcategory),
      listAtOnce_(listAtOnce != 0 ? 1 : 0) {
  // The panel has to be set up before ShowNames, which already updates or clears it through
  // ShowSelection.
  panel_.Init(kFoundPanelRect, gui::kFrameThin, this, nullptr);
  if (listAtOnce_ != 0) ShowNames(" ", 0);
}

// Hides the category on the map again, but only if this screen made it visible; one that was
// already shown stays shown. The table and range are checked anew, since the table is looked up
// again here.
FoundObjectsScreen::~FoundObjectsScreen() {
  if (categoryShown_ == 0) return;
  AttributeTable* table = RecordCursor::ForMapSetGroup(group_).Table;
  if (table != nullptr && table->Search && category_ < table->Search->RangeCount())
    table->Search->Ranges[category_].shown = 0;
  RequestMapRefresh(kMapRefreshFull);
}

// Each widget is taken out of the screen before it is deleted, and the pointers go back to null
// because Message and ShowNames test them.
void FoundObjectsScreen::RemoveList() {
  // Deleting the list also drops a continuation it posted to itself.
  if (list_ != nullptr) {
    Remove(list_, false);
    delete list_;
    list_ = nullptr;
  }
  if (nothing_ != nullptr) {
    Remove(nothing_, false);
    delete nothing_;
    nothing_ = nullptr;
  }
}

// Replaces the list and the "no objects" prompt, so rows and names taken from the old list must
// not be used afterwards. With no match list_ still exists but is empty, and the prompt takes the
// focus; found_ tells the two cases apart.
void FoundObjectsScreen::ShowNames(const char* filter, int direction) {
  RemoveList();
  const gui::GuiRect client = ClientRect();
  list_ = new PoiNameList(gui::GuiRect(client.left, client.top, client.right, kFoundListBottom), filter,
                          kFoundObjectsListId, kFoundListStyle, group_, category_, subcategory_, direction);
  list_->SetSingleByteText(true);  // the map's names
  Add(list_, false);
  found_ = int16_t(list_->RowCount());
  selectedId_ = list_->SelectedRow() != nullptr ? list_->SelectedRow()->Id() : 0;
  ShowSelection(false);
  if (found_ == 0) {
    nothing_ = new gui::GuiPrompt(kNothingFoundRect, GetUiMessage(text::kNoObjects), kFoundObjectsNothingId, kNothingStyle,
                                  DefaultTextFont());
    Add(nothing_, false);
    // The constructor calls this too, so the focus is moved only once the screen is attached;
    // otherwise kMsgFocusGained sets it later.
    if (gui::GuiDesktop* desktop = gui::GuiDesktop::Instance(); desktop != nullptr && IsAttached())
      desktop->SetFocus(nothing_);
  } else if (gui::GuiDesktop* desktop = gui::GuiDesktop::Instance(); desktop != nullptr && IsAttached()) {
    desktop->SetFocus(list_);
  }
}

// False without a list, without a selected row, or when the object has no position to be found;
// the caller must then not use the coordinates.
bool FoundObjectsScreen::LocateSelected(double& latitude, double& longitude) {
  PoiNameRow* row = list_ != nullptr ? list_->SelectedRow() : nullptr;
  return row != nullptr && LocateObject(RecordCursor::ForMapSetGroup(group_), row->Object(), latitude, longitude);
}

// Needs a list with a selected row; neither is checked here.
const char* FoundObjectsScreen::SelectedName() const { return list_->SelectedRow()->Name(); }

gui::GuiWidget* FoundObjectsScreen::ResultList() const { return list_; }

void FoundObjectsScreen::ShowSelection(bool redraw) {
  if (LocateSelected(latitude_, longitude_)) {
    panel_.Update(false, latitude_, longitude_, redraw);
  } else {
    // Both coordinates go back to zero, so the position of the row selected before is not carried
    // over to this one.
    latitude_ = longitude_ = 0;
    panel_.Clear();
  }
}

void FoundObjectsScreen::OpenNameDialog(const char* initialText) {
  // dialog_ is kept so that kMsgTextEntered can read the text, and so that gaining focus without a
  // list does not open a second dialog.
  dialog_ = new (std::nothrow) FindByNameDialog(group_, caption_.c_str(), kNameDialogChars, initialText, category_,
                                                subcategory_, 0);
  OpenScreen(dialog_);
}

int FoundObjectsScreen::StoreSelectedAt(int slot, double latitude, double longitude) {
  // The waypoint takes the icon of the object's record.
  PoiNameRow* row = list_->SelectedRow();
  // The table is moved to the row's record first, because the icon is read from the table's
  // current result.
  list_->Table()->SeekResult(row->Record(), int(category_));
  const uint8_t icon = list_->CurrentIcon();
  // The waypoint's name is its text in the language, made of the map's name.
  return StoreCoordinateWaypointWithIcon(slot, latitude, longitude, gui::SingleByteTextIn(row->Name()).c_str(), icon);
}

// Destroy comes before the focus change and the delivery, so both go to the window beneath. The
// waypoint number travels in word, while parameter is passed on as given.
void FoundObjectsScreen::AnswerWaypoint(int16_t parameter, int waypoint) {
  gui::GuiMessage answer(kMsgWaypointChosen, parameter);
  answer.word = uintptr_t(waypoint);
  Destroy();
  if (gui::GuiDesktop* desktop = gui::GuiDesktop::Instance())
    if (gui::GuiWidget* top = desktop->TopWindow()) desktop->SetFocus(top);
  DeliverToTopWindow(answer);
}

void FoundObjectsScreen::ActOnOtherPurpose() {
  PoiNameRow* row = list_->SelectedRow();
  if (row == nullptr) return;
  AttributeTable* table = list_->Table();
  // Opening the details also makes the category visible on the map. categoryShown_ is set only if
  // the flag was 0, which tells the destructor whether to undo it.
  if (table != nullptr && table->Search && category_ < table->Search->RangeCount() &&
      table->Search->Ranges[category_].shown == 0) {
    table->Search->Ranges[category_].shown = 1;
    RequestMapRefresh(kMapRefreshFull);
    categoryShown_ = 1;
  }
  OpenScreen(ObjectDetailsScreen::ObjectDetailsScreenForRecord(caption_.c_str(), latitude_, longitude_, group_,
                                                               row->Record()));
}

void FoundObjectsScreen::JumpToInitial(int direction) {
  PoiNameRow* row = list_ != nullptr ? list_->SelectedRow() : nullptr;
  if (row == nullptr) return;
  // The letter is copied out before ShowNames deletes the row it came from. An empty name counts
  // as a blank.
  const char letter = NextInitialLetter(row->Name()[0] != 0 ? row->Name()[0] : ' ', direction);
  const char filter[2] = {letter, 0};
  // Stepping back (-1) builds the list with direction 1, any other step with 0.
  ShowNames(filter, direction == -1 ? 1 : 0);
  Invalidate();
  Redraw();
}

int FoundObjectsScreen::Message(const gui::GuiMessage& message) {
  switch (message.type) {
    case gui::kMsgFocusGained: {
      // The base class handles the focus first; its result is kept and returned after the screen
      // has set its own focus.
      const int result = CaptionedScreen::Message(message);
      if (list_ != nullptr) {
        selectedId_ = list_->SelectedRow() != nullptr ? list_->SelectedRow()->Id() : 0;
        ShowSelection(false);
        FocusWithin(found_ > 0 ? static_cast<gui::GuiWidget*>(list_) : nothing_);
        Invalidate();
        Redraw();
      } else if (dialog_ == nullptr) {
        OpenNameDialog(nullptr);
      }
      return result;
    }
    case kListSelection:
      selectedId_ = uint16_t(message.parameter);
      ShowSelection(true);
      return 0;
    case kMsgTextEntered: {
      FindByNameDialog* dialog = dialog_;
      dialog_ = nullptr;
      std::string filter = dialog != nullptr ? CutText(GetEntryFieldText(dialog), kNameDialogChars) : std::string();
      // An empty text, or a missing dialog, becomes a blank, the same filter the constructor uses
      // to list the names at once.
      if (filter.empty()) filter = " ";
      ShowNames(filter.c_str(), 0);
      Invalidate();
      Redraw();
      return 0;
    }
    default:
      return ResultListScreen::Message(message);
  }
}

bool FoundObjectsScreen::OwnKey(const gui::GuiMessage& message) {
  switch (message.parameter) {
    case gui::kKeyUp:
    // Repeats the lookup for the selected row and redraws the panel at once.
    case gui::kKeyDown:
      ShowSelection(true);
      return true;
    case gui::kKeyEsc:
      // With no results, or a list that was opened without a dialog, ESC closes the screen.
      // Otherwise the dialog opens again with the selected name as its text.
      if (found_ == 0 || listAtOnce_ != 0) {
        Destroy();
      } else {
        // Ends the list's search before the dialog starts searches of its own.
        if (list_->Table() != nullptr) list_->Table()->ResetSearch();
        const std::string name = list_->SelectedRow() != nullptr ? list_->SelectedRow()->Name() : "";
        OpenNameDialog(name.c_str());
      }
      return true;
    case gui::kKeyLog:
      // Without results there is no row to go to, but the key still counts as handled.
      if (found_ > 0) GotoSelected();
      return true;
    default:
      return false;
  }
}

}  // namespace ostrel
