/*
 * Shows a window of rows over a database table that may be far larger than the screen. The
 * engine's current record serves as the cursor: a move makes the selected row's record current,
 * steps to the next listed one, and then shifts the selection or the row contents. Other code can
 * move that shared record, so it is set again from the row's stored address before stepping.
 * Scroll bar and arrow clicks are queued as key presses, and thus take the same path as real keys.
 */
#include "screens/waypoints/search/name_record_list.h"

#include <algorithm>
#include <cstring>

#include "frame/window/main_window.h"
#include "mapdb/db/db_engine.h"
#include "mapdb/search/attribute_table.h"
#include "mapdb/search/name_text.h"
#include "platform/gui/base/gui_message_queue.h"
#include "ui/base/standard_fonts.h"

namespace ostrel {
namespace {

using gui::GuiMessage;

constexpr uint16_t kRowStyle = 0xA041;
constexpr int kRescrollToStart = -100;
// Tables of this many records or more go onto the bar at 1/32.
constexpr uint32_t kLargeTable = 32768;
constexpr uint32_t kLargeTableFactor = 32;
constexpr uint32_t kMediumTable = 201;
constexpr uint32_t kVisibleShare = 20;

}  // namespace

// ---- Rows ------------------------------------------------------------------------

AddressListItem::AddressListItem(NameRecordList* owner, uint16_t id, uint16_t style, const gui::GuiFont* font)
    : ScrollTextItem(0, 0, "", id, style, font), owner_(owner) {}

std::string AddressListItem::GetFullText() const {
  std::string text = ScrollTextItem::GetFullText();
  // The suffix is added to the name here rather than stored with it, and the two together are cut
  // to kShownChars.
  text += suffix_;
  if (text.size() > kShownChars) text.resize(kShownChars);
  return text;
}

// Takes over the other row's texts and reference without a database read, which makes shifting the
// window cheap.
void AddressListItem::CopyFrom(const AddressListItem& other) {
  reference_ = other.reference_;
  std::memcpy(name_, other.name_, sizeof name_);
  std::memcpy(suffix_, other.suffix_, sizeof suffix_);
  std::memcpy(cityLine_, other.cityLine_, sizeof cityLine_);
  SetFullText(name_);
  Refresh();
}

bool AddressListItem::Load(const RecordCursor& cursor) {
  const bool read = FormatEntryRow(cursor, reference_, name_, suffix_, cityLine_);
  // The row is refreshed even when the read failed; the result only tells the caller about it.
  SetFullText(name_);
  Refresh();
  return read;
}

// ---- The list ----------------------------------------------------------------------

NameRecordList::NameRecordList(const gui::GuiRect& rect, uint16_t id, uint16_t style, uint8_t rowCount,
                               bool withScrollBar, uint8_t searchGroup, uint32_t startRecord)
    : NameRecordList(rect, id, style, rowCount, withScrollBar, RecordCursor::ForMapSetGroup(searchGroup),
                     startRecord) {}

NameRecordList::NameRecordList(const gui::GuiRect& rect, uint16_t id, uint16_t style, uint8_t rowCount,
                               bool withScrollBar, const RecordCursor& cursor, uint32_t startRecord,
                               bool numberedOnly)
    : gui::GuiVerticalList(rect, id, style), cursor_(cursor), rowCount_(rowCount), numberedOnly_(numberedOnly) {
  // A key pressed before the list opened does not break its reads.
  SetLastKeyCode(-1);
  if (withScrollBar) SetScrollMode(gui::kScrollVertical);
  Build(startRecord);
}

void NameRecordList::Build(uint32_t startRecord) {
  // Without a table there is nothing to step through, and a row count of 0 leaves the list empty.
  if (cursor_.Table == nullptr || cursor_.MainType() < 0) {
    rowCount_ = 0;
    UpdateScrollBars();
    return;
  }
  const int db = cursor_.Database, type = cursor_.MainType();
  auto makeFirstCurrent = [&] {
    // The scan is set after the record, so that later next and previous steps run from it within
    // this type. If either call fails, the table's first record is used.
    if (startRecord != 0 && DbSetCurrentRecord(&startRecord, db) == kDbOk && DbSetRecordScan(type, db) == kDbOk)
      return true;
    return DbFirstRecordOfType(type, db) == kDbOk;
  };
  uint8_t filled = 0;
  uint32_t first = 0;
  for (uint8_t i = 0; i < rowCount_; ++i) {
    // No wrapping while filling: a table with 3 listed records after the start gives 3 rows, not
    // repeats from the top.
    const bool stepped = (i == 0 ? makeFirstCurrent() : DbNextRecordOfType(db) == kDbOk) && SeekListed(true, false);
    if (!stepped) break;
    if (i == 0 && DbGetCurrentRecord(first, db) != kDbOk) first = 0;
    auto* row = new AddressListItem(this, uint16_t(i + 1), kRowStyle, ListRowFont());
    AddToEnd(row, false);
    rows_.push_back(row);
    row->Load(cursor_);
    filled = uint8_t(i + 1);
  }
  // From here on the count is that of the rows really made, which the scroll bar calculation
  // relies on.
  rowCount_ = filled;
  // Filling left the engine at or beyond the last row, so it goes back to the record of the first
  // row, which is selected next.
  if (filled > 0 && !(first != 0 && DbSetCurrentRecord(&first, db) == kDbOk && DbSetRecordScan(type, db) == kDbOk))
    makeFirstCurrent();
  if (!rows_.empty()) SetSelected(rows_.front());
  LayoutRows();
}

std::vector<AddressListItem*> NameRecordList::ShownRows() const {
  std::vector<AddressListItem*> shown;
  for (AddressListItem* row : rows_) {
    if (!row->HasStatus(gui::kStatusHidden)) shown.push_back(row);
  }
  return shown;
}

// Null when the list's current item is not one of its record rows; the callers check for this.
AddressListItem* NameRecordList::SelectedRow() const {
  for (AddressListItem* row : rows_) {
    if (row == Current()) return row;
  }
  return nullptr;
}

void NameRecordList::MakeSelectedCurrent() {
  const AddressListItem* row = SelectedRow();
  // A row with address 0 names no record, so the engine's position is left alone.
  if (row == nullptr || row->Reference().address == 0) return;
  uint32_t address = row->Reference().address;
  if (DbSetCurrentRecord(&address, cursor_.Database) == kDbOk) DbSetRecordScan(cursor_.MainType(), cursor_.Database);
}

// Stepping past either end continues at the other, so it fails only when that end cannot be read
// either.
bool NameRecordList::WrapStep(bool down) {
  const int db = cursor_.Database, type = cursor_.MainType();
  if ((down ? DbNextRecordOfType(db) : DbPrevRecordOfType(db)) == kDbOk) return true;
  return (down ? DbFirstRecordOfType(type, db) : DbLastRecordOfType(type, db)) == kDbOk;
}

bool NameRecordList::Listed() const { return !numberedOnly_ || CurrentRecordHasNumbers(cursor_); }

// Tests the current record before moving, so it may stay where it is. It fails at the end of the
// table without wrap, or after a full round with it.
bool NameRecordList::SeekListed(bool down, bool wrap) {
  const int db = cursor_.Database;
  // A table's worth of steps at most: a table without a listed record
  // ends the walk instead of wrapping round for ever.
  for (uint64_t steps = uint64_t(cursor_.RecordCount()) + 1; steps > 0; --steps) {
    if (Listed()) return true;
    const bool stepped = wrap ? WrapStep(down) : (down ? DbNextRecordOfType(db) : DbPrevRecordOfType(db)) == kDbOk;
    if (!stepped) return false;
  }
  return false;
}

// The step comes first because SeekListed would accept the record it stands on. If only records 1
// and 4 of 5 are listed, down from 1 stops at 4, and down from 4 passes 5 and wraps to 1.
bool NameRecordList::StepRecord(bool down) { return WrapStep(down) && SeekListed(down, true); }

void NameRecordList::MoveDown() {
  const std::vector<AddressListItem*> shown = ShownRows();
  if (shown.empty()) return;
  // StepRecord moves from the engine's record, which must therefore be the selected row's and not
  // one left by another read.
  MakeSelectedCurrent();
  if (!StepRecord(true)) return;
  auto at = std::find(shown.begin(), shown.end(), SelectedRow());
  if (at != shown.end() && at + 1 != shown.end()) {
    SetSelected(*(at + 1));
  } else {
    // Copied from the top down so that each row is read before it is overwritten. Just the last
    // row is then loaded from the database.
    for (size_t i = 0; i + 1 < shown.size(); ++i) shown[i]->CopyFrom(*shown[i + 1]);
    shown.back()->Load(cursor_);
    SetSelected(shown.back());
  }
  UpdateBar();
}

void NameRecordList::MoveUp() {
  const std::vector<AddressListItem*> shown = ShownRows();
  if (shown.empty()) return;
  MakeSelectedCurrent();
  if (!StepRecord(false)) return;
  auto at = std::find(shown.begin(), shown.end(), SelectedRow());
  if (at != shown.end() && at != shown.begin()) {
    SetSelected(*(at - 1));
  } else {
    // The mirror of MoveDown: copying starts at the bottom, as going the other way would spread
    // the first row's text over all of them.
    for (size_t i = shown.size() - 1; i > 0; --i) shown[i]->CopyFrom(*shown[i - 1]);
    shown.front()->Load(cursor_);
    SetSelected(shown.front());
  }
  UpdateBar();
}

// Refills the visible rows from the engine's current record, so a search has to make its hit
// current before this call.
void NameRecordList::RefreshRows() {
  const std::vector<AddressListItem*> shown = ShownRows();
  if (shown.empty()) return;
  const int db = cursor_.Database, type = cursor_.MainType();
  // A name search may have found a record the list leaves out: the rows
  // start at the next one it lists.
  if (!SeekListed(true, true)) return;
  uint32_t kept = 0;
  if (DbGetCurrentRecord(kept, db) != kDbOk || kept == 0) return;
  for (size_t i = 0; i < shown.size(); ++i) {
    shown[i]->Load(cursor_);
    // No step after the last row. The steps wrap, so near the end of the table the lower rows show
    // its first records.
    if (i + 1 < shown.size()) StepRecord(true);
  }
  // Loading the rows moved the engine on; it returns to the first row's record to match the
  // selection set next.
  if (DbSetCurrentRecord(&kept, db) == kDbOk) DbSetRecordScan(type, db);
  SetSelected(shown.front());
  for (AddressListItem* row : shown) row->ScrollBy(kRescrollToStart);
  UpdateBar();
  Redraw();
}

// Gives the bar its size by table length. With 64000 records max is 2000 and visible 100, and slot
// 32000 lands at 966. With 50 records and 8 rows max is 57, so position 49 is the lowest the thumb
// can go.
bool NameRecordList::VScrollInfo(gui::GuiScrollInfo& info) {
  info = gui::GuiScrollInfo{};
  info.step = 1;
  const uint32_t n = cursor_.RecordCount();
  uint32_t current = 0;
  const uint32_t s = cursor_.Table != nullptr && DbGetCurrentRecord(current, cursor_.Database) == kDbOk
                         ? DbAddressSlot(current)
                         : 0;
  int64_t max = 0, visible = 0, position = 0;
  if (n >= kLargeTable) {
    visible = (n / kLargeTableFactor) / kVisibleShare;
    max = n / kLargeTableFactor;
    position = (int64_t(s) * 29 / 30) / kLargeTableFactor;
  } else if (n >= kMediumTable) {
    visible = n / kVisibleShare;
    max = n;
    position = int64_t(s) * 29 / 30;
  } else if (n <= rowCount_) {
    // Everything fits on the screen: visible equals max, and the clamp below holds the position at
    // 0.
    visible = max = n;
    position = s;
  } else {
    visible = rowCount_;
    max = int64_t(n) + rowCount_ - 1;
    position = s;
  }
  // Keeps the thumb inside the bar: with 1000 records slot 999 gives 965, which is cut to 1000 -
  // 50 = 950.
  position = std::clamp<int64_t>(position, 0, std::max<int64_t>(0, max - visible));
  info.max = int(std::min<int64_t>(max, INT32_MAX));
  info.visible = int(visible);
  info.position = int(position);
  return n > 0;
}

void NameRecordList::UpdateBar() {
  if (VerticalBar() != nullptr) UpdateScrollBars();
}

void NameRecordList::PostKey(gui::GuiWidget* target, int key, const GuiMessage* copyOf) {
  gui::GuiMessageQueue* queue = gui::GuiMessageQueue::Instance();
  if (queue == nullptr || target == nullptr) return;
  // A given message is passed on whole, and key is then ignored; otherwise a new key press is
  // made. Only the target is replaced.
  GuiMessage message = copyOf != nullptr ? *copyOf : GuiMessage(gui::kMsgKeyDown, int16_t(key));
  message.target = target;
  queue->Push(message);
}

int NameRecordList::Message(const GuiMessage& message) {
  switch (message.type) {
    case gui::SignalType(gui::kIdScrollUp, gui::kSignalClicked):
      PostKey(this, gui::kKeyUp, nullptr);
      return 0;
    case gui::SignalType(gui::kIdScrollDown, gui::kSignalClicked):
      PostKey(this, gui::kKeyDown, nullptr);
      return 0;
    case gui::kMsgVScroll:
      // One row per scroll message, whatever the distance, since just the sign of the move is
      // used.
      if (message.scrollMove > 0) PostKey(this, gui::kKeyDown, nullptr);
      if (message.scrollMove < 0) PostKey(this, gui::kKeyUp, nullptr);
      UpdateBar();
      return 0;
    case gui::kMsgKeyDown:
      switch (message.parameter) {
        case gui::kKeyLeft:
        case gui::kKeyRight:
          // The visible rows scroll sideways together so that their texts stay in step.
          for (AddressListItem* row : ShownRows())
            row->ScrollBy(message.parameter == gui::kKeyLeft ? -kTextScrollStep : kTextScrollStep);
          Redraw();
          break;
        case gui::kKeyUp:
        case gui::kKeyDown:
          // The list moves the selection itself: the database decides which
          // record comes next.
          if (message.parameter == gui::kKeyDown)
            MoveDown();
          else
            MoveUp();
          // The parent gets its copy through the queue, after the selection has moved, so it finds
          // the new row when it handles the key. Returning here keeps the base list from moving
          // the selection a second time.
          PostKey(Parent(), 0, &message);
          return 0;
        default: break;
      }
      break;
    default: break;
  }
  return gui::GuiVerticalList::Message(message);
}

}  // namespace ostrel
