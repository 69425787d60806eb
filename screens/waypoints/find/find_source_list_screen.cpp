/*
 * Lists the places that can be searched and opens the screen that fits the chosen row. The row id
 * carries the choice: the constructor and AddPointOfInterestRows encode map groups and search
 * groups in it, and OpenSelected decodes it again, so both sides must use the same offsets. The
 * FindByMode setting then decides between the map search and the results by name. When opened for
 * a Goto, the first focus may ask whether to clear the present destination.
 */
#include "screens/waypoints/find/find_source_list_screen.h"

#include <algorithm>
#include <new>

#include "frame/language/ui_language.h"
#include "frame/language/ui_messages.h"
#include "frame/settings/settings_fields.h"
#include "frame/settings/settings_store.h"
#include "frame/texts/text_ids.h"
#include "mapdb/config/mapset/map_group.h"
#include "mapdb/config/mapset/name_table.h"
#include "mapview/view/map_set.h"
#include "navigation/guidance/goto_target.h"
#include "navigation/stores/route_store.h"
#include "platform/gui/base/gui_constants.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/windows/gui_vertical_list.h"
#include "screens/waypoints/find/group_category_screen.h"
#include "screens/waypoints/find/map_search_screen.h"
#include "screens/waypoints/find/name_result_screen.h"
#include "screens/waypoints/search/record_cursor.h"
#include "ui/dialogs/yes_no_dialog.h"

namespace ostrel {
namespace {

// The id is the search group plus one, as OpenSelected subtracts one again.
struct DefaultRow {
  TextId message;
  uint16_t id;
};
// The default point-of-interest rows by the base map's category count.
constexpr DefaultRow kTransportRows[] = {
    {text::kTrainStations, 8}, {text::kBusStations, 9}, {text::kFerryTerminals, 10}};
constexpr DefaultRow kMarineRows[] = {{text::kFixedNavaid, 8},
                                      {text::kBuoys, 9},
                                      {text::kLighthouses, 10},
                                      {text::kMarinas, 11},
                                      {text::kObstructions, 12}};
// The same text can have another id here than in kMarineRows: kFixedNavaid is 11 here and 8 there,
// because the transport rows come first.
constexpr DefaultRow kTransportMarineRows[] = {{text::kTrainStations, 8}, {text::kBusStations, 9},
                                               {text::kFerryTerminals, 10}, {text::kFixedNavaid, 11},
                                               {text::kBuoys, 12},          {text::kLighthouses, 13}};
// Rows appear in the order written, not by id.
constexpr DefaultRow kCommonRows[] = {
    {text::kCities, 5}, {text::kHighways, 4}, {text::kAirports, 6}, {text::kWaterways, 3}, {text::kParks, 7}};

// Reduces an unusable set to null, so a non-null set_ has at least group 0 and the code below may
// read Groups[0].
MapSet* OpenSet(MapSet* set) {
  return set != nullptr && set->OpenStatus != 0 && set->GroupCount > 0 && set->Groups != nullptr ? set : nullptr;
}

}  // namespace

FindSourceListScreen::FindSourceListScreen(const char* title, int purpose)
    : FindSourceListScreen(title, purpose, CurrentMapSet()) {}

FindSourceListScreen::FindSourceListScreen(const char* title, int purpose, MapSet* set)
    : FindByListScreen(title, uint8_t(purpose)), set_(OpenSet(set)) {
  if (set_ != nullptr && set_->GroupCount > 1 && set_->Groups != nullptr) {
    // Group 0 gets no row: three groups give the ids 43 and 42. Stopping at 1 also keeps the
    // unsigned counter from wrapping.
    for (uint16_t g = uint16_t(set_->GroupCount - 1); g >= 1; --g)
      AddRow(set_->Groups[g].Name, uint16_t(kFirstGroupRow + g));
    AddSeparator();
  }
  AddRow(GetUiMessage(text::kUserWaypoint), kUserWaypointRow);
  if (set_ != nullptr) AddPointOfInterestRows();
  // No row has id 0, so this selects the first row.
  SelectRow(0);
}

// "Bus_Stations" becomes "Bus Stations" before the lookup, since the UI texts are matched with
// blanks. A name without a translation stays in English, and null gives an empty text.
std::string FindSourceListScreen::ShownCategoryName(const char* name) {
  std::string shown = name != nullptr ? name : "";
  for (char& c : shown)
    if (c == '_') c = ' ';
  if (CurrentLanguage() == kLanguageEnglish) return shown;
  const char* translated = UiMessageForEnglish(shown);
  return translated != nullptr ? translated : shown;
}

void FindSourceListScreen::AddPointOfInterestRows() {
  const SearchGroupList* table = set_->SearchGroups.get();
  // A count of zero is a valid, empty list and adds no rows; only a missing table or a negative
  // count brings the defaults.
  if (table == nullptr || table->Count < 0) {
    const MapGroup& base = set_->Groups[0];
    const int categories = int(base.LastNameTable) - int(base.FirstNameTable);
    auto add = [this](const auto& rows) {
      for (const DefaultRow& row : rows) AddRow(GetUiMessage(row.message), row.id);
    };
    // A count of 18 adds the transport rows, 20 the marine rows, 21 or more both kinds. Below 17
    // only the common rows appear.
    if (categories >= 17 && categories <= 19) add(kTransportRows);
    if (categories == 20) add(kMarineRows);
    if (categories >= 21) add(kTransportMarineRows);
    add(kCommonRows);
    return;
  }
  const size_t listed = std::min<size_t>(size_t(table->Count), table->Groups.size());
  for (size_t k = 0; k < listed; ++k) {
    const int16_t group = table->Groups[k];
    // The group indexes the name tables directly, so entries outside them are skipped.
    if (group < 0 || group >= set_->NameTableCount) continue;
    AddRow(ShownCategoryName(set_->NameTables[group].Name.c_str()).c_str(), uint16_t(group + 1));
  }
}

void FindSourceListScreen::OpenSelected() {
  const uint16_t id = uint16_t(selected_);
  const char* text = RowText(id);
  if (text == nullptr) return;
  const std::string caption = text;
  const int32_t mode = ReadSetting(setting::FindByMode);
  AddressListMode() = 0;
  // Group rows start at 42, as group 0 is not listed; id 43 opens group 2. This test must come
  // first, or in nearest mode such a row would go to the map search.
  if (id > kFirstGroupRow) {
    OpenScreen(new (std::nothrow) GroupCategoryScreen(caption.c_str(), uint16_t(id - kFirstGroupRow), purpose_, set_));
  } else if (id == kUserWaypointRow || mode == kFindNearest) {
    OpenScreen(new (std::nothrow) MapSearchScreen(mode == kFindAlphabetical ? 1 : 0,
                                                  uint8_t(id - 1), purpose_, caption.c_str(), nullptr,
                                                  kNoSearchFilter, kNoSearchFilter));
  } else {
    OpenScreen(new (std::nothrow) NameResultScreen(uint8_t(id - 1), purpose_, caption.c_str(), -1, -1));
  }
}

int FindSourceListScreen::Message(const gui::GuiMessage& message) {
  if (message.type == gui::kMsgFocusGained && firstFocus_) {
    // Cleared before the question runs, so gaining focus again does not ask a second time.
    firstFocus_ = false;
    int route = 0;
    if (purpose_ == kPurposeGoto && GetDestinationWaypoint() >= 0 && !GetActiveRoute(route)) {
      auto* question = new YesNoDialog(GetUiMessage(text::kClearGoto), GetUiMessage(text::kAttention), this, 0);
      if (question->Run() == kAnswerYes) {
        ClearGoto();
      } else {
        // Any answer but yes keeps the destination and closes the list.
        Destroy();
        return 0;
      }
    }
  }
  if (gui::IsKeyPressed(message, gui::kKeyEnter)) {
    OpenSelected();
    return 0;
  }
  return FindByListScreen::Message(message);
}

}  // namespace ostrel
