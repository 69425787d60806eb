// Reading the named records of one search group straight from the map
// database: the entry readers of the name lists and the street address
// screen. They work on the database engine's current record (a main record
// of the group's attribute table) and every one of them keeps and restores
// the engine's current record and record scan around its own reads.
//
// Texts go into fixed fields: names, suffixes and city lines 42 characters,
// cities 41, states and zips 9, number texts 31; longer texts are cut.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "mapdb/search/name_records.h"

namespace ostrel {

class AttributeTable;
class AttributeDatabase;
struct NameTable;
struct StateList;

inline constexpr size_t kEntryTextChars = 42;
inline constexpr size_t kEntryCityChars = 41;
inline constexpr size_t kEntryStateChars = 9;
inline constexpr size_t kEntryZipChars = 9;
inline constexpr size_t kEntryNumberChars = 31;

// Set by the Find By lists while they open an address search; the name
// rows then fill their city lines.
uint8_t& AddressListMode();

// A search group's table as the readers use it: the database, the group
// (its name table), the group's attribute table (null when it has none)
// and the state abbreviations of the map set.
struct RecordCursor {
  int16_t Database = -1;
  uint8_t SearchGroup = 0;
  const NameTable* Group = nullptr;
  AttributeTable* Table = nullptr;
  const StateList* States = nullptr;

  // The cursor of a group of an attribute database (the group's table
  // configuration and attribute table); no table when the group has none.
  static RecordCursor ForGroup(AttributeDatabase* database, const NameTable* groups, uint16_t groupCount,
                               uint8_t group, const StateList* states);
  // The cursor of a search group of the current map set.
  static RecordCursor ForMapSetGroup(uint8_t group);

  // The record type and file of the table's main records; -1 without.
  int MainType() const;
  int MainFile() const;
  uint32_t RecordCount() const;
  // The group has street addresses (house numbers by side).
  bool IsStreetTable() const;
};

// The record reference of an entry: the database address of its main
// record and what the record holds (name id, object reference, sub-id,
// category).
struct EntryReference {
  uint32_t address = 0;
  NameId name;
  int32_t reference = 0;
  uint32_t sub = 0;
  uint16_t category = 0;
  uint8_t database = 0;
};

// One side of a street segment.
struct AddressSideTexts {
  char city[kEntryCityChars + 1] = {};
  char state[kEntryStateChars + 1] = {};
  char zip[kEntryZipChars + 1] = {};
  char first[kEntryNumberChars + 1] = {};
  char second[kEntryNumberChars + 1] = {};
};

// Keeps the engine's current record and record scan of a database and puts
// them back when it goes.
class DbPositionKeeper {
 public:
  explicit DbPositionKeeper(int database);
  ~DbPositionKeeper();
  DbPositionKeeper(const DbPositionKeeper&) = delete;
  DbPositionKeeper& operator=(const DbPositionKeeper&) = delete;

 private:
  int database_;
  uint32_t address_ = 0;
  int16_t type_ = -1;
};

// The reference of the engine's current record; false when there is none
// or it cannot be read.
bool ReadCurrentReference(const RecordCursor& cursor, EntryReference& out);

// The name at a name id (at most 42 characters; mode 0 the shown name with
// the hidden tail cut and street words in their display form, other modes
// the stored text); an empty text without a table or current record.
bool ReadEntryName(const RecordCursor& cursor, NameId id, char (&out)[kEntryTextChars + 1], int mode);

// Whether a side's range, its two number texts, holds a house number: a
// range whose ends are both empty or 0 holds none (every number typed on it
// is refused).
bool HouseNumbersIn(const char* from, const char* to);

// Whether the current record of a street table holds a house number on
// either side (a range whose ends are both empty or 0 holds none); true for
// a record of any other table.
bool CurrentRecordHasNumbers(const RecordCursor& cursor);
// The same for the record of a name search's result (its index in the
// table's main records), the engine's position kept.
bool RecordHasNumbers(const RecordCursor& cursor, uint32_t index);

// The current record's reference and name, its suffix (state and
// population of a city; city and number range of a street) and, in address
// list mode, its city line. In address list mode a street's suffix puts its
// ranges first (a side without numbers left out beside one with numbers),
// then its cities, so that the rows of one street read apart even where a
// row shows only their beginnings.
bool FormatEntryRow(const RecordCursor& cursor, EntryReference& ref, char (&name)[kEntryTextChars + 1],
                    char (&suffix)[kEntryTextChars + 1], char (&cityLine)[kEntryTextChars + 1]);

// The address of the current record: the street name, side A and (when the
// second-side flag is set) side B. False for tables without addresses.
bool ReadEntryAddress(const RecordCursor& cursor, char (&street)[kEntryTextChars + 1], AddressSideTexts& sideA,
                      AddressSideTexts& sideB, uint16_t& secondSide, EntryReference& ref);

// A stored text as a view; a null text is empty.
inline std::string_view TextView(const char* text) {
  return text != nullptr ? std::string_view(text) : std::string_view();
}

// The initial letters a search by the initial steps through at most.
inline constexpr int kInitialLetterTries = 128;

// Makes the first record whose name matches current: modes 0 and 1 by the
// initial letter (stepping to the next initial in the direction until a
// name begins at or after it, at or before it backward), other modes by
// the full text. Found: the record is current and a record scan of the
// table's type starts there (true). Not found: the table's first record is
// current (false).
bool PositionCursorByName(const RecordCursor& cursor, std::string_view text, int mode, int direction);
// True when nothing was found; direction -1 searches backward, any other
// value forward.
bool FindRecordByName(const RecordCursor& cursor, std::string_view text, int mode, int direction);

}  // namespace ostrel
