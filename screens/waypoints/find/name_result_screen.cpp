/*
 * Pages through one search group's table with a row list, the name searches and the location
 * lookups all working on one record cursor. The constructor builds the list without showing it:
 * the first focus opens the name dialog, and the text that comes back moves the cursor, after
 * which the rows are read again and the address line and bearing panel follow the selected row.
 * The overrides for locating, naming, storing and answering supply ResultListScreen with what it
 * needs about the selected row. Because the database position is shared state, it is saved before
 * the details open and put back on a later message.
 */
#include "screens/waypoints/find/name_result_screen.h"

#include <cstring>
#include <new>

#include "platform/gui/text/text_codec.h"
#include "frame/language/ui_messages.h"
#include "frame/settings/settings_fields.h"
#include "frame/settings/settings_store.h"
#include "frame/texts/text_ids.h"
#include "geodesy/datums/datum_conversion.h"
#include "mapdb/config/mapset/name_table.h"
#include "mapdb/db/db_engine.h"
#include "mapdb/search/attribute_table.h"
#include "mapdb/config/map/layer_record.h"
#include "mapview/view/map_set.h"
#include "screens/common/screen_messages.h"
#include "screens/waypoints/details/goto_question.h"
#include "navigation/stores/waypoint_store.h"
#include "platform/gui/base/gui_constants.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/controls/gui_prompt.h"
#include "screens/nav/menu/context_menu.h"
#include "screens/waypoints/details/object_details_screen.h"
#include "navigation/stores/store_coordinate_waypoint.h"
#include "screens/waypoints/edit/waypoint_mark_screen.h"
#include "screens/waypoints/find/find_by_list_screen.h"
#include "screens/waypoints/find/find_by_name_dialog.h"
#include "screens/waypoints/find/map_search_screen.h"
#include "screens/waypoints/search/entry_location.h"
#include "mapdb/search/name_compare.h"
#include "screens/waypoints/search/name_record_list.h"
#include "mapdb/search/search_group_lookups.h"
#include "screens/waypoints/find/select_region_screen.h"
#include "screens/waypoints/find/street_address_screen.h"
#include "ui/dialogs/message_box.h"
#include "ui/base/program_messages.h"
#include "ui/base/screen_focus.h"
#include "ui/base/standard_fonts.h"
#include "frame/language/text_cut.h"
#include "ui/base/list_styles.h"
#include "screens/waypoints/search/poi_name_list.h"

namespace ostrel {
namespace {

// The areas meet without overlapping: with an address line the list ends at 237, the line takes
// 238 to 267 and the panel starts at 268; without one the list itself runs down to 267.
constexpr int kAddressLineTop = 238, kAddressLineBottom = 267;
constexpr int kListBottomWithAddress = 237, kResultListBottom = 267;
// The kMsgWaypointStored parameter on which Message() puts the saved database position back.
constexpr int16_t kDetailsLeft = 27;
const gui::GuiRect kResultPanelRect(0, 268, 239, 319);

}  // namespace

NameResultScreen::NameResultScreen(uint8_t group, uint8_t purpose, const char* caption, int unusedA, int unusedB)
    : ResultListScreen(caption, group, purpose) {
  (void)unusedA;
  (void)unusedB;
  // Set before anything else, since both the address check below and the row list work from this
  // cursor.
  cursor_ = RecordCursor::ForMapSetGroup(group);
  // Group may be null, so it is tested before its address data is read. The result is handed on to
  // each name dialog.
  prefixOnly_ = cursor_.Group != nullptr && cursor_.Group->AddressInfo != 0 &&
                AddressRecordHasNumbers(cursor_.Group->WordLists.get());
  const gui::GuiRect client = ClientRect();
  const bool address = AddressListMode() != 0;
  if (address) {
    addressLine_ = new gui::GuiPrompt(gui::GuiRect(client.left, kAddressLineTop, client.right, kAddressLineBottom), "",
                                      0, gui::kFrameNone | gui::kJustifyLeft, ListRowFont());
    addressLine_->SetSingleByteText(true);  // the row's cities, from the map
    Add(addressLine_, false);
  }
  // Not added to the screen yet; ShowRowList() does that once the name dialog is done. The row
  // count and the first selection are taken from it before then.
  list_ = new NameRecordList(
      gui::GuiRect(client.left, client.top, client.right, address ? kListBottomWithAddress : kResultListBottom),
      kNameResultListId, kSunkPickListStyle, kNameResultRows, true, cursor_, 0,
      // The street list of the street address screen lists the streets
      // that hold house numbers; Find By's street search lists them all.
      purpose == kPurposeAnswerScreen && cursor_.IsStreetTable());
  list_->SetSingleByteText(true);  // the map's names
  rowCount_ = list_->RowCount();
  panel_.Init(kResultPanelRect, gui::kFrameThin, this, nullptr);
  ShowSelection(true, false);
  // An empty table gets the message instead of the dialog. With listPending_ at 0 ShowRowList()
  // returns at once, so the empty list is never added, and with firstFocus_ at 0 the first focus
  // opens no dialog. ESC then closes the screen.
  if (rowCount_ == 0) {
    nothing_ = new gui::GuiPrompt(kNothingFoundRect, GetUiMessage(text::kNoObjects), kNameResultNothingId,
                                  gui::kFrameNone | gui::kJustifyCenter, DefaultTextFont());
    Add(nothing_, false);
    listPending_ = 0;
    firstFocus_ = 0;
  }
}

NameResultScreen::~NameResultScreen() {
  // The row list belongs to the screen once it was added; before that it
  // is ours alone.
  if (list_ != nullptr && list_->Parent() == nullptr) delete list_;
}

// Null while the table has no rows, so callers that can run on an empty list must test the result.
AddressListItem* NameResultScreen::SelectedRow() const {
  return list_ != nullptr && rowCount_ > 0 ? list_->SelectedRow() : nullptr;
}

// Without a selected row the city line is emptied and the panel cleared; a row that cannot be
// located keeps its city line but also clears the panel, so no bearing of an earlier row stays
// behind.
void NameResultScreen::ShowSelection(bool preferCursor, bool redraw) {
  AddressListItem* row = SelectedRow();
  if (AddressListMode() != 0 && addressLine_ != nullptr) {
    addressLine_->SetText(row != nullptr ? row->CityLine() : "");
    if (redraw) addressLine_->Redraw();
  }
  double latitude = 0, longitude = 0;
  if (row != nullptr && LocateEntry(cursor_, row->Reference(), latitude, longitude)) {
    panel_.Update(preferCursor, latitude, longitude, redraw);
  } else {
    panel_.Clear();
  }
}

void NameResultScreen::RedrawAll() {
  Invalidate();
  Redraw();
}

// A dialog_ that is not null means that its text is still awaited; the focus handler relies on
// this. If the allocation fails it stays null, and the next focus shows the rows without a search.
void NameResultScreen::OpenNameDialog(const char* initialText) {
  dialog_ = new (std::nothrow) FindByNameDialog(group_, caption_.c_str(), kNameDialogChars, initialText, kNoSubcategoryFilter,
                                                kNoSubcategoryFilter, prefixOnly_ ? 1 : 0, list_->NumberedOnly());
  OpenScreen(dialog_);
}

// Takes effect once. Adding the list passes it to the screen, and the count and selection are then
// taken afresh.
void NameResultScreen::ShowRowList() {
  if (listPending_ == 0) return;
  listPending_ = 0;
  Add(list_, false);
  rowCount_ = list_->RowCount();
  ShowSelection(true, false);
}

void NameResultScreen::TextEntered() {
  // The screen gained the focus back before the dialog's text arrived.
  FindByNameDialog* dialog = dialog_;
  // Until here dialog_ was still set, so the focus handler left a pending list hidden; that is why
  // the rows are shown from this method.
  dialog_ = nullptr;
  ShowRowList();
  if (rowCount_ == 0) return;
  if (gui::GuiDesktop* desktop = gui::GuiDesktop::Instance()) desktop->SetFocus(list_);
  std::string text = dialog != nullptr ? CutText(GetEntryFieldText(dialog), kNameDialogChars) : std::string();
  // The search gets at least one character: empty input becomes a single blank. The next step
  // drops a trailing blank only from longer text whose length equals LastPrefixLength(): "MAIN "
  // goes out as "MAIN" if that length is 5, while a lone blank stays.
  if (text.empty()) text = " ";
  if (text.size() > 1 && text.back() == ' ' && int(text.size()) == LastPrefixLength()) text.pop_back();
  // Zero is the result after which the cursor's rows are read again. On any other the rows and the
  // panel stay as they were, and just the redraw follows.
  if (!FindRecordByName(cursor_, text, 2, 1)) {
    list_->RefreshRows();
    ShowSelection(true, true);
  }
  RedrawAll();
}

// Starts from the base part of the street name, so that a row with the base "Main" hands 'M' to
// NextInitialLetter(). Where the split fails or leaves no base, the first character of the whole
// name counts, and a blank if that is empty too.
void NameResultScreen::JumpToInitial(int direction) {
  AddressListItem* row = SelectedRow();
  if (row == nullptr || cursor_.Table == nullptr) return;
  const std::string name = CutText(row->Name(), kNameDialogChars);
  std::string canonical, base;
  if (!cursor_.Table->SplitStreetName(name, canonical, base) || base.empty()) base = name;
  const char initial = NextInitialLetter(base.empty() ? ' ' : base[0], direction);
  // The search by initial steps on through the initials (at most 128
  // times) until a name begins at or after the letter (at or before it
  // backward).
  if (!FindRecordByName(cursor_, std::string_view(&initial, 1), 0, direction)) {
    list_->RefreshRows();
    ShowSelection(true, true);
    RedrawAll();
  }
}

bool NameResultScreen::LocateSelected(double& latitude, double& longitude) {
  AddressListItem* row = SelectedRow();
  return row != nullptr && LocateEntry(cursor_, row->Reference(), latitude, longitude);
}

// Needs a selected row, as does StoreSelectedAt(): neither tests SelectedRow() for null.
const char* NameResultScreen::SelectedName() const { return SelectedRow()->Name(); }

gui::GuiWidget* NameResultScreen::ResultList() const { return list_; }

int NameResultScreen::StoreSelectedAt(int slot, double latitude, double longitude) {
  // The row's name is single-byte map text and is converted first. The converted string is a
  // temporary that lives until the call returns, so its pointer must not be kept beyond that.
  return StoreCoordinateWaypoint(slot, latitude, longitude, gui::SingleByteTextIn(SelectedRow()->Name()).c_str());
}

void NameResultScreen::AnswerWaypoint(int16_t parameter, int waypoint) {
  Answer(kMsgWaypointChosen, parameter, uintptr_t(waypoint), nullptr);
}

// The screen has to go before the answer is delivered, or it would itself be the top window. The
// message is a local built beforehand, so no member is read here after Destroy().
void NameResultScreen::Answer(gui::MessageType type, int16_t parameter, uintptr_t word, gui::GuiWidget* source) {
  gui::GuiMessage answer(type, parameter, nullptr, source);
  answer.word = word;
  Destroy();
  DeliverToTopWindow(answer);
}

void NameResultScreen::OpenDetails() {
  AddressListItem* row = SelectedRow();
  if (row == nullptr) return;
  // Saved before the lookups below, which work on the same cursor. A record of 0 and a type of -1
  // mark what could not be read, and Message() does not restore those.
  if (DbGetCurrentRecord(savedRecord_, cursor_.Database) != kDbOk) savedRecord_ = 0;
  if (DbGetCurrentRecordType(savedType_, cursor_.Database) != kDbOk) savedType_ = -1;
  double latitude = 0, longitude = 0;
  if (!LocateEntry(cursor_, row->Reference(), latitude, longitude)) return;
  RecordObjectRef object;
  if (!ResolveEntryObject(cursor_, row->Reference(), object)) return;
  // The layer of the object in the map set, its draw kind, and whether the
  // list reads the base map's database.
  MapSet* set = CurrentMapSet();
  // The first layer with the object's id wins. Without a map set or a match the details get layer
  // -1 and kind 0.
  int16_t layer = -1;
  uint8_t kind = 0;
  for (uint16_t i = 0; set != nullptr && i < set->LayerCount; ++i) {
    if (set->Layers[i].LayerId != object.layer) continue;
    layer = int16_t(i);
    kind = set->Layers[i].ObjectType;
    break;
  }
  const uint8_t baseMap = cursor_.Group != nullptr && cursor_.Group->MapIndex == 0 ? 1 : 0;
  const uint32_t reference[3] = {object.layer, object.objectId, object.subId};
  OpenScreen(ObjectDetailsScreen::ObjectDetailsScreenForResult(caption_.c_str(), row->Reference().address, group_,
                                                               latitude, longitude, 0, reference, kind, baseMap,
                                                               layer));
}

void NameResultScreen::ActOnOtherPurpose() {
  if (purpose_ == kPurposeAnswerScreen) return Answer(kMsgSearchScreenAnswer, int16_t(group_), 0, this);
  OpenDetails();
}

int NameResultScreen::Message(const gui::GuiMessage& message) {
  switch (message.type) {
    case gui::kMsgFocusGained: {
      // The flag is cleared before the dialog opens; otherwise the focus that returns when the
      // dialog closes would open it again.
      if (firstFocus_ != 0) {
        firstFocus_ = 0;
        const int result = CaptionedScreen::Message(message);
        if (rowCount_ > 0) OpenNameDialog(nullptr);
        return result;
      }
      if (dialog_ == nullptr) ShowRowList();
      const int result = CaptionedScreen::Message(message);
      // The list takes the keys; a list that has them already keeps them
      // on its selected row.
      if (listPending_ == 0 && list_ != nullptr && rowCount_ > 0) FocusWithin(list_);
      RedrawAll();
      return result;
    }
    case kMsgTextEntered:
      TextEntered();
      return 0;
    case kMsgWaypointStored:
      // Works on a copy of the address, so savedRecord_ keeps its value whatever the call does
      // through the pointer. The record type is set only after the record itself was restored.
      if (message.parameter == kDetailsLeft && rowCount_ > 0 && savedRecord_ != 0) {
        uint32_t address = savedRecord_;
        if (DbSetCurrentRecord(&address, cursor_.Database) == kDbOk && savedType_ >= 0)
          DbSetRecordScan(savedType_, cursor_.Database);
      }
      return 0;
    default:
      return ResultListScreen::Message(message);
  }
}

// True means that the key is used up, which holds for the arrow keys even when the selection
// display is not refreshed.
bool NameResultScreen::OwnKey(const gui::GuiMessage& message) {
  switch (message.parameter) {
    case gui::kKeyUp:
    case gui::kKeyDown:
      if (rowCount_ > 0 && message.target == this) {
        ShowSelection(true, true);
        RedrawAll();
      }
      return true;
    case gui::kKeyMark:
      OpenScreen(new (std::nothrow) WaypointMarkScreen(GetUiMessage(text::kMark), nullptr));
      return true;
    case gui::kKeyEsc:
      if (rowCount_ > 0 && SelectedRow() != nullptr) {
        // ESC steps back to the dialog with the selected name filled in. The name is copied so
        // that it does not depend on the row's own text while the dialog is set up.
        const std::string name = SelectedRow()->Name();
        OpenNameDialog(name.c_str());
      } else {
        Destroy();
      }
      return true;
    default:
      return false;
  }
}

}  // namespace ostrel
