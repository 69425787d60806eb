/*
 * Two pick lists narrow a map search step by step: the first offers what one map group contains,
 * the second splits one of its categories. The constructors build the rows, and the row id carries
 * the choice: a search group's number plus one, or an offset from kFirstCategoryListRow or
 * kAllSubcategoriesRow. ENTER turns the selected id back into a group, category or subcategory and
 * opens the next screen with the row's text as caption. For most rows the FindByMode setting, read
 * at that moment, decides between the nearest search and a search by name.
 */
#include "screens/waypoints/find/group_category_screen.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>

#include "frame/language/ui_messages.h"
#include "frame/settings/settings_fields.h"
#include "frame/settings/settings_store.h"
#include "frame/texts/text_ids.h"
#include "mapdb/config/mapset/map_group.h"
#include "mapdb/config/mapset/name_table.h"
#include "mapdb/search/attribute_database.h"
#include "mapview/view/map_set.h"
#include "platform/gui/base/gui_constants.h"
#include "platform/gui/windows/gui_vertical_list.h"
#include "screens/waypoints/find/found_objects_screen.h"
#include "screens/waypoints/find/map_search_screen.h"
#include "screens/waypoints/find/name_result_screen.h"
#include "mapview/view/map_category_list.h"
#include "screens/waypoints/search/record_cursor.h"
#include "screens/waypoints/find/street_address_screen.h"

namespace ostrel {
namespace {

constexpr size_t kSubcategoryNameChars = 10;

// The first characters of a name in upper case.
std::string UpperPrefix(const char* name, size_t n) {
  // strnlen stops at n, so a name that fills its field without a terminator is not read past its
  // end.
  std::string out(name, strnlen(name, n));
  // toupper is defined for unsigned char values and EOF, so name bytes above 127 need the cast.
  for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

GroupCategoryScreen::GroupCategoryScreen(const char* title, uint16_t mapGroup, uint8_t purpose, MapSet* set)
    : FindByListScreen(title, purpose), set_(set), mapGroup_(mapGroup) {
  // Without a valid map group firstGroup_ stays 0 and no search-group rows are made; the category
  // list is still built.
  const bool valid = set_ != nullptr && set_->Groups != nullptr && mapGroup_ < set_->GroupCount;
  categories_ = std::make_unique<MapCategoryList>(set_, mapGroup_);
  if (valid) {
    firstGroup_ = set_->Groups[mapGroup_].FirstNameTable;
    AddListedGroups();
  }
  const bool listed = !list_->Rows().empty();
  // The line goes in only when there are rows on both sides of it.
  if (categories_->Count() > 0 && listed) AddSeparator();
  for (int i = 0; i < categories_->Count(); ++i) {
    const MapCategoryEntry& entry = categories_->Entry(i);
    // A category named with a message's English text reads in the
    // language; the list keeps the map's order.
    const char* translated = UiMessageForEnglish(entry.name);
    // The row id and the index in categoryRows_ advance together: id 103 is categoryRows_[2].
    // OpenSelected depends on it, so an entry skipped here must not use up an id.
    AddRow(translated != nullptr ? translated : entry.name, uint16_t(kFirstCategoryListRow + i));
    categoryRows_.push_back({uint16_t(entry.group), uint8_t(entry.category)});
  }
  if (list_->Rows().empty()) {
    // kNoDataRow has the same value as the first category row, so the id cannot tell them apart;
    // noData_ is what makes ENTER ignore this row.
    AddRow(GetUiMessage(text::kNoData), kNoDataRow);
    noData_ = true;
  }
  SelectRow(addressRow_ != 0 ? addressRow_ : 0);
}

GroupCategoryScreen::~GroupCategoryScreen() = default;

std::string GroupCategoryScreen::ShownGroupName(const std::string& name) {
  std::string shown = name;
  // The prefix is tested before the underscores are replaced, because the test needs the one at
  // index 2. "01_CITY_PARKS" becomes "CITY PARKS", while "1_PARKS" keeps its digit and becomes "1
  // PARKS".
  if (shown.size() >= 3 && std::isdigit(static_cast<unsigned char>(shown[0])) &&
      std::isdigit(static_cast<unsigned char>(shown[1])) && shown[2] == '_')
    shown.erase(0, 3);
  std::replace(shown.begin(), shown.end(), '_', ' ');
  return shown;
}

void GroupCategoryScreen::AddListedGroups() {
  const SearchGroupList* table = set_->Groups[mapGroup_].SearchGroups.get();
  // A count of 0 is not this case: it leaves the map without search-group rows. The ids here are
  // group plus one too, so with firstGroup_ 10 the streets row is 11 and opens group 10.
  if (table == nullptr || table->Count < 0) {
    // The fixed rows of a map without a search-group list.
    addressRow_ = uint16_t(firstGroup_ + 5);
    streetsRow_ = uint16_t(firstGroup_ + 1);
    AddRow(GetUiMessage(text::kAddress), addressRow_);
    AddRow(GetUiMessage(text::kStreets), streetsRow_);
    AddRow(GetUiMessage(text::kWaterways), uint16_t(firstGroup_ + 3));
    AddRow(GetUiMessage(text::kParks), uint16_t(firstGroup_ + 4));
    return;
  }
  // The smaller of the two counts keeps the loops inside the vector when Count claims more entries
  // than it holds.
  const size_t listed = std::min<size_t>(size_t(table->Count), table->Groups.size());
  if (listed == 0) return;
  if (table->AddressGroup >= 0) {
    // The address row needs an id that no listed group uses, so it goes one past the highest. With
    // firstGroup_ 10 and groups 0, 2 and 5 the rows are 11, 13 and 16, and the address gets 17.
    const int16_t largest = *std::max_element(table->Groups.begin(), table->Groups.begin() + ptrdiff_t(listed));
    addressRow_ = uint16_t(firstGroup_ + largest + 2);
    addressRegion_ = table->AddressGroup;
    AddRow(GetUiMessage(text::kAddress), addressRow_);
  }
  for (size_t k = 0; k < listed; ++k) {
    const int32_t group = firstGroup_ + table->Groups[k];
    // Negative entries and groups beyond the name tables are left out, since the name is read from
    // NameTables[group].
    if (table->Groups[k] < 0 || group >= set_->NameTableCount) continue;
    AddRow(ShownGroupName(set_->NameTables[group].Name).c_str(), uint16_t(group + 1));
  }
}

void GroupCategoryScreen::OpenSelected() {
  if (noData_) return;
  const uint16_t id = uint16_t(selected_);
  const char* text = RowText(id);
  if (text == nullptr) return;
  const std::string caption = text;
  // This test comes before the group handling below because the address id stands for no listed
  // group, and id - 1 would be taken for one. An addressRow_ of 0 means there is no such row.
  if (id == addressRow_ && addressRow_ != 0) {
    AddressListMode() = 1;
    OpenScreen(new (std::nothrow) StreetAddressScreen(caption.c_str(), uint8_t(firstGroup_), purpose_,
                                                      uint8_t(addressRegion_ < 0 ? 0 : addressRegion_)));
    return;
  }
  if (id >= kFirstCategoryListRow) {
    const size_t k = size_t(id - kFirstCategoryListRow);
    if (k < categoryRows_.size())
      OpenScreen(new (std::nothrow) SubcategoryScreen(caption.c_str(), purpose_, categoryRows_[k].group,
                                                      categoryRows_[k].subindex, set_));
    return;
  }
  // What remains is a search-group row; id - 1 undoes the offset given when the row was added.
  if (ReadSetting(setting::FindByMode) == kFindNearest) {
    OpenScreen(new (std::nothrow) MapSearchScreen(0, uint8_t(id - 1), purpose_, caption.c_str(), nullptr,
                                                  kNoSearchFilter, kNoSearchFilter));
  } else {
    // streetsRow_ is set only with the fixed rows, so a map with its own search-group list does
    // not get here.
    if (id == streetsRow_ && streetsRow_ != 0) AddressListMode() = 1;
    OpenScreen(new (std::nothrow) NameResultScreen(uint8_t(id - 1), purpose_, caption.c_str(), -1, -1));
  }
}

int GroupCategoryScreen::Message(const gui::GuiMessage& message) {
  if (gui::IsKeyPressed(message, gui::kKeyEnter)) {
    OpenSelected();
    return 0;
  }
  return FindByListScreen::Message(message);
}

SubcategoryScreen::SubcategoryScreen(const char* title, uint8_t purpose, uint16_t group, uint8_t subindex,
                                     MapSet* set)
    : FindByListScreen(title, purpose), title_(title != nullptr ? title : ""), group_(group), subindex_(subindex) {
  AddRow(GetUiMessage(text::kAllSubcategories), kAllSubcategoriesRow);
  RecordSearch* search = SearchGroupCategories(set, group);
  // A group without a search, or a category index past its ranges, gives null and counts as having
  // no subcategories.
  const SearchRange* range = search != nullptr && subindex < search->RangeCount() ? &search->Ranges[subindex] : nullptr;
  std::vector<std::string> names;
  noSubcategories_ = range == nullptr || range->categories.size() <= 1;
  // Names are collected first and become rows only after the loop, so a marker name found late
  // leaves no partial list behind.
  for (size_t k = 0; !noSubcategories_ && k < range->categories.size(); ++k) {
    CategoryRecord record;
    search->ReadResultRecord(range->categories[k], record);
    char name[CategoryRecord::kNameBytes];
    record.Name(name);
    const std::string upper = UpperPrefix(name, kSubcategoryNameChars);
    // "All" must match as a whole and "NOSUB" only as a beginning: "All" and "NoSubCat" end the
    // list, "All night" does not.
    if (upper == "ALL" || upper.rfind("NOSUB", 0) == 0) noSubcategories_ = true;
    names.emplace_back(name, strnlen(name, kSubcategoryNameChars));
  }
  if (!noSubcategories_) {
    for (size_t k = 0; k < names.size(); ++k) AddRow(names[k].c_str(), uint16_t(kAllSubcategoriesRow + 1 + k));
  }
  SelectRow(kAllSubcategoriesRow);
}

void SubcategoryScreen::OpenSearch() {
  // chosen_ counts from 0 and 255 stands for all: chosen_ 2 is row 204. For 255 the caption is the
  // category's title, not the text of the "all" row.
  const uint16_t id = uint16_t(kAllSubcategoriesRow + (chosen_ == 255 ? 0 : chosen_ + 1));
  const char* text = chosen_ == 255 ? title_.c_str() : RowText(id);
  const std::string caption = text != nullptr ? text : title_;
  if (ReadSetting(setting::FindByMode) == kFindNearest) {
    OpenScreen(new (std::nothrow) MapSearchScreen(0, uint8_t(group_), purpose_, caption.c_str(), nullptr, subindex_,
                                                  chosen_));
  } else {
    OpenScreen(new (std::nothrow) FoundObjectsScreen(uint8_t(group_), purpose_, caption.c_str(), subindex_, chosen_, 0));
  }
}

int SubcategoryScreen::Message(const gui::GuiMessage& message) {
  if (message.type == gui::SignalType(kFindListId, gui::kSignalSelect)) {
    // The reverse of the ids given in the constructor: row 204 gives 2. The base class gets the
    // message as well.
    chosen_ = message.parameter == kAllSubcategoriesRow ? 255 : uint8_t(message.parameter - kAllSubcategoriesRow - 1);
    return FindByListScreen::Message(message);
  }
  if (gui::IsKeyPressed(message, gui::kKeyEnter)) {
    OpenSearch();
    return 0;
  }
  // A category with nothing to choose replaces itself with the search when it first gets the
  // focus, so it does not stay underneath. OpenSearch still reads the members after Destroy, so
  // the object has to outlive that call.
  if (message.type == gui::kMsgFocusGained && noSubcategories_) {
    Destroy();
    OpenSearch();
    return 0;
  }
  return FindByListScreen::Message(message);
}

}  // namespace ostrel
