// The categories of one map group (a detail map) and the subcategories of
// one point-of-interest category, the second and third Find By lists.
//
// GroupCategoryScreen: the group's search groups from its search-group
// list ("Address" first when the list names an address group; without a
// list the fixed rows "Address", "Streets, Roads", "Waterways", "Parks"),
// then the group's named categories (MapCategoryList, ids 101 up), or
// "NO DATA". SubcategoryScreen: "All subcategories" (201) and one row per
// subcategory (202 up); a category without subcategories opens the search
// at once.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "screens/waypoints/find/find_by_list_screen.h"

namespace ostrel {

class MapCategoryList;
class MapSet;

inline constexpr uint16_t kFirstCategoryListRow = 101;
inline constexpr uint16_t kAllSubcategoriesRow = 201;
inline constexpr uint16_t kNoDataRow = 101;

class GroupCategoryScreen : public FindByListScreen {
 public:
  GroupCategoryScreen(const char* title, uint16_t mapGroup, uint8_t purpose, MapSet* set);
  ~GroupCategoryScreen() override;
  int Message(const gui::GuiMessage& message) override;

  // A search-group name as the list shows it: a leading "NN_" dropped and
  // underscores as blanks.
  static std::string ShownGroupName(const std::string& name);
  bool NoData() const { return noData_; }

 private:
  struct CategoryRow {
    uint16_t group;  // search group
    uint8_t subindex;  // its category
  };
  void AddListedGroups();
  void OpenSelected();

  MapSet* set_;
  uint16_t mapGroup_;
  uint16_t firstGroup_ = 0;
  uint16_t addressRow_ = 0;   // 0: none
  int16_t addressRegion_ = -1;  // the address entry, -1 for the fixed rows
  uint16_t streetsRow_ = 0;
  std::unique_ptr<MapCategoryList> categories_;
  std::vector<CategoryRow> categoryRows_;
  bool noData_ = false;
};

class SubcategoryScreen : public FindByListScreen {
 public:
  SubcategoryScreen(const char* title, uint8_t purpose, uint16_t group, uint8_t subindex, MapSet* set);
  int Message(const gui::GuiMessage& message) override;

  bool NoSubcategories() const { return noSubcategories_; }

 private:
  void OpenSearch();

  std::string title_;
  uint16_t group_;
  uint8_t subindex_;
  uint8_t chosen_ = 255;
  bool noSubcategories_ = false;
};

}  // namespace ostrel
