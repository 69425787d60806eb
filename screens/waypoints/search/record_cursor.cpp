/*
 * Ties a search group to its attribute table and turns the database engine's current record into
 * references, row texts and address sides. ForMapSetGroup and ForGroup build the cursor;
 * PositionCursorByName then moves the engine to a record, and the entry readers work on whatever
 * record is current. That position is shared state, so reads that may disturb it run under a
 * DbPositionKeeper. Tables come in two kinds: those with a record search are read by decoding the
 * main record, the others field by field. ReadCurrentReference comes first in the row and address
 * readers and rejects records of another type.
 */
#include "screens/waypoints/search/record_cursor.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "frame/base/byte_order.h"
#include "mapdb/config/mapset/name_table.h"
#include "mapdb/config/mapset/state_list.h"
#include "mapdb/db/db_engine.h"
#include "mapdb/search/attribute_database.h"
#include "mapdb/search/attribute_table.h"
#include "mapdb/search/letter_index.h"
#include "mapdb/search/name_text.h"
#include "mapdb/search/record_search.h"
#include "mapview/view/map_set.h"
#include "mapdb/search/map_object.h"
#include "mapdb/search/name_compare.h"
#include "mapdb/search/state_for_zip.h"

namespace ostrel {
namespace {

constexpr size_t kZipDigits = 5;
constexpr size_t kSearchTextChars = 43;

// Appends a text to a field of kEntryTextChars characters, cut at its end.
template <size_t N>
void Append(char (&field)[N], std::string_view text) {
  // used is at most N - 1, so at least one place is left for the terminator.
  const size_t used = strnlen(field, N - 1);
  CopyText(field + used, N - used, text);
}

// Lets callers add a number range whole or not at all: "120-1480" cut to "120-14" would read as
// another range.
template <size_t N>
bool Fits(const char (&field)[N], size_t more) {
  return strnlen(field, N - 1) + more <= N - 1;
}

// The numeric value of a text's leading digits (after blanks and a sign),
// as strtol reads it, clamped to 32 bits.
long NumberOf(const char* text) {
  // A missing attribute counts as 0, as does a text without digits, for which strtol returns 0.
  if (text == nullptr) return 0;
  const long v = std::strtol(text, nullptr, 10);
  return std::clamp<long>(v, INT32_MIN, INT32_MAX);
}

// A negative field id means the table has no such field and fails the read. The buffer starts
// zeroed, so a field shorter than four bytes reads with its upper bytes 0: 34 12 gives 0x1234.
bool ReadCurrentWord(int fieldId, int database, uint32_t& value) {
  uint8_t bytes[8] = {};
  if (fieldId < 0 || DbReadCurrentField(fieldId, bytes, database) != kDbOk) return false;
  value = LoadU32Le(bytes);
  return true;
}

// The range texts of the current street record (fields read and ranges
// decoded with the engine's position kept).
bool ReadStreetRanges(const RecordCursor& cursor, AddressRangeTexts& a, AddressRangeTexts& b, uint16_t& sideB) {
  AttributeTable* table = cursor.Table;
  {
    // The block ends, and the position is restored, before the decoded texts are fetched; the
    // early return restores it too.
    DbPositionKeeper keep(cursor.Database);
    if (!table->ReadRecordFields()) return false;
    table->FormatAddressRanges();
  }
  return table->GetAddressRangeTexts(a, b, sideB, false);
}

bool SideHasNumbers(const AddressRangeTexts& side) { return HouseNumbersIn(side.from, side.to); }

// The current record's fields, read with the engine's position kept.
bool ReadFields(const RecordCursor& cursor) {
  DbPositionKeeper keep(cursor.Database);
  return cursor.Table->ReadRecordFields();
}

// A side's texts: zip and state only for five-character zip codes. The
// state is the zip code's US state, unless the address record carries its
// region (state) and names none: an address of another country, whose
// five-digit postcode ("80331") is no US zip code.
void FillSide(AddressSideTexts& side, const char* city, const char* zip, const char* first, const char* second,
              const char* recordState = nullptr) {
  CopyText(side.city, sizeof side.city, TextView(city));
  const std::string_view z = TextView(zip);
  if (z.size() == kZipDigits) {
    CopyText(side.zip, sizeof side.zip, z);
    // Null and empty differ: null, from a table without a region, still derives the state from the
    // zip code, while empty suppresses it. A filled region merely permits the lookup; its own text
    // is not copied.
    const bool abroad = recordState != nullptr && recordState[0] == '\0';
    if (!abroad) CopyText(side.state, sizeof side.state, StateForZip(z));
  }
  CopyText(side.first, sizeof side.first, TextView(first));
  CopyText(side.second, sizeof side.second, TextView(second));
}

}  // namespace

// One setting for the whole program, returned by reference so that callers can set it. Nonzero
// makes FormatEntryRow put house numbers before the cities and fill the city line.
uint8_t& AddressListMode() {
  static uint8_t mode = 0;
  return mode;
}

// ---- The cursor ------------------------------------------------------------------

RecordCursor RecordCursor::ForGroup(AttributeDatabase* database, const NameTable* groups, uint16_t groupCount,
                                    uint8_t group, const StateList* states) {
  RecordCursor cursor;
  cursor.SearchGroup = group;
  cursor.States = states;
  // An unknown group gives a cursor without group or table; the readers test Table and report
  // failure.
  if (groups == nullptr || group >= groupCount) return cursor;
  cursor.Group = &groups[group];
  if (database != nullptr) cursor.Table = database->Table(cursor.Group->TableIndex);
  // Help-only tables are not searchable here: Group stays set, but Table is null as if there were
  // none.
  if (cursor.Table != nullptr && cursor.Table->HelpOnly != 0) cursor.Table = nullptr;
  if (cursor.Table != nullptr) cursor.Database = cursor.Table->Database;
  return cursor;
}

// The cursor points into the current map set and owns nothing, so it must not be used after that
// set is gone.
RecordCursor RecordCursor::ForMapSetGroup(uint8_t group) {
  MapSet* set = CurrentMapSet();
  if (set == nullptr) return RecordCursor{};
  return ForGroup(set->AttributeDb, set->NameTables.get(), set->NameTableCount, group, set->States.get());
}

// The record search's main type goes before the table's own; MainFile and RecordCount choose the
// same way, so type, file and count describe the same records.
int RecordCursor::MainType() const {
  if (Table == nullptr) return -1;
  return Table->Search ? Table->Search->Types.main : Table->MainType;
}

int RecordCursor::MainFile() const {
  if (Table == nullptr) return -1;
  return Table->Search ? Table->Search->Files.main : Table->MainFile;
}

uint32_t RecordCursor::RecordCount() const {
  if (Table == nullptr) return 0;
  return Table->Search ? Table->Search->MainCount : Table->RecordCount;
}

// A table with a record search is never a street table, even when its configuration has address
// information.
bool RecordCursor::IsStreetTable() const {
  return Table != nullptr && !Table->Search && Table->TableConfig != nullptr && Table->TableConfig->AddressInfo != 0;
}

// Address 0 marks that there was no current record, so nothing will be restored; type -1 marks
// that the record is restored without its scan.
DbPositionKeeper::DbPositionKeeper(int database) : database_(database) {
  if (DbGetCurrentRecord(address_, database_) != kDbOk) address_ = 0;
  if (address_ != 0 && DbGetCurrentRecordType(type_, database_) != kDbOk) type_ = -1;
}

DbPositionKeeper::~DbPositionKeeper() {
  if (address_ == 0) return;
  // The record is set first and the scan after it, and only if the record could be made current
  // again.
  if (DbSetCurrentRecord(&address_, database_) == kDbOk && type_ >= 0) DbSetRecordScan(type_, database_);
}

// ---- Entry readers ----------------------------------------------------------------

bool ReadCurrentReference(const RecordCursor& cursor, EntryReference& out) {
  // Reset before any check, so a failure leaves no values of an earlier entry, though database and
  // address may already be filled in.
  out = EntryReference{};
  const AttributeTable* table = cursor.Table;
  if (table == nullptr) return false;
  out.database = uint8_t(cursor.Group != nullptr ? cursor.Group->MapIndex : 0);
  if (DbGetCurrentRecord(out.address, cursor.Database) != kDbOk || out.address == 0) return false;
  int16_t type = -1;
  // Another reader may have left the engine on a record of a different type, whose bytes would be
  // misread as a main record.
  if (DbGetCurrentRecordType(type, cursor.Database) != kDbOk || type != cursor.MainType()) return false;
  if (table->Search) {
    RecordData data{};
    if (!ReadRecordAt(cursor.Database, out.address, type, data)) return false;
    const MainRecord main = MainRecord::Decode(data.data());
    out.name = main.name;
    out.reference = int32_t(main.objectId);
    out.sub = main.subId;
    // Packs two numbers into one: category 4 in range 2 gives 4 + 2 * 256 = 516.
    out.category = uint16_t(main.category | main.range << 8);
    return true;
  }
  uint32_t name = 0, reference = 0, category = 0;
  // All four fields are required; a table lacking one of them yields no reference.
  if (!ReadCurrentWord(table->NameField, cursor.Database, name) ||
      !ReadCurrentWord(table->ReferenceField, cursor.Database, reference) ||
      !ReadCurrentWord(table->SubField, cursor.Database, out.sub) ||
      !ReadCurrentWord(table->CategoryField, cursor.Database, category))
    return false;
  out.name = NameId{name};
  out.reference = int32_t(reference);
  out.category = uint16_t(category);
  return true;
}

// The name is found by its id, yet a current record is required: without one the text stays empty
// and the result is false. The keeper puts the engine back after the lookup.
bool ReadEntryName(const RecordCursor& cursor, NameId id, char (&out)[kEntryTextChars + 1], int mode) {
  out[0] = 0;
  if (cursor.Table == nullptr) return false;
  DbPositionKeeper keep(cursor.Database);
  uint32_t current = 0;
  if (DbGetCurrentRecord(current, cursor.Database) != kDbOk || current == 0) return false;
  return cursor.Table->GetNameText(id, out, sizeof out, mode == 0);
}

// Tables that are not street tables pass, so a filter on numbers leaves their records in. For a
// street one side with numbers is enough, and ranges that cannot be read count as none.
bool CurrentRecordHasNumbers(const RecordCursor& cursor) {
  if (cursor.Table == nullptr || !cursor.IsStreetTable()) return true;
  AddressRangeTexts a, b;
  uint16_t sideB = 0;
  if (!ReadStreetRanges(cursor, a, b, sideB)) return false;
  return SideHasNumbers(a) || (sideB != 0 && SideHasNumbers(b));
}

// An empty text and "0" both stand for no number, and one real end suffices: "0" and "12" hold
// numbers, "0" and "0" do not.
bool HouseNumbersIn(const char* from, const char* to) {
  const auto none = [](const char* text) {
    const std::string_view t = TextView(text);
    return t.empty() || t == "0";
  };
  return !(none(from) && none(to));
}

bool RecordHasNumbers(const RecordCursor& cursor, uint32_t index) {
  if (cursor.Table == nullptr || !cursor.IsStreetTable()) return true;
  DbPositionKeeper keep(cursor.Database);
  // Indexes count from 0 and record numbers in an address from 1, so index 0 is record 1.
  const uint32_t address = DbMakeAddress(uint32_t(cursor.MainFile()), index + 1);
  if (DbSetCurrentRecord(&address, cursor.Database) != kDbOk) return false;
  DbSetRecordScan(int16_t(cursor.MainType()), cursor.Database);
  return CurrentRecordHasNumbers(cursor);
}

bool FormatEntryRow(const RecordCursor& cursor, EntryReference& ref, char (&name)[kEntryTextChars + 1],
                    char (&suffix)[kEntryTextChars + 1], char (&cityLine)[kEntryTextChars + 1]) {
  // False is returned only when the reference cannot be read. Later failures return true with the
  // texts built so far, so the row still shows its name.
  name[0] = suffix[0] = cityLine[0] = 0;
  if (!ReadCurrentReference(cursor, ref)) return false;
  ReadEntryName(cursor, ref.name, name, 0);
  AttributeTable* table = cursor.Table;
  const bool addressMode = AddressListMode() != 0;

  if (cursor.IsStreetTable()) {
    AddressRangeTexts a, b;
    uint16_t sideB = 0;
    if (!ReadStreetRanges(cursor, a, b, sideB)) return true;
    const std::string_view cityA = TextView(a.city), cityB = TextView(b.city);
    // The second side's city is added only when it differs from the first, so a street within one
    // city names it once.
    const bool secondCity = sideB != 0 && !cityB.empty() && CompareUpperCase(cityA, cityB) != 0;
    // Sides with equal ranges show one: 1-99 and 2-98 give ", 1-99, 2-98", but 1-99 on both sides
    // gives ", 1-99".
    const bool sameSides = CompareUpperCase(TextView(a.from), TextView(b.from)) == 0 &&
                           CompareUpperCase(TextView(a.to), TextView(b.to)) == 0;
    const std::string rangeA = ", " + std::string(TextView(a.from)) + "-" + std::string(TextView(a.to));
    const std::string rangeB = ", " + std::string(TextView(b.from)) + "-" + std::string(TextView(b.to));
    if (addressMode) {
      // The rows of one street differ by their ranges: they come first,
      // where a narrow row (or a wide font) still shows them, a side
      // without numbers is left out ("0-0" would read as a range), and the
      // city (also on the city line) follows.
      const bool numbersA = SideHasNumbers(a), numbersB = sideB != 0 && SideHasNumbers(b);
      // The suffix is still empty here, so this range goes in without the test for room that the
      // second one needs.
      if (numbersA) Append(suffix, rangeA);
      if (sideB != 0 && !sameSides && numbersB && Fits(suffix, rangeB.size())) Append(suffix, rangeB);
      if (!cityA.empty()) {
        Append(suffix, ", ");
        Append(suffix, cityA);
        CopyText(cityLine, sizeof cityLine, cityA);
      }
      if (secondCity) {
        Append(suffix, ", ");
        Append(suffix, cityB);
        // The suffix follows a name and starts with a separator; the city line stands alone and
        // gets one only between two cities.
        if (cityLine[0] != 0) Append(cityLine, ", ");
        Append(cityLine, cityB);
      }
      return true;
    }
    // Outside address mode the cities come first and a range is dropped when it does not fit
    // whole. The city line stays empty.
    if (!cityA.empty()) {
      Append(suffix, ", ");
      Append(suffix, cityA);
    }
    if (secondCity) {
      Append(suffix, ", ");
      Append(suffix, cityB);
    }
    // A side without house numbers shows no range ("0-0" would read as one).
    if (SideHasNumbers(a) && Fits(suffix, rangeA.size())) Append(suffix, rangeA);
    if (sideB != 0 && !sameSides && SideHasNumbers(b) && Fits(suffix, rangeB.size())) Append(suffix, rangeB);
    return true;
  }

  const uint32_t count = MapObject::GetAttributeCount(table);
  // These are the city rows. One attribute is the state number; with two, the population comes
  // first and the state second. "250000" with a state abbreviated KS gives ", KS, pop 250000".
  // Other attribute counts show the name alone.
  if (cursor.Group != nullptr && cursor.Group->MapIndex == 0 && !table->Search) {
    if (count != 1 && count != 2) return true;
    if (!ReadFields(cursor)) return true;
    long population = 0;
    uint16_t state = 0;
    if (count == 1) {
      state = uint16_t(NumberOf(MapObject::GetAttributeText(table, 0)));
    } else {
      population = NumberOf(MapObject::GetAttributeText(table, 0));
      state = uint16_t(NumberOf(MapObject::GetAttributeText(table, 1)));
    }
    // Without a state list, or for a number it does not hold, the state is left out and the
    // population may still follow.
    const std::string* abbreviation = cursor.States != nullptr ? cursor.States->Find(state) : nullptr;
    if (abbreviation != nullptr && !abbreviation->empty()) {
      Append(suffix, ", ");
      Append(suffix, *abbreviation);
    }
    if (population > 0) {
      char text[32];
      std::snprintf(text, sizeof text, ", pop %ld", population);
      Append(suffix, text);
    }
    return true;
  }

  if (count == 4 && !table->Search) {
    if (!ReadFields(cursor)) return true;
    const std::string_view city = TextView(MapObject::GetAttributeText(table, 1));
    Append(suffix, ", ");
    Append(suffix, city);
    if (addressMode) CopyText(cityLine, sizeof cityLine, city);
    const char* first = MapObject::GetAttributeText(table, 2);
    const char* second = MapObject::GetAttributeText(table, 3);
    // Compared as text, which rules out empty and "0"; here both ends must be present, unlike in
    // HouseNumbersIn. The length counts ", " and "-": 12 and 48 need 2 + 2 + 2 + 1 = 7 characters.
    if (first != nullptr && second != nullptr && std::strcmp(first, "0") > 0 && std::strcmp(second, "0") > 0 &&
        Fits(suffix, 2 + std::strlen(first) + std::strlen(second) + 1)) {
      // Ordered by value, not as text: "10" and "9" become 9-10.
      const bool ascending = NumberOf(first) <= NumberOf(second);
      Append(suffix, ", ");
      Append(suffix, ascending ? first : second);
      Append(suffix, "-");
      Append(suffix, ascending ? second : first);
    }
  }
  return true;
}

// Street tables and four-attribute tables of a nonzero map index can give an address; other tables
// return false. By then street and ref may already be filled, so the result must be checked before
// the sides are used.
bool ReadEntryAddress(const RecordCursor& cursor, char (&street)[kEntryTextChars + 1], AddressSideTexts& sideA,
                      AddressSideTexts& sideB, uint16_t& secondSide, EntryReference& ref) {
  street[0] = 0;
  sideA = sideB = AddressSideTexts{};
  secondSide = 0;
  if (!ReadCurrentReference(cursor, ref)) return false;
  ReadEntryName(cursor, ref.name, street, 0);
  AttributeTable* table = cursor.Table;
  if (cursor.IsStreetTable()) {
    AddressRangeTexts a, b;
    uint16_t hasB = 0;
    if (!ReadStreetRanges(cursor, a, b, hasB)) return false;
    FillSide(sideA, a.city, a.zip, a.from, a.to, a.state);
    if (hasB != 0) FillSide(sideB, b.city, b.zip, b.from, b.to, b.state);
    secondSide = hasB;
    return true;
  }
  if (cursor.Group != nullptr && cursor.Group->MapIndex != 0 && !table->Search &&
      MapObject::GetAttributeCount(table) == 4) {
    if (!ReadFields(cursor)) return false;
    // The attributes are zip, city and the two numbers, in that order. No region is passed, so a
    // five-digit zip code decides the state.
    FillSide(sideA, MapObject::GetAttributeText(table, 1), MapObject::GetAttributeText(table, 0),
             MapObject::GetAttributeText(table, 2), MapObject::GetAttributeText(table, 3));
    return true;
  }
  return false;
}

// ---- Finding by name ----------------------------------------------------------------

// A name search that has results: one that stands on a name at or after the
// text (a search past every name has none).
bool SearchHasResults(AttributeTable* table, std::string_view text) {
  int status = kSeekNone;
  return table->SearchByName(text, status, -1) && (status == kSeekExact || status == kSeekNext);
}

// Modes 0 and 1 search by the first letter alone and step through the initials in the given
// direction; other modes search once with the text. A true result means the engine stands on the
// record found.
bool PositionCursorByName(const RecordCursor& cursor, std::string_view text, int mode, int direction) {
  AttributeTable* table = cursor.Table;
  if (table == nullptr) return false;
  // The view may span a whole buffer, so it ends at the first null character; without one it is
  // kept entire.
  text = text.substr(0, text.find('\0'));
  SearchResult result;
  uint32_t index = 0;
  bool found = false;
  if (mode == 0 || mode == 1) {
    char c = text.empty() ? ' ' : text[0];
    for (int tries = 0; tries < kInitialLetterTries && !found; ++tries) {
      if (SearchHasResults(table, std::string_view(&c, 1)) && table->ReadCurrentResult(result, index, false, true)) {
        // Signed bytes again, so initials from 128 up compare below the plain letters.
        const signed char f = static_cast<signed char>(result.name[0]);
        const signed char s = static_cast<signed char>(c);
        found = direction == -1 ? f <= s : f >= s;
      }
      if (!found) {
        c = NextInitialLetter(c, direction == -1 ? -1 : 1);
        table->ResetSearch();
      }
    }
  } else {
    found = SearchHasResults(table, text.substr(0, kSearchTextChars)) &&
            table->ReadCurrentResult(result, index, false, true);
  }
  // The index is already in hand, so the table's search is cleared before the engine is moved, on
  // success and failure alike.
  table->ResetSearch();
  if (!found) {
    // With no match the engine is sent to the table's first main record, but the result is still
    // false.
    DbFirstRecordOfType(cursor.MainType(), cursor.Database);
    return false;
  }
  const uint32_t address = DbMakeAddress(uint32_t(cursor.MainFile()), index + 1);
  if (DbSetCurrentRecord(&address, cursor.Database) != kDbOk) return false;
  // Sets the scan to the main type, so that stepping on from here stays among the records the list
  // shows.
  DbSetRecordScan(cursor.MainType(), cursor.Database);
  return true;
}

// Reports the opposite of PositionCursorByName: false when the engine was placed on a match, true
// when none was found or it could not be made current.
bool FindRecordByName(const RecordCursor& cursor, std::string_view text, int mode, int direction) {
  return !PositionCursorByName(cursor, text, mode, direction);
}

}  // namespace ostrel
