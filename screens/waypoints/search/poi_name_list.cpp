/*
 * Shows a window of category entries by driving the attribute table's result cursor, which fills,
 * moves and the icon lookup share. Construction runs Fill(true): it binds the table, places the
 * cursor, lets ReadRows turn matching results into rows, and ends in FinishRows, which picks
 * paging or plain wrapping. A dense subcategory stops after one row and posts a message; Message
 * answers it with Fill(false), which goes on behind the last row. Once the list pages, MoveDown
 * and MoveUp seek the selected row's record before stepping, because other reads may have left the
 * cursor elsewhere.
 */
#include "screens/waypoints/search/poi_name_list.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "frame/language/ui_messages.h"
#include "frame/texts/text_ids.h"
#include "frame/window/main_window.h"
#include "mapdb/search/attribute_table.h"
#include "mapdb/search/record_search.h"
#include "mapdb/vector/map_collection.h"
#include "mapview/view/map_set.h"
#include "platform/gui/base/gui_constants.h"
#include "platform/gui/base/gui_message_queue.h"
#include "platform/storage/code_page.h"
#include "mapdb/search/name_compare.h"
#include "screens/common/screen_messages.h"
#include "screens/waypoints/search/record_cursor.h"
#include "mapdb/search/search_group_lookups.h"
#include "mapview/view/map_category_list.h"
#include "ui/base/program_messages.h"
#include "ui/base/standard_fonts.h"
#include "frame/language/text_cut.h"
#include "ui/dialogs/yes_no_dialog.h"

namespace ostrel {
namespace {

// Filters of two or more characters are cut to this length before the search.
constexpr size_t kFilterChars = 43;
constexpr int kTextScrollStep = 3;
// A subcategory fill is dense when the category holds fewer than this many
// hundred times the subcategory's objects.
constexpr uint32_t kDenseShare = 15;

}  // namespace

// May be null: ReadRows tests the pointer before calling it, and then fills without asking.
bool (*PoiNameList::PollInterrupt)() = &CheckUserInterrupt;

// ---- Rows ------------------------------------------------------------------------

PoiNameRow::PoiNameRow(uint16_t id, const gui::GuiFont* font) : ScrollTextItem(0, 0, "", id, kPoiRowStyle, font) {}

// The shown text is taken from the stored name_ rather than from the argument, so Name() and the
// row on screen agree when a long name is cut.
void PoiNameRow::Set(uint32_t record, const char* name, uint8_t classByte, const RecordObjectRef& object) {
  record_ = record;
  CopyCut(name_, sizeof name_, name, kNameChars);
  class_ = classByte;
  object_ = object;
  SetFullText(name_);
  Refresh();
}

void PoiNameRow::CopyFrom(const PoiNameRow& other) { Set(other.record_, other.name_, other.class_, other.object_); }

// ---- The list ----------------------------------------------------------------------

PoiNameList::PoiNameList(const gui::GuiRect& rect, const char* filter, uint16_t id, uint16_t style, uint8_t group,
                         uint8_t category, uint8_t subcategory, int direction)
    : gui::GuiVerticalList(rect, id, style),
      group_(group),
      category_(category),
      subcategory_(subcategory),
      filter_(filter != nullptr ? filter : ""),
      direction_(direction) {
  Fill(true);
}

PoiNameList::~PoiNameList() {
  // The table is borrowed from the map set, so the list clears the search it left there and
  // deletes nothing.
  if (table_ != nullptr) table_->ResetSearch();
}

PoiNameRow* PoiNameList::Row(int i) const {
  const std::vector<gui::GuiWidget*> rows = Rows();
  return i >= 0 && size_t(i) < rows.size() ? dynamic_cast<PoiNameRow*>(rows[size_t(i)]) : nullptr;
}

PoiNameRow* PoiNameList::SelectedRow() const { return dynamic_cast<PoiNameRow*>(Current()); }

// Results without a name never match. subcategory_ counts from 0 and CategoryNumber() from 1:
// subcategory 3 accepts the results numbered 4.
bool PoiNameList::Matches(const SearchResult& result) const {
  return result.name[0] != 0 && (subcategory_ == kNoSubcategoryFilter || result.CategoryNumber() == subcategory_ + 1);
}

// Here -1 means backward and other values forward, unlike the constructor's 1 and 0; Fill
// converts. categoryCount_ must be set first, as it bounds the walk. Success leaves the search
// open on the match, where ReadRows starts.
int PoiNameList::SearchByPrefix(const char* filter, size_t length, int direction) {
  if (table_ == nullptr) return 0;
  const int range = int(category_);
  std::string text(filter != nullptr ? std::string_view(filter).substr(0, length) : std::string_view());
  if (text.empty()) text = " ";
  SearchResult result;
  uint32_t index = 0;
  int status = 0;
  if (text.size() == 1) {
    char c = text[0];
    // A search stands on a name at or after its letter, so the initial found is checked against
    // the direction. With no names under Q, the search may stand on an R: forward accepts it (82
    // >= 81), backward refuses it and tries an earlier letter.
    for (int tries = 0; tries < kInitialLetterTries; ++tries) {
      if (table_->SearchByName(std::string_view(&c, 1), status, range) &&
          table_->ReadCurrentResult(result, index, false, true)) {
        // Both initials are compared as signed bytes after folding, so those from 128 up are
        // negative: 0xC9 counts as -55 and sorts below 'A' (65).
        const signed char f = static_cast<signed char>(storage::FoldUpperCp1252(uint8_t(result.name[0])));
        const signed char s = static_cast<signed char>(storage::FoldUpperCp1252(uint8_t(c)));
        if (direction == -1 ? f <= s : f >= s) break;
      }
      table_->ResetSearch();
      c = NextInitialLetter(c, direction == -1 ? -1 : 1);
    }
    // On a break c is still the letter that succeeded; the search below repeats with it.
    text.assign(1, c);
  } else {
    text.resize(std::min(text.size(), kFilterChars));
  }
  // The name found may belong to another subcategory, so results are walked forward, for either
  // direction, until one matches. This walk does not wrap: when the matching members all lie
  // before the start, it ends with 0.
  if (table_->SearchByName(text, status, range) && status != kSeekNone) {
    for (uint32_t step = 0; step <= categoryCount_; ++step) {
      if (!table_->ReadCurrentResult(result, index, false, true)) break;
      if (Matches(result)) {
        firstMatch_ = index;
        return 1;
      }
      if (!table_->NextResult()) break;
    }
  }
  table_->ResetSearch();
  return 0;
}

void PoiNameList::Fill(bool initial) {
  if (initial) {
    // Table and group are pointers into the current map set, which therefore has to outlive this
    // list.
    const RecordCursor cursor = RecordCursor::ForMapSetGroup(group_);
    table_ = cursor.Table;
    groupRecord_ = cursor.Group;
    // A table without a record search, or without a range for this category, leaves table_ null;
    // the counts stay 0 and the list is empty.
    if (table_ == nullptr || !table_->Search || category_ >= table_->Search->RangeCount()) {
      table_ = nullptr;
      return FinishRows();
    }
    RecordSearch& search = *table_->Search;
    const SearchRange& range = search.Ranges[category_];
    categoryCount_ = range.count;
    firstRecord_ = range.first;
    lastRecord_ = range.last;
    subcategoryCount_ = 0;
    if (subcategory_ != kNoSubcategoryFilter) {
      SetLastKeyCode(-1);
      CategoryRecord record;
      // Cleared first because the read may be skipped or fail; the count is then 0, dense_ stays
      // false and ReadRows stops after its first match.
      ClearSearchRecord(record);
      if (subcategory_ < range.categories.size()) search.ReadResultRecord(range.categories[subcategory_], record);
      subcategoryCount_ = record.SecondWord();
      // The test for 0 also guards the division. In a category of 30000, 25 objects give 30000 /
      // 2500 = 12, below 15 and so dense; 10 objects give 30, not dense.
      dense_ = subcategoryCount_ > 0 && categoryCount_ / (subcategoryCount_ * 100) < kDenseShare;
    }
    const bool positioned = !filter_.empty() ? SearchByPrefix(filter_.c_str(), filter_.size(), direction_ == 1 ? -1 : 1) > 0
                                             : table_->FirstResult(int(category_));
    if (positioned) ReadRows(true);
    return FinishRows();
  }
  // With no rows yet the index is -1 and Row returns null, so there is nothing to continue from.
  // Otherwise the cursor is sought anew, since it may have moved while the message waited.
  PoiNameRow* last = Row(rows_ - 1);
  if (table_ == nullptr || last == nullptr) return;
  if (table_->SeekResult(last->Record(), int(category_)) && table_->NextResult()) ReadRows(false);
  FinishRows();
}

// Starts at the cursor's result and appends rows. The cursor wraps at the category's end, so the
// row count must stop the loop before names repeat: a category of 4 names ends at 4 rows even when
// the filter started at the third.
void PoiNameList::ReadRows(bool initial) {
  // Every result of the category is read at most once per fill.
  for (uint32_t step = 0; step <= categoryCount_ && rows_ < categoryCount_ && rows_ < kPoiNameRows; ++step) {
    SearchResult result;
    uint32_t index = 0;
    if (!table_->ReadCurrentResult(result, index, false, true)) break;
    if (Matches(result)) {
      SearchResult entry;
      std::vector<RecordObjectRef> refs;
      table_->ReadEntry(index, entry, &refs, false);
      auto* row = new PoiNameRow(uint16_t(rows_ + 1), ListRowFont());
      row->Set(index, result.name, result.RangeNumber(), refs.empty() ? RecordObjectRef{} : refs.front());
      AddToEnd(row, false);
      ++rows_;
      if (subcategory_ != kNoSubcategoryFilter) {
        // All members are listed; reading on would wrap and add the first ones again.
        if (rows_ >= subcategoryCount_) break;
        if (PollInterrupt != nullptr && PollInterrupt()) {
          SetLastKeyCode(-1);
          auto* question = new YesNoDialog(GetUiMessage(text::kCompiling), GetUiMessage(text::kAttention), this, 0);
          if (question->Run() == kAnswerYes) break;
          SetLastKeyCode(-1);
        }
        // Placed after the count test, so a subcategory of one object posts nothing. The continued
        // fill passes false and reads the remaining rows in one go.
        if (initial && dense_) {
          PostToSelf(kMsgWaypointStored);
          break;
        }
      }
    }
    // The category's names wrap round.
    if (!table_->NextResult() && !table_->FirstResult(int(category_))) break;
  }
}

// A full window pages, and Message then handles Up and Down, so the base list's own wrapping is
// switched off. A shorter list shows all it has and leaves wrapping to the base class.
void PoiNameList::FinishRows() {
  if (rows_ >= kPoiNameRows) {
    paging_ = 1;
    SetStyle(uint16_t(Style() & ~gui::kStyleWrapAround));
    SetScrollMode(gui::kScrollVertical);
  } else {
    paging_ = 0;
    SetStyle(uint16_t(Style() | gui::kStyleWrapAround));
  }
  // A continued fill keeps the selection the user may have moved meanwhile.
  if (Current() == nullptr && !Rows().empty()) SetSelected(Rows().front());
  LayoutRows();
  if (VerticalBar() != nullptr) UpdateScrollBars();
}

void PoiNameList::PostToSelf(gui::MessageType type) {
  if (gui::GuiMessageQueue* queue = gui::GuiMessageQueue::Instance()) queue->Push(gui::GuiMessage(type, 0, this, this));
}

// Leaves the cursor on the next match in the given direction. A sole match is reached again by
// going round, which counts as success. For 100 names step runs to 3 * 101 = 303 at the highest,
// and reaching an end for the third time gives up.
bool PoiNameList::StepToMatch(bool down) {
  int restarts = 0;
  for (uint32_t step = 0; step <= uint32_t(kMaxRestarts + 1) * (categoryCount_ + 1); ++step) {
    const bool stepped = down ? table_->NextResult() : table_->PrevResult();
    if (!stepped) {
      if (++restarts > kMaxRestarts) return false;
      if (!(down ? table_->FirstResult(int(category_)) : table_->LastResult(int(category_)))) return false;
    }
    SearchResult result;
    uint32_t index = 0;
    if (table_->ReadCurrentResult(result, index, false, true) && Matches(result)) return true;
  }
  return false;
}

// Reads the cursor's result; on failure the row keeps its old contents.
bool PoiNameList::LoadRow(PoiNameRow& row) {
  SearchResult result;
  uint32_t index = 0;
  if (!table_->ReadCurrentResult(result, index, false, true) || !Matches(result)) return false;
  SearchResult entry;
  std::vector<RecordObjectRef> refs;
  table_->ReadEntry(index, entry, &refs, false);
  row.Set(index, result.name, result.RangeNumber(), refs.empty() ? RecordObjectRef{} : refs.front());
  return true;
}

void PoiNameList::MoveDown() {
  const std::vector<gui::GuiWidget*> rows = Rows();
  PoiNameRow* selected = SelectedRow();
  if (table_ == nullptr || rows.empty() || selected == nullptr) return;
  auto at = std::find(rows.begin(), rows.end(), selected);
  if (at != rows.end() && at + 1 != rows.end()) {
    auto* next = static_cast<PoiNameRow*>(*(at + 1));
    SetSelected(next);
    table_->SeekResult(next->Record(), int(category_));
  } else {
    // Both the seek and the step come before any row changes, so a failure leaves the window as it
    // was.
    if (!table_->SeekResult(selected->Record(), int(category_)) || !StepToMatch(true)) return;
    // Copied from the top down, so that each row takes its lower neighbour's entry before that
    // neighbour is overwritten.
    for (size_t i = 0; i + 1 < rows.size(); ++i)
      static_cast<PoiNameRow*>(rows[i])->CopyFrom(*static_cast<PoiNameRow*>(rows[i + 1]));
    LoadRow(*static_cast<PoiNameRow*>(rows.back()));
    SetSelected(rows.back());
  }
  if (VerticalBar() != nullptr) UpdateScrollBars();
}

void PoiNameList::MoveUp() {
  const std::vector<gui::GuiWidget*> rows = Rows();
  PoiNameRow* selected = SelectedRow();
  if (table_ == nullptr || rows.empty() || selected == nullptr) return;
  auto at = std::find(rows.begin(), rows.end(), selected);
  if (at != rows.end() && at != rows.begin()) {
    auto* previous = static_cast<PoiNameRow*>(*(at - 1));
    SetSelected(previous);
    table_->SeekResult(previous->Record(), int(category_));
  } else {
    if (!table_->SeekResult(selected->Record(), int(category_)) || !StepToMatch(false)) return;
    // Copied from the bottom up, the reverse of MoveDown, for the same reason.
    for (size_t i = rows.size() - 1; i > 0; --i)
      static_cast<PoiNameRow*>(rows[i])->CopyFrom(*static_cast<PoiNameRow*>(rows[i - 1]));
    LoadRow(*static_cast<PoiNameRow*>(rows.front()));
    SetSelected(rows.front());
  }
  if (VerticalBar() != nullptr) UpdateScrollBars();
}

// Reads the cursor's result, not the selected row; after a completed move the two are the same
// entry.
uint8_t PoiNameList::CurrentIcon() {
  if (table_ == nullptr || groupRecord_ == nullptr) return 0;
  SearchResult result;
  uint32_t index = 0;
  if (!table_->ReadCurrentResult(result, index, false, true)) return 0;
  // The range number is the class of the entry and its valued point's
  // value byte, which picks the category's map icon.
  return PoiCategoryWaypointIcon(CurrentMapSet(), *groupRecord_, result.RangeNumber(), result.RangeNumber());
}

bool PoiNameList::VScrollInfo(gui::GuiScrollInfo& info) {
  info = gui::GuiScrollInfo{};
  info.step = 1;
  const int64_t n = categoryCount_;
  const PoiNameRow* selected = SelectedRow();
  // The offset is counted within the whole category, also when a subcategory is listed.
  const int64_t o = selected != nullptr ? std::max<int64_t>(0, int64_t(selected->Record()) + 1 - firstRecord_) : 0;
  int64_t visible = 0, max = 0, position = 0;
  // Large categories are scaled by 32 to keep the bar's range small. For n = 64000, max is 2000
  // and visible 100; o = 32000 gives 32000 * 29 / 960 = 966. The last entries would pass the end
  // (1933) and are clamped to 1900 below.
  if (n > 32767) {
    visible = (n / 32) / 20;
    max = n / 32;
    position = o * 29 / 960;
  } else if (n > 200) {
    visible = n / 20;
    max = n;
    position = o * 29 / 30;
  } else if (n <= rows_) {
    visible = max = n;
    position = o;
  } else {
    // Adding the rows to the range gives each entry a position of its own: 10 rows over 50 entries
    // make max 59, so positions run from 0 to 49.
    visible = rows_;
    max = rows_ + n - 1;
    position = o;
  }
  info.max = int(std::min<int64_t>(max, INT32_MAX));
  info.visible = int(visible);
  info.position = int(std::clamp<int64_t>(position, 0, std::max<int64_t>(0, max - visible)));
  return n > 0;
}

int PoiNameList::Message(const gui::GuiMessage& message) {
  // The list's own signal to continue a dense fill. The limits make a late message harmless once
  // the window is full or the subcategory complete.
  if (message.type == kMsgWaypointStored && message.target == this) {
    if (subcategory_ != kNoSubcategoryFilter && rows_ < kPoiNameRows && rows_ < subcategoryCount_) {
      Fill(false);
      Invalidate();
      Redraw();
    }
    return 0;
  }
  // Typed characters go to the base class, so one whose code equals an arrow key's does not move
  // the list.
  if (message.type == gui::kMsgKeyDown && !gui::IsTypedCharacter(message)) {
    switch (message.parameter) {
      case gui::kKeyLeft:
      case gui::kKeyRight:
        if (rows_ > 0) {
          for (gui::GuiWidget* row : Rows())
            if (auto* item = dynamic_cast<ScrollTextItem*>(row))
              item->ScrollBy(message.parameter == gui::kKeyLeft ? -kTextScrollStep : kTextScrollStep);
          Redraw();
        }
        break;
      case gui::kKeyUp:
      case gui::kKeyDown:
        if (paging_ != 0) {
          if (message.parameter == gui::kKeyDown) {
            MoveDown();
          } else {
            MoveUp();
          }
          // Returning 0 keeps the key from the base list, which would move the selection a second
          // time; the parent gets a copy so that it can follow the move.
          if (gui::GuiMessageQueue* queue = gui::GuiMessageQueue::Instance()) {
            gui::GuiMessage copy = message;
            copy.target = Parent();
            queue->Push(copy);
          }
          Redraw();
          return 0;
        }
        break;
      default:
        break;
    }
  }
  return gui::GuiVerticalList::Message(message);
}

}  // namespace ostrel
