// A list of a fixed number of rows over the records of one search group's
// attribute table in database order (names sorted), paging through the
// table as the selection moves: the list never loads more records than it
// shows; moving past an edge loads one row and moves the texts of the
// others; past the table's last record it wraps to the first and back.
// The selected row always shows the database engine's current record.
//
// Each row is an AddressListItem: the record's name followed by its suffix
// (state and population of a city, city and number range of a street).
// With the scroll-bar flag the list carries a vertical bar along its right
// edge that maps the table onto its range (1/32 for 32768 records or more);
// every move of the bar (arrows, track presses, the dragged thumb) moves
// the selection by one row.
// GUI thread only; no other engine user may run while it moves.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gui/windows/gui_vertical_list.h"
#include "screens/waypoints/search/record_cursor.h"
#include "ui/widgets/scroll_text_item.h"

namespace ostrel {

class NameRecordList;

class AddressListItem : public ScrollTextItem {
 public:
  static constexpr size_t kShownChars = 83;

  AddressListItem(NameRecordList* owner, uint16_t id, uint16_t style, const gui::GuiFont* font);

  // The name followed by the suffix, cut at 83 characters.
  std::string GetFullText() const override;
  // Takes another row's record and texts (scroll offset back to 0).
  void CopyFrom(const AddressListItem& other);
  // Fills the row from the engine's current record (FormatEntryRow) and
  // refreshes it; false when the record could not be read.
  bool Load(const RecordCursor& cursor);

  NameRecordList* Owner() const { return owner_; }
  const EntryReference& Reference() const { return reference_; }
  const char* Name() const { return name_; }
  const char* Suffix() const { return suffix_; }
  const char* CityLine() const { return cityLine_; }

 private:
  NameRecordList* owner_;
  EntryReference reference_;
  char name_[kEntryTextChars + 1] = {};
  char suffix_[kEntryTextChars + 1] = {};
  char cityLine_[kEntryTextChars + 1] = {};
};

class NameRecordList : public gui::GuiVerticalList {
 public:
  static constexpr int kTextScrollStep = 3;

  // Over a search group of the current map set. startRecord: the database
  // address of the first row's record, 0 for the table's first record.
  NameRecordList(const gui::GuiRect& rect, uint16_t id, uint16_t style, uint8_t rowCount, bool withScrollBar,
                 uint8_t searchGroup, uint32_t startRecord);
  // Over the given cursor's table; numberedOnly: only a street table's
  // records that hold house numbers are listed (the street list of an
  // address search, where a street piece without numbers refuses every
  // number).
  NameRecordList(const gui::GuiRect& rect, uint16_t id, uint16_t style, uint8_t rowCount, bool withScrollBar,
                 const RecordCursor& cursor, uint32_t startRecord, bool numberedOnly = false);

  int Message(const gui::GuiMessage& message) override;
  // The scroll description: the table's records on the bar.
  bool VScrollInfo(gui::GuiScrollInfo& info) override;

  // Reloads every row from the engine's current record onward and selects
  // the first row, that record staying current.
  void RefreshRows();
  // Moves the selection one record down or up (the engine follows).
  void MoveDown();
  void MoveUp();

  const RecordCursor& Cursor() const { return cursor_; }
  uint8_t RowCount() const { return rowCount_; }
  // Only streets that hold house numbers are listed.
  bool NumberedOnly() const { return numberedOnly_; }
  AddressListItem* Row(int i) const { return i >= 0 && i < int(rows_.size()) ? rows_[size_t(i)] : nullptr; }
  AddressListItem* SelectedRow() const;

 private:
  void Build(uint32_t startRecord);
  // The rows that show records: those not hidden, top to bottom.
  std::vector<AddressListItem*> ShownRows() const;
  // Makes the selected row's record current again (another reader may have
  // moved the engine since).
  void MakeSelectedCurrent();
  // One record on, wrapping at the table's ends.
  bool WrapStep(bool down);
  // Whether the current record is one the list shows.
  bool Listed() const;
  // From the current record on to the first one the list shows, wrapping
  // when asked; false when there is none.
  bool SeekListed(bool down, bool wrap);
  // One listed record on, wrapping.
  bool StepRecord(bool down);
  void UpdateBar();
  void PostKey(gui::GuiWidget* target, int key, const gui::GuiMessage* copyOf);

  RecordCursor cursor_;
  uint8_t rowCount_;
  bool numberedOnly_ = false;
  std::vector<AddressListItem*> rows_;
};

}  // namespace ostrel
