/*
 * Searches the map for the objects of one group nearest to a reference, or lists the user's
 * waypoints when the group is 0, and acts on the selected row as purpose_ demands. state_ holds
 * what is searched and from where: nearFix 1 measures from the position fix, 0 from referenceX and
 * referenceY. A choice of reference changes state_ and calls RunSearch, which rebuilds the rows;
 * ShowSelection then fills the panel for selected_. A row id is kFirstSearchRowId plus an index,
 * into rows_ for map objects and into waypointOrder_ for waypoints. Screens opened to pick a
 * reference report back through Message.
 */
#include "screens/waypoints/find/map_search_screen.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/gui/text/text_codec.h"
#include "frame/base/critical_section.h"
#include "frame/language/font_roles.h"
#include "frame/language/ui_messages.h"
#include "frame/device/memory_dat.h"
#include "frame/settings/settings_fields.h"
#include "frame/settings/settings_store.h"
#include "frame/texts/text_ids.h"
#include "frame/window/main_window.h"
#include "geodesy/datums/datum_conversion.h"
#include "geodesy/datums/geodesy_constants.h"
#include "navigation/stores/waypoint_sort.h"
#include "mapdb/config/mapset/map_group.h"
#include "mapdb/config/mapset/name_table.h"
#include "mapdb/search/attribute_database.h"
#include "mapview/render/object_names.h"
#include "mapview/screen/map_cursor.h"
#include "frame/device/map_refresh_flags.h"
#include "mapview/view/map_set.h"
#include "screens/common/please_wait.h"
#include "screens/common/screen_messages.h"
#include "screens/waypoints/details/goto_question.h"
#include "navigation/guidance/goto_target.h"
#include "navigation/stores/route_store.h"
#include "navigation/stores/waypoint_message_store.h"
#include "navigation/stores/waypoint_name_index.h"
#include "navigation/stores/waypoint_store.h"
#include "platform/gui/core/display.h"
#include "platform/gui/base/gui_constants.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/controls/gui_prompt.h"
#include "platform/gui/windows/gui_text_box.h"
#include "platform/gui/controls/gui_text_item.h"
#include "screens/nav/menu/context_menu.h"
#include "navigation/guidance/destination_caption.h"
#include "screens/waypoints/find/name_result_screen.h"
#include "screens/waypoints/find/nearest_to_chooser.h"
#include "screens/waypoints/details/object_details_screen.h"
#include "screens/waypoints/details/waypoint_delete.h"
#include "screens/waypoints/find/find_source_list_screen.h"
#include "screens/waypoints/edit/route_upkeep.h"
#include "mapdb/search/search_group_lookups.h"
#include "mapview/view/map_category_list.h"
#include "screens/waypoints/find/select_region_screen.h"
#include "screens/waypoints/find/street_address_screen.h"
#include "navigation/stores/store_coordinate_waypoint.h"
#include "screens/waypoints/edit/waypoint_edit_screen.h"
#include "screens/waypoints/edit/waypoint_mark_screen.h"
#include "ui/dialogs/message_box.h"
#include "ui/base/program_messages.h"
#include "ui/widgets/scroll_text_item.h"
#include "ui/widgets/scrolling_list.h"
#include "ui/base/standard_fonts.h"
#include "frame/language/text_cut.h"
#include "ui/screen/titled_list_screen.h"
#include "ui/dialogs/yes_no_dialog.h"
#include "ui/base/list_styles.h"

namespace ostrel {
namespace {

constexpr size_t kCaptionChars = 16;
constexpr uint16_t kListId = 1, kNothingFoundId = 128;
constexpr uint16_t kMessageBoxStyle = 0x2448;
constexpr uint16_t kMessageLimit = 1000;
constexpr int kPanelTop = 260, kRowAreaBottom = 256, kMessageGap = 22;
constexpr int kTextScrollStep = 3;
constexpr int kSortingPopupThreshold = 30;
constexpr size_t kDisplayNameBytes = 32;
constexpr size_t kMessageChars = 30;
constexpr int kMenuGoto = 31, kMenuWaypointsByName = 29, kMenuWaypointsNearest = 30, kMenuSearch = 28;
const gui::GuiRect kChooserRect(4, 20, 235, 299);

// The 8-character name of a waypoint.
std::string WaypointName(const WaypointRecord& record) {
  // A name that uses the full length needs no terminator, so the length is bounded here.
  return std::string(record.name, strnlen(record.name, kWaypointNameLength));
}

// A row list made while the screen holds the focus (after the Nearest To
// choice, a delete, a stored waypoint: the focus then rests on the screen's
// first child, the message box) takes the focus over, so that the arrow
// keys move the selection and the selected row shows.
void FocusRowList(gui::GuiWidget* screen, gui::GuiWidget* list) {
  // While the focus is outside this screen it is left alone, so a list rebuilt behind another
  // screen does not take that screen's keys.
  gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
  if (desktop != nullptr && list != nullptr && screen->HasFocus()) desktop->SetFocus(list);
}

}  // namespace

// One list shared by every search screen and kept until the program ends. The kind belongs to the
// slot, not to the place stored in it: slot 2 has kNearestRecentFirst + 2 whatever it holds, and
// OnChooser computes the slot back from the kind.
RecentReferenceList& RecentReferences() {
  static RecentReferenceList list = [] {
    RecentReferenceList l;
    for (size_t k = 0; k < l.size(); ++k) l[k].kind = int8_t(kNearestRecentFirst + k);
    return l;
  }();
  return list;
}

void ClearRecentReferences() {
  for (RecentReference& slot : RecentReferences()) {
    // The kind is carried over the reset, as it is set just once, when the list is created.
    const int8_t kind = slot.kind;
    slot = RecentReference{};
    slot.kind = kind;
  }
}

// Puts a place at the front of the recent ones; the last one drops out when the list is full.
// Latitude and longitude are in radians, as OnChooser converts them to degrees. Equal entries are
// not merged, so a place chosen twice takes two slots.
void AddRecentReference(const char* name, double latitude, double longitude) {
  RecentReferenceList& list = RecentReferences();
  // Going from the back keeps an entry from being overwritten before it has moved: with A and B
  // held, B goes to slot 2, then A to slot 1, and slot 0 is free for the new one.
  for (size_t k = list.size() - 1; k > 0; --k) {
    if (list[k - 1].inUse == 0) continue;
    const int8_t kind = list[k].kind;
    list[k] = list[k - 1];
    list[k].kind = kind;
  }
  RecentReference& first = list[0];
  // The field is zeroed and one byte held back, so the stored name ends with a terminator even
  // when it is cut.
  std::memset(first.name, 0, sizeof first.name);
  CopyCut(first.name, sizeof first.name, name, sizeof first.name - 1);
  first.latitude = latitude;
  first.longitude = longitude;
  first.inUse = 1;
}

// The reference, when given, is longitude and negated latitude in degrees, the same form
// OnReferenceWaypoint stores; null means the position fix. No map search runs here, as the
// reference may still have to be chosen.
MapSearchScreen::MapSearchScreen(uint32_t byName, uint8_t group, uint8_t purpose, const char* caption,
                                 const double* reference, uint8_t category, uint8_t subcategory)
    : CaptionedScreen(caption), byName_(byName), purpose_(purpose) {
  SetType(kMapSearchScreenType);
  const std::string text = caption != nullptr ? caption : "";
  caption_ = text.substr(0, kCaptionChars);
  state_.set = CurrentMapSet();
  state_.group = group;
  state_.category = category;
  state_.subcategory = subcategory;
  state_.nearFix = reference == nullptr ? 1 : 0;
  if (reference != nullptr) {
    state_.referenceX = reference[0];
    state_.referenceY = reference[1];
  }
  // The flag asks once for the recent places to be forgotten; resetting it lets later search
  // screens keep them.
  if (ReadSetting(setting::SearchScreenFlag) != 0) {
    ClearRecentReferences();
    WriteSetting(setting::SearchScreenFlag, uint8_t(0));
  }
  // Layout reads the group and may already list waypoints, so state_ has to be filled before this
  // call.
  Layout();
}

MapSearchScreen::~MapSearchScreen() {
  RemoveBusyPopup();
  // Takes back the showing of the category on the map, if it was switched on. The index check also
  // covers a category that is no real range, such as the no-filter value.
  if (state_.categoryShown != 0 && state_.table != nullptr && state_.table->Search &&
      state_.category < state_.table->Search->RangeCount()) {
    state_.table->Search->Ranges[state_.category].shown = 0;
    RequestMapRefresh(kMapRefreshFull);
  }
}

void MapSearchScreen::Layout() {
  const gui::GuiRect client = ClientRect();
  rowBottom_ = kRowAreaBottom;
  if (state_.group == 0) {
    gui::GuiDisplay* display = gui::GuiDisplay::Instance();
    const int h = display != nullptr ? display->TextHeight(ListRowFont()) : 16;
    // Makes room for the waypoint's message between rows and panel: with a text height of 16 the
    // rows end at 260 - 22 - 16 = 222 and the box runs from 226 to 256.
    rowBottom_ = kPanelTop - kMessageGap - h;
    message_ = new gui::GuiTextBox(gui::GuiRect(client.left, rowBottom_ + 4, client.right, kRowAreaBottom), 0,
                                   kMessageBoxStyle, "", kMessageLimit);
    message_->SetFont(ListRowFont());
    Add(message_, false);
  }
  panel_.Init(gui::GuiRect(0, kPanelTop, 239, 319), gui::kFrameThin, this, nullptr);
  // The list by name needs no reference and is filled at once. In the other cases the empty notice
  // stands until a search has run.
  if (state_.group == 0 && byName_ == 1) {
    FillWaypointList();
  } else {
    ShowNothingFound();
  }
}

// Returns null when there is no list or no row for the index, which happens for a result without a
// name.
const char* MapSearchScreen::RowText(int k) const {
  if (list_ == nullptr) return nullptr;
  auto* row = dynamic_cast<gui::GuiPrompt*>(list_->Find(uint16_t(k + kFirstSearchRowId), false));
  if (auto* scrolled = dynamic_cast<ScrollTextItem*>(row)) {
    // The static string keeps the text alive after the return, but the next call for a scrolling
    // row overwrites it, so callers copy what they want to keep.
    static std::string full;
    full = scrolled->GetFullText();
    return full.c_str();
  }
  return row != nullptr ? row->Text() : nullptr;
}

void MapSearchScreen::ShowBusyPopup() {
  RemoveBusyPopup();
  gui::GuiDisplay* display = gui::GuiDisplay::Instance();
  const int h = display != nullptr ? display->TextHeight(DefaultTextFont()) : 16;
  TitledListScreen* popup = nullptr;
  if (state_.group != 0) {
    // The height grows with the font to fit the two extra lines: with a text height of 16 the
    // popup ends at 140 and the lines start at 96 and 112.
    popup = NewTitledWaitPopup(gui::GuiRect(23, 40, 218, 92 + 3 * h), text::kSearching, 80);
    if (popup == nullptr) return;
    popup->Add(new gui::GuiPrompt(34, 80 + h, GetUiMessage(text::kOrPressEsc), 0, gui::kFrameNone | gui::kJustifyLeft,
                                  DefaultTextFont()),
               false);
    popup->Add(new gui::GuiPrompt(34, 80 + 2 * h, GetUiMessage(text::kToCancel), 0, gui::kFrameNone | gui::kJustifyLeft,
                                  DefaultTextFont()),
               false);
  } else if (WaypointNameIndex::Count() > kSortingPopupThreshold) {
    // Sorting a short list gets no popup: 30 waypoints show none, 31 do.
    popup = NewTitledWaitPopup(gui::GuiRect(23, 40, 208, 140), text::kSorting);
  }
  // Layout can get here from the constructor, before the screen is attached; the popup is then
  // dropped and the list is filled without it.
  if (popup == nullptr || !IsAttached()) {
    delete popup;
    return;
  }
  busy_ = popup;
  OpenScreen(popup, true);
}

void MapSearchScreen::RemoveBusyPopup() {
  if (busy_ == nullptr) return;
  gui::GuiWidget* popup = busy_;
  // busy_ is cleared before Destroy because the focus coming back to this screen calls this method
  // again, and the popup must not be destroyed twice.
  busy_ = nullptr;
  popup->Destroy();
}

// Clears whichever of the two is shown, the list or the notice. Remove comes before delete so that
// the screen keeps no pointer to a freed child, and the null pointers make a second call harmless.
// The results in rows_ and waypointOrder_ stay.
void MapSearchScreen::RemoveRowList() {
  if (list_ != nullptr) {
    Remove(list_, false);
    delete list_;
    list_ = nullptr;
  }
  if (noObjects_ != nullptr) {
    Remove(noObjects_, false);
    delete noObjects_;
    noObjects_ = nullptr;
  }
}

void MapSearchScreen::ShowNothingFound() {
  // This also removes an earlier notice, so repeated calls do not stack them.
  RemoveRowList();
  const gui::GuiRect client = ClientRect();
  noObjects_ = new gui::GuiPrompt(gui::GuiRect(client.left, client.top, client.right, rowBottom_),
                                  GetUiMessage(text::kNoObjects), kNothingFoundId, gui::kFrameNone | gui::kJustifyCenter,
                                  DefaultTextFont());
  Add(noObjects_, false);
  panel_.Clear();
  if (message_ != nullptr) message_->SetText("");
}

void MapSearchScreen::RunSearch() {
  if (state_.group == 0) {
    FillWaypointList();
  } else {
    RunMapSearch();
  }
  Invalidate();
  Redraw();
}

void MapSearchScreen::RunMapSearch() {
  rows_.reset(new (std::nothrow) SearchResultEntry[kSearchCapacity]);
  // The counts go to zero together with the new buffer, so nothing that runs during the search
  // takes old indexes for new results.
  found_ = 0;
  selected_ = 0;
  // HandleKey swallows a key when this is set, so a mark left from an earlier search must go
  // first.
  state_.interrupted = 0;
  if (!rows_) return ShowNothingFound();
  ShowBusyPopup();
  found_ = SearchNearest(state_, rows_.get(), kSearchCapacity, state_.group);
  RemoveRowList();
  const gui::GuiRect client = ClientRect();
  if (found_ > 0) {
    list_ = new ScrollingList(gui::GuiRect(client.left, client.top, client.right, rowBottom_), kListId, kSunkPickListStyle);
    const gui::GuiFont* font = RoleFontOf(state_.category == kNoSearchFilter ? UnnamedFontRole::kPlainRow
                                                                              : UnnamedFontRole::kCategoryFilterRow);
    AttributeDatabase* database = state_.set != nullptr ? state_.set->AttributeDb : nullptr;
    // This loop runs backward with Add, while FillWaypointList runs forward with AddToEnd.
    // Changing one half of either pair alone would reverse the order of the rows.
    for (int k = found_ - 1; k >= 0; --k) {
      const SearchResultEntry& row = rows_[size_t(k)];
      char name[kObjectNameSize] = {};
      uint16_t style = 0;
      uint8_t kind = 0;
      // A result without a name gets no row, but the others keep their index in rows_: if result 1
      // is skipped, the ids are kFirstSearchRowId plus 0, 2, 3 and so on. Renumbering them would
      // make the selection point at the wrong result.
      if (GetObjectNameText(database, int32_t(row.recordId), uint16_t(row.object.layerId & 0xFFFF), name, style,
                            kind) == 0)
        continue;
      list_->Add(new ScrollTextItem(0, 0, name, uint16_t(k + kFirstSearchRowId), kOwnTextPickRowStyle, font), false);
    }
    list_->SetScrollMode(gui::kScrollAutoVertical);  // rows that do not all fit show the bar
    list_->SetSingleByteText(true);                  // the map's names
    Add(list_, false);
    FocusRowList(this, list_);
    if (gui::GuiWidget* first = list_->Find(kFirstSearchRowId, false)) list_->SetSelected(first);
    selected_ = 0;
    ShowSelection();
  }
  RemoveBusyPopup();
  SetLastKeyCode(-1);
  // When none of the results has a name the list is empty, and the notice replaces it too.
  if (found_ == 0 || list_ == nullptr || list_->Rows().empty()) ShowNothingFound();
}

// Fills ids with waypoint slots in the wanted order, by name or by distance, then turns the usable
// ones into rows. Unlike the map results, the rows are numbered without gaps, and waypointOrder_
// leads from a row to its slot.
void MapSearchScreen::FillWaypointList() {
  ShowBusyPopup();
  // The sort functions get a bare pointer and no length, so the buffer has room for the whole
  // index.
  std::vector<uint16_t> ids(kWaypointNameIndexCapacity);
  int count = 0;
  if (byName_ == 1) {
    const std::vector<int16_t> slots = WaypointNameIndex::Slots();
    count = int(std::min<size_t>(slots.size(), ids.size()));
    for (int k = 0; k < count; ++k) ids[size_t(k)] = uint16_t(slots[size_t(k)]);
  } else {
    // The reference is stored as degrees with the latitude negated, and the sort wants radians, so
    // the sign is turned back here: a referenceY of -50 is 50 degrees north. A failed sort gives a
    // count of 0 and ends in the empty notice.
    const bool sorted = state_.nearFix != 0
                            ? SortWaypointsNearFix(0, ids.data()) != 0
                            : SortWaypoints(DegreesToRadians(-state_.referenceY), DegreesToRadians(state_.referenceX), 0,
                                            ids.data()) != 0;
    count = sorted ? std::min(WaypointNameIndex::Count(), kWaypointNameIndexCapacity) : 0;
  }
  RemoveRowList();
  waypointOrder_.clear();
  const gui::GuiRect client = ClientRect();
  list_ = new ScrollingList(gui::GuiRect(client.left, client.top, client.right, rowBottom_), kListId, kSunkPickListStyle);
  for (int k = 0; k < count; ++k) {
    WaypointRecord record{};
    const int w = ids[size_t(k)];
    // Both user waypoints and those stored from coordinates are listed.
    if (w >= kUserWaypointSlots || WaypointStore::Get(record, w) == 0) continue;
    if (record.status != kWaypointInUse && record.status != kWaypointEntered) continue;
    const std::string name = WaypointName(record);
    // The id uses the size before the push below, so both get the same index: after two listed
    // waypoints the next has index 2, however many slots were skipped.
    list_->AddToEnd(new gui::GuiTextItem(0, 0, name.c_str(), uint16_t(waypointOrder_.size() + kFirstSearchRowId),
                                         kOwnTextPickRowStyle, RoleFontOf(UnnamedFontRole::kList)),
                    false);
    waypointOrder_.push_back(int16_t(w));
  }
  found_ = int16_t(waypointOrder_.size());
  RemoveBusyPopup();
  // The list has not been added to the screen yet, so it is deleted directly. It must be null
  // before ShowNothingFound, which would otherwise remove and delete it again.
  if (found_ == 0) {
    delete list_;
    list_ = nullptr;
    ShowNothingFound();
    return;
  }
  list_->SetScrollMode(gui::kScrollAutoVertical);  // rows that do not all fit show the bar
  Add(list_, false);
  FocusRowList(this, list_);
  list_->SetSelected(list_->Rows().front());
  selected_ = 0;
  ShowSelection();
}

// Gives the store slot behind the selected row, or -1 when the selection is outside the list.
int MapSearchScreen::SelectedWaypoint() const {
  return selected_ >= 0 && size_t(selected_) < waypointOrder_.size() ? waypointOrder_[size_t(selected_)] : -1;
}

// Fills the panel for selected_ and, for a waypoint, the message box. The distance is from the
// chosen reference when nearFix is 0, otherwise from the position fix. A waypoint that can no
// longer be read clears the panel.
void MapSearchScreen::ShowSelection() {
  const bool fromCursor = state_.nearFix == 0;
  if (state_.group == 0) {
    const int w = SelectedWaypoint();
    WaypointRecord record{};
    if (w < 0 || WaypointStore::Get(record, w) == 0) {
      panel_.Clear();
      return;
    }
    if (message_ != nullptr) {
      char text[kWaypointMessageLength] = {};
      WaypointMessageStore::Get(w, text);
      // At most the first 30 characters of the message are shown.
      message_->SetText(std::string(text, strnlen(text, kMessageChars)).c_str());
    }
    panel_.Update(fromCursor, record.latitude, record.longitude, false);
    return;
  }
  // A selection without a result is passed as null, not as a pointer beyond the found rows.
  panel_.UpdateForRecord(fromCursor, rows_ && selected_ < found_ ? &rows_[size_t(selected_)] : nullptr, false);
}

// Answers with a waypoint slot. The screen is destroyed first so that the top window, which gets
// the answer, is the one that was below it.
void MapSearchScreen::Reply(int waypoint) {
  gui::GuiMessage answer(kMsgWaypointChosen, 0);
  answer.word = uintptr_t(waypoint);
  Destroy();
  DeliverToTopWindow(answer);
}

void MapSearchScreen::ReplyWithScreen() {
  // The answer carries this screen itself, and it is delivered after Destroy, so the receiver
  // should read what it needs while handling the message and not keep the pointer.
  gui::GuiMessage answer(kMsgSearchScreenAnswer, int16_t(state_.group), nullptr, this);
  Destroy();
  DeliverToTopWindow(answer);
}

// Stores the selected map object and returns its slot, or a negative value when nothing is
// selected or the store refuses. The error box for a refusal is shown here, so callers just check
// the result.
int MapSearchScreen::StoreSelectedAsWaypoint(int slot) {
  if (!rows_ || selected_ < 0 || selected_ >= found_) return -1;
  const SearchResultEntry& row = rows_[size_t(selected_)];
  double lat = DegreesToRadians(double(row.latitude)), lon = DegreesToRadians(double(row.longitude));
  // Works in place on radians, so the conversion from degrees comes before it and the storing
  // after it; the waypoint then is in the user's primary datum.
  ConvertDatum(kWgs84ToDatum, ReadSetting(setting::PrimaryDatum), 1, lat, lon);
  const char* text = RowText(selected_);
  // With a category filter every row is of that category: the waypoint
  // takes the category's map symbol.
  uint8_t icon = 0;
  if (state_.category != kNoSearchFilter && state_.searchGroup != nullptr) {
    // Filter categories count from 0 and the icon lookup is given the number plus one: category 4
    // is looked up as 5.
    const uint8_t category = uint8_t(state_.category + 1);
    icon = PoiCategoryWaypointIcon(state_.set, *state_.searchGroup, category, category);
  }
  const std::string name = gui::SingleByteTextIn(text != nullptr ? text : "");  // the map's name, in the language
  const int stored = StoreCoordinateWaypointWithIcon(slot, lat, lon, name.c_str(), icon);
  if (stored < 0) ShowErrorBox(GetUiMessage(text::kRouteMemoryFull), this, kBoxUntilKey);
  return stored;
}

// Asks to start a Goto to the selected row. A waypoint goes by its own slot and stored position; a
// map object has no slot, so it goes under kSearchResultWaypoint with its position converted as in
// StoreSelectedAsWaypoint.
void MapSearchScreen::GotoSelected() {
  int started = 0;
  if (state_.group == 0) {
    const int w = SelectedWaypoint();
    WaypointRecord record{};
    if (w >= 0 && WaypointStore::Get(record, w) != 0)
      started = AskGotoFromList(this, w, WaypointName(record).c_str(), record.latitude, record.longitude,
                                purpose_ == kPurposeGoto, false);
  } else if (rows_ && selected_ >= 0 && selected_ < found_) {
    const SearchResultEntry& row = rows_[size_t(selected_)];
    double lat = DegreesToRadians(double(row.latitude)), lon = DegreesToRadians(double(row.longitude));
    ConvertDatum(kWgs84ToDatum, ReadSetting(setting::PrimaryDatum), 1, lat, lon);
    const char* text = RowText(selected_);
    const std::string name = gui::SingleByteTextIn(text != nullptr ? text : "");  // the map's name, in the language
    started = AskGotoFromList(this, kSearchResultWaypoint, name.c_str(), lat, lon, purpose_ == kPurposeGoto, false);
  }
  // No Goto was started, so this screen stays in use and is painted again in full.
  if (started == 0) {
    Invalidate(gui::GuiRect(0, 0, 239, 319));
    Redraw();
  }
}

void MapSearchScreen::EditSelectedWaypoint() {
  const int w = SelectedWaypoint();
  if (w < 0) return;
  // A change to a waypoint also changes the routes through it, so the user has to agree first;
  // anything but yes returns to the list.
  if (IsWaypointInAnyRoute(w)) {
    auto* question = new YesNoDialog(GetUiMessage(text::kWaypointUsedInRoute), GetUiMessage(text::kAttention), this, 0);
    if (question->Run() != kAnswerYes) {
      Invalidate(gui::GuiRect(0, 0, 239, 319));
      Redraw();
      return;
    }
  }
  OpenScreen(new (std::nothrow) WaypointEditScreen(0, w, byName_ == 0 ? 1 : 0, GetUiMessage(text::kEditWaypoint), false));
}

void MapSearchScreen::DeleteSelectedWaypoint() {
  const int w = SelectedWaypoint();
  WaypointRecord record{};
  if (w < 0 || WaypointStore::Get(record, w) == 0) return;
  // Looked up before the question because it decides the ending: a plain "?" or the text that
  // warns of the routes.
  const bool inRoutes = IsWaypointInAnyRoute(w);
  std::string question = GetUiMessage(text::kDeleteWaypoint);
  question += "$" + WaypointName(record);
  question += inRoutes ? GetUiMessage(text::kUsedInRouteContinue) : "?";
  auto* dialog = new YesNoDialog(question.c_str(), GetUiMessage(text::kWarning), this, 1);
  if (dialog->Run() != kAnswerYes) return;
  DeleteWaypointEverywhere(w);
  // The slot is gone, so waypointOrder_ and the row ids have to be built anew.
  RunSearch();
}

void MapSearchScreen::HandleEnter() {
  const bool waypoints = state_.group == 0;
  switch (purpose_) {
    case kPurposeBrowse:
    case kPurposeBrowseOther:
      if (waypoints) {
        EditSelectedWaypoint();
      } else if (rows_ && selected_ < found_) {
        const SearchResultEntry& row = rows_[size_t(selected_)];
        bool baseMap = false;
        // Called for baseMap, which it sets through the pointer; the returned step is not used.
        if (state_.set != nullptr) SearchRadiusStep(*state_.set, state_.group, &baseMap);
        // A filter category counts from 0 and a layer id from 1, hence the minus one: layer id 5
        // gives 4.
        const int16_t layer = int16_t(state_.category != kNoSearchFilter ? state_.category : row.object.layerId - 1);
        const uint32_t reference[3] = {row.object.layerId, row.object.node, row.object.slot};
        OpenScreen(ObjectDetailsScreen::ObjectDetailsScreenForResult(
            caption_.c_str(), row.recordId, state_.group, DegreesToRadians(double(row.latitude)),
            DegreesToRadians(double(row.longitude)), 0, reference, row.kind, baseMap ? 1 : 0, layer));
      }
      GotoSelected();
      return;
    case 6:
    case 7:
    case kPurposeProjection:
    case kPurposeNearestReference:
      if (waypoints) return Reply(SelectedWaypoint());
      // The answer goes through one fixed slot, so the object left from an earlier answer is
      // deleted before the new one is stored. If storing fails, the screen closes without an
      // answer.
      WaypointStore::Delete(kAnsweredMapObjectWaypoint);
      if (StoreSelectedAsWaypoint(kAnsweredMapObjectWaypoint) >= 0) return Reply(kAnsweredMapObjectWaypoint);
      Destroy();
      return;
    case kPurposeRoutePoint: {
      if (waypoints) return Reply(SelectedWaypoint());
      // A route point has to last, so it does not go into the shared answer slot: -1 leaves the
      // slot to the store, and the one returned is the answer.
      const int stored = StoreSelectedAsWaypoint(-1);
      if (stored >= 0) return Reply(stored);
      Destroy();
      return;
    }
    case kPurposeAnswerScreen:
      return ReplyWithScreen();
    case kPurposeGoto:
      return GotoSelected();
    default:
      return;
  }
}

// Takes a waypoint chosen on another screen as the new reference and searches again; an unreadable
// slot changes nothing. Name and position are copied to the recent places, so these stay right
// when the slot is used for something else.
void MapSearchScreen::OnReferenceWaypoint(int waypoint) {
  WaypointRecord record{};
  if (WaypointStore::Get(record, waypoint) == 0) return;
  char name[kDisplayNameBytes] = {};
  GetWaypointDisplayName(waypoint, name, sizeof name);
  AddRecentReference(name, record.latitude, record.longitude);
  state_.referenceX = RadiansToDegrees(record.longitude);
  // The reference is kept in degrees with the latitude negated: 50 degrees north becomes -50.
  state_.referenceY = -RadiansToDegrees(record.latitude);
  state_.nearFix = 0;
  RunSearch();
}

// Acts on the choice of the Nearest To list. The position, the cursor and the recent places are
// known at once and start the search here; the others open a screen first, and its waypoint comes
// back through OnReferenceWaypoint.
void MapSearchScreen::OnChooser(int16_t kind) {
  // The old rows were ordered for another reference. With list_ null, a later kMsgWaypointStored
  // also starts a map search.
  RemoveRowList();
  MapSet* set = state_.set;
  switch (kind) {
    case kNearestPosition:
      state_.nearFix = 1;
      return RunSearch();
    case kNearestCity:
      if (set != nullptr)
        OpenScreen(new (std::nothrow) NameResultScreen(uint8_t(set->CityGroup), kPurposeNearestReference,
                                                       GetUiMessage(text::kCity), -1, -1));
      return;
    case kNearestCursor: {
      double lon = 0, lat = 0;
      // The cursor position is in degrees already, so just the latitude's sign changes. Without a
      // cursor the search measures from the position fix.
      if (GetMapCursorLocation(lon, lat) != 0) {
        state_.referenceX = lon;
        state_.referenceY = -lat;
        state_.nearFix = 0;
      } else {
        state_.nearFix = 1;
      }
      return RunSearch();
    }
    case kNearestAddress: {
      if (set == nullptr || set->GroupCount < 2 || set->Groups == nullptr) return;
      // Beyond two groups the user picks the region; with exactly two, group 1 is the one to use.
      if (set->GroupCount > 2) {
        OpenScreen(new (std::nothrow) SelectRegionScreen(GetUiMessage(text::kAddress), kPurposeNearestReference));
        return;
      }
      const SearchGroupList* regions = set->Groups[1].SearchGroups.get();
      if (regions == nullptr || regions->Count == 0) return;
      // A count of -1 means there is no search-group list, and region 0 is used. With a list, an
      // address group of -1, seen here as 0xFFFF, means there are no addresses to search.
      if (regions->Count != -1 && uint16_t(regions->AddressGroup) == 0xFFFF) return;
      const uint8_t region = regions->Count == -1 ? 0 : uint8_t(regions->AddressGroup);
      OpenScreen(new (std::nothrow) StreetAddressScreen(GetUiMessage(text::kAddress), uint8_t(set->Groups[1].FirstNameTable),
                                                        kPurposeNearestReference, region));
      return;
    }
    case kNearestOther:
      OpenScreen(new (std::nothrow) FindSourceListScreen(GetUiMessage(text::kNearestTo), kPurposeNearestReference));
      return;
    default:
      break;
  }
  // The kind leads back to the slot: kNearestRecentFirst + 1 is slot 1. An empty slot is ignored,
  // and using a place again does not move it to the front.
  if (kind >= kNearestRecentFirst && kind < kNearestRecentFirst + 3) {
    const RecentReference& slot = RecentReferences()[size_t(kind - kNearestRecentFirst)];
    if (slot.inUse == 0) return;
    state_.referenceX = RadiansToDegrees(slot.longitude);
    state_.referenceY = -RadiansToDegrees(slot.latitude);
    state_.nearFix = 0;
    RunSearch();
  }
}

void MapSearchScreen::OpenMenu() {
  int type = kMenuSearch;
  if (purpose_ == kPurposeGoto) {
    type = kMenuGoto;
  } else if (state_.group == 0 && found_ > 0) {
    // An empty waypoint list gets the general search menu.
    type = byName_ == 1 ? kMenuWaypointsByName : kMenuWaypointsNearest;
  }
  OpenContextMenu(type);
}

int MapSearchScreen::HandleKey(const gui::GuiMessage& message) {
  // One key press is used up after an interrupted search. Without this, the ESC that stopped the
  // search would also close the screen.
  if (state_.interrupted != 0) {
    // The key that stopped the search.
    state_.interrupted = 0;
    return 0;
  }
  switch (message.parameter) {
    case gui::kKeyLeft:
    case gui::kKeyRight:
      // Only the map rows are made as scrolling items; waypoint rows are plain text. The rows move
      // together by the same step.
      if (state_.group != 0 && list_ != nullptr) {
        for (gui::GuiWidget* row : list_->Rows())
          if (auto* item = dynamic_cast<ScrollTextItem*>(row))
            item->ScrollBy(message.parameter == gui::kKeyLeft ? -kTextScrollStep : kTextScrollStep);
        Invalidate();
        Redraw();
      }
      return 0;
    case gui::kKeyMenu:
      OpenMenu();
      return 0;
    case gui::kKeyEnter:
      // With nothing found there is no row to act on, so ENTER closes the screen.
      if (found_ == 0) {
        Destroy();
      } else {
        HandleEnter();
      }
      return 0;
    case gui::kKeyMark:
      OpenScreen(new (std::nothrow) WaypointMarkScreen(GetUiMessage(text::kMark), nullptr));
      return 0;
    case gui::kKeyEsc:
      Destroy();
      return 0;
    default:
      return CaptionedScreen::Message(message);
  }
}

int MapSearchScreen::Message(const gui::GuiMessage& message) {
  switch (message.type) {
    case gui::kMsgFocusGained: {
      RemoveBusyPopup();
      // Using the nearest search makes it the mode that the group and subcategory lists open next
      // time.
      if (byName_ == 0) WriteSetting(setting::FindByMode, kFindNearest);
      Invalidate();
      // The base class handles the focus first; moving it to the rows before that could be undone.
      const int result = CaptionedScreen::Message(message);
      // The row list, not the panel or the message box, takes the keys (a
      // busy popup that held the focus while the rows were made is gone).
      if (list_ != nullptr && !list_->HasFocus()) FocusRowList(this, list_);
      if (byName_ == 0 && openChooserPending_ != 0) {
        // Cleared before the chooser opens, since its closing gives the focus back to this screen
        // and would open it again.
        openChooserPending_ = 0;
        OpenScreen(new (std::nothrow) NearestToChooser(kChooserRect, state_.set));
      }
      return result;
    }
    case gui::SignalType(kListId, gui::kSignalSelect):
      // The reverse of the id given to the row, so selected_ is an index into rows_ or
      // waypointOrder_.
      selected_ = int16_t(message.parameter - kFirstSearchRowId);
      ShowSelection();
      Invalidate();
      Redraw();
      return 0;
    case kMsgWaypointStored:
      // A new waypoint changes the waypoint list, so that one is rebuilt. Map results do not
      // depend on the waypoints and are searched again only when no rows are shown.
      if (state_.group == 0) {
        RunSearch();
      } else if (list_ == nullptr) {
        RunSearch();
        RemoveBusyPopup();
      }
      return 0;
    case kMsgEditSearchWaypoint:
      EditSelectedWaypoint();
      return 0;
    case kMsgDeleteSearchWaypoint:
      DeleteSelectedWaypoint();
      return 0;
    case kMsgWaypointChosen:
      // The message word carries the waypoint's slot, as Reply sends it.
      OnReferenceWaypoint(int(message.word));
      return 0;
    case kMsgNearestToChosen:
      OnChooser(message.parameter);
      return 0;
    case gui::kMsgKeyDown:
      return HandleKey(message);
    default:
      return CaptionedScreen::Message(message);
  }
}

}  // namespace ostrel
