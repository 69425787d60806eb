// The names of one point-of-interest category (optionally one
// subcategory) of a search group, from the first name that matches a
// filter: at most 10 rows that page through the table's name order as the
// selection moves past an edge (wrapping at the category's ends). A
// subcategory fill skips the category's other members; a dense one shows
// its first row at once and continues through a 16389 it posts to itself,
// and a key during a long fill asks whether to stop. The list reads the
// attribute table's result cursor; GUI thread only.
#pragma once
#include <cstdint>
#include <string>

#include "mapdb/search/name_records.h"
#include "platform/gui/windows/gui_vertical_list.h"
#include "ui/widgets/scroll_text_item.h"

namespace ostrel {

// The subcategory that filters nothing.
inline constexpr uint8_t kNoSubcategoryFilter = 255;

class AttributeTable;
struct NameTable;

inline constexpr int kPoiNameRows = 10;
inline constexpr uint16_t kPoiRowStyle = 0xA041;

// One row: the entry's name, its record (index), class byte and object.
class PoiNameRow : public ScrollTextItem {
 public:
  static constexpr size_t kNameChars = 42;

  PoiNameRow(uint16_t id, const gui::GuiFont* font);
  void Set(uint32_t record, const char* name, uint8_t classByte, const RecordObjectRef& object);
  void CopyFrom(const PoiNameRow& other);

  uint32_t Record() const { return record_; }
  const char* Name() const { return name_; }
  uint8_t ClassByte() const { return class_; }
  const RecordObjectRef& Object() const { return object_; }

 private:
  uint32_t record_ = 0;
  char name_[kNameChars + 1] = {};
  uint8_t class_ = 0;
  RecordObjectRef object_;
};

class PoiNameList : public gui::GuiVerticalList {
 public:
  // direction: 1 backward (a one-letter filter steps to earlier letters),
  // 0 forward.
  PoiNameList(const gui::GuiRect& rect, const char* filter, uint16_t id, uint16_t style, uint8_t group,
              uint8_t category, uint8_t subcategory, int direction);
  ~PoiNameList() override;

  int Message(const gui::GuiMessage& message) override;
  bool VScrollInfo(gui::GuiScrollInfo& info) override;

  // The waypoint icon of the table's current result (0 when its map has no
  // icon for it).
  uint8_t CurrentIcon();
  // Positions the result cursor at the first match of the filter (a
  // one-letter filter steps on through the initials, at most 128 times);
  // the number of matches found (0 or 1), 0 with the search cleared.
  int SearchByPrefix(const char* filter, size_t length, int direction);

  uint8_t RowCount() const { return rows_; }
  bool Paging() const { return paging_ != 0; }
  bool Dense() const { return dense_; }
  uint32_t CategoryCount() const { return categoryCount_; }
  uint32_t SubcategoryCount() const { return subcategoryCount_; }
  AttributeTable* Table() const { return table_; }
  PoiNameRow* Row(int i) const;
  PoiNameRow* SelectedRow() const;

  // How a fill learns of a key pressed meanwhile (CheckUserInterrupt);
  // tests put their own.
  static bool (*PollInterrupt)();

  // Bound of the result steps of one move past an edge (restarts at the
  // category's ends included).
  static constexpr int kMaxRestarts = 2;

 private:
  void Fill(bool initial);
  void ReadRows(bool initial);
  bool Matches(const SearchResult& result) const;
  bool StepToMatch(bool down);
  bool LoadRow(PoiNameRow& row);
  void MoveDown();
  void MoveUp();
  void FinishRows();
  void PostToSelf(gui::MessageType type);

  AttributeTable* table_ = nullptr;
  const NameTable* groupRecord_ = nullptr;
  uint8_t group_, category_, subcategory_;
  uint8_t rows_ = 0, paging_ = 0;
  bool dense_ = false;
  uint32_t firstRecord_ = 0, lastRecord_ = 0, firstMatch_ = 0;
  uint32_t categoryCount_ = 0, subcategoryCount_ = 0;
  std::string filter_;
  int direction_ = 0;
};

}  // namespace ostrel
