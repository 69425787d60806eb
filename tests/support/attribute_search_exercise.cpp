/*
 * Runs an attribute database's readers and searches over its tables and reports through the
 * caller's check whether texts end inside their buffers and numbers stay in range. It judges the
 * form of the results, not whether they are the right ones, so it needs no knowledge of the data.
 * Each table goes through three passes: entries by index, searches by name with paging, and rows
 * stepped in database order through a record cursor. Some calls are made only to be run, and their
 * results are dropped.
 */
#include "tests/support/attribute_search_exercise.h"

#include <cstring>
#include <string>
#include <vector>

#include "mapdb/search/attribute_database.h"
#include "mapdb/config/mapset/state_list.h"
#include "mapdb/db/db_engine.h"
#include "mapdb/search/map_object.h"
#include "screens/waypoints/search/record_cursor.h"

namespace ostrel::testing {
namespace {

// Caps the work on large tables: of 1000 records, only entries 0 to 39 are read.
constexpr uint32_t kEntriesPerTable = 40;
constexpr int kPagingSteps = 50;

// A null text passes as ended. The search for the zero stays within size, so an unterminated
// buffer is not read past its end.
bool Terminated(const char* text, size_t size) { return text == nullptr || std::memchr(text, 0, size) != nullptr; }

void ReadEntries(AttributeTable& table, ExerciseCheck check, ExerciseCounts& counts) {
  // A table with a search object is bounded by that object's main count, another by its own record
  // count; found indexes are checked against the same bound.
  const uint32_t records = table.Search ? table.Search->MainCount : table.RecordCount;
  for (uint32_t i = 0; i < records && i < kEntriesPerTable; ++i) {
    SearchResult result;
    std::vector<RecordObjectRef> refs;
    // A false return only leaves the entry uncounted; the calls below are still made for it.
    if (table.ReadEntry(i, result, &refs, true)) ++counts.entries;
    check(Terminated(result.name, sizeof result.name), "an entry's name ends inside the result");
    uint16_t style = 0, group = 0;
    table.GetLabelText(i, result, style, group);
    check(Terminated(result.name, sizeof result.name), "a label ends inside the result");
    // Goes two past the last attribute on purpose, so that indexes out of range are tried too:
    // with 5 attributes n runs from 0 to 6. Null is an accepted answer.
    for (uint32_t n = 0; n < MapObject::GetAttributeCount(&table) + 2; ++n) {
      const char* text = table.GetFieldValueText(n);
      const char* label = table.GetFieldLabel(n);
      check(text == nullptr || std::strlen(text) < 4096, "a field text ends");
      check(label == nullptr || std::strlen(label) < 4096, "a field label ends");
    }
    AddressRangeTexts left, right;
    uint16_t ranges = 0;
    table.GetAddressRangeTexts(left, right, ranges, true);
    int side = 0;
    double fraction = 0;
    // The fraction is judged only when the house number was found; both ends of the segment are
    // allowed.
    if (table.HouseNumberToFraction("150", side, fraction))
      check(fraction >= 0 && fraction <= 1, "a house number lies on its segment");
    uint32_t index = 0;
    // The test for empty comes first because refs[0] is read in the same condition.
    if (!refs.empty() && table.FindRecordForObject(table.LastNameId, refs[0].layer, refs[0].objectId, refs[0].subId,
                                                   index, 255, 255))
      check(index < records, "a found record exists");
    char name[kIndexedNameBytes];
    table.GetNameText(table.LastNameId, name, sizeof name, true);
    check(Terminated(name, sizeof name), "a name ends inside its buffer");
  }
}

void Search(AttributeTable& table, ExerciseCheck check, ExerciseCounts& counts) {
  const int ranges = table.Search ? int(table.Search->RangeCount()) : 1;
  const std::string texts[] = {"A", "MAIN ST", "N MAIN ST", "m", "\xC9", "", std::string(60, 'Z'), "12"};
  // A table without a search object is searched with range -1 and then 0; one with three ranges
  // uses 0, 1 and 2.
  for (int range = table.Search ? 0 : -1; range < ranges; ++range) {
    for (const std::string& text : texts) {
      int status = 0;
      // Finding nothing is no failure; the status is checked only after a hit.
      if (!table.SearchByName(text, status, range)) continue;
      ++counts.found;
      check(status >= 1 && status <= 3, "a search's status is 1, 2 or 3");
      // Paging stops at the last result or after 50 steps. The flag passed to ReadCurrentResult
      // alternates, so both settings are tried along the way.
      for (int step = 0; step < kPagingSteps; ++step) {
        SearchResult result;
        uint32_t index = 0;
        table.ReadCurrentResult(result, index, step % 2 == 0, true);
        check(Terminated(result.name, sizeof result.name), "a result's name ends inside it");
        if (!table.NextResult()) break;
      }
      // These moves are made for their own sake, without a check. The reset comes last, so that
      // the next text does not start from this search.
      table.PrevResult();
      table.LastResult(range);
      table.FirstResult(range);
      table.SeekResult(0, range);
      table.ResetSearch();
    }
  }
  // The categories below belong to the search object, so a table without one is done here.
  if (!table.Search) return;
  for (const SearchRange& range : table.Search->Ranges) {
    for (const SearchCategory& category : range.categories) {
      CategoryRecord record;
      table.Search->ReadResultRecord(category, record);
    }
  }
}

// The entry readers of the name lists over the table's records in database
// order, and the jumps by initial and by name.
void ReadRows(AttributeTable& table, ExerciseCheck check) {
  // Shared by all calls and filled only on the first, while BuiltIn is still 0.
  static StateList states;
  if (states.BuiltIn == 0) states.SetBuiltIn();
  RecordCursor cursor;
  // A help-only table leaves the cursor without a table, and the function returns below before any
  // row is read.
  cursor.Table = table.HelpOnly != 0 ? nullptr : &table;
  cursor.Database = table.Database;
  cursor.Group = table.TableConfig;
  cursor.States = &states;
  // The null test comes first, so MainType is asked only of a cursor that has a table.
  if (cursor.Table == nullptr || cursor.MainType() < 0) return;
  bool stepped = DbFirstRecordOfType(cursor.MainType(), cursor.Database) == kDbOk;
  // The row read is the database's current record, moved on at the end of the loop; i merely
  // limits the count.
  for (uint32_t i = 0; stepped && i < kEntriesPerTable; ++i) {
    EntryReference ref;
    // One more than the text length, to leave room for the terminating zero.
    char name[kEntryTextChars + 1], suffix[kEntryTextChars + 1], city[kEntryTextChars + 1];
    FormatEntryRow(cursor, ref, name, suffix, city);
    check(Terminated(name, sizeof name) && Terminated(suffix, sizeof suffix) && Terminated(city, sizeof city),
          "a row's texts end inside their fields");
    AddressSideTexts a, b;
    uint16_t second = 0;
    ReadEntryAddress(cursor, name, a, b, second, ref);
    check(Terminated(a.city, sizeof a.city) && Terminated(b.second, sizeof b.second), "address texts end");
    stepped = DbNextRecordOfType(cursor.Database) == kDbOk;
  }
  // The jumps start from wherever the loop above left the database, and their results are ignored.
  // An empty text and a byte outside ASCII are among the names tried.
  for (const char* text : {"A", "MAIN", "\xC9", "", "9"}) {
    FindRecordByName(cursor, text, 0, 1);
    FindRecordByName(cursor, text, 1, -1);
    FindRecordByName(cursor, text, 2, 1);
  }
}

}  // namespace

// The counts add up over all tables.
ExerciseCounts ExerciseAttributeDatabase(AttributeDatabase& database, ExerciseCheck check) {
  ExerciseCounts counts;
  for (uint32_t t = 0; t < database.TableCount(); ++t) {
    AttributeTable* table = database.Table(t);
    ReadEntries(*table, check, counts);
    Search(*table, check, counts);
    ReadRows(*table, check);
  }
  database.SyncLayerFlags();
  return counts;
}

}  // namespace ostrel::testing
