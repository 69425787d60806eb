// An attribute table's name search and result cursor. Categorised tables
// search through their RecordSearch; plain tables through `Run`, with the
// street-name words of address tables: an entered street is looked up in
// its canonical form, then by its base name refined by its type, prefix
// and suffix words.
#include <cstring>

#include "mapdb/config/mapset/name_table.h"
#include "mapdb/search/street_names.h"
#include "mapdb/search/attribute_table.h"
#include "mapdb/search/table_config.h"
#include "mapdb/search/name_compare.h"

namespace ostrel {
namespace {

// Finds records by name and steps through the results, handing each call to the table's
// RecordSearch if it has one and otherwise moving the cursor of Run. SearchByName places the
// cursor; for address tables it tries the canonical street name, then the base name, which
// RefineStreetMatch narrows word by word. ResultActive records that a plain cursor is valid: the
// stepping and reading calls need it, and ReadEntry and GetLabelText refuse to work while it is
// set, so ResetSearch must end a search before they are used.
enum StreetWord : int { kTypeWord = 0, kPrefixWord = 1, kSuffixWord = 2 };

std::optional<std::string_view> WordOf(const CompositeNameParts& parts, int word) {
  switch (word) {
    case kTypeWord: return parts.Type;
    case kPrefixWord: return parts.Prefix;
    default: return parts.Suffix;
  }
}

std::string_view Cut(std::string_view text, size_t n) { return text.substr(0, std::min(text.size(), n)); }

}  // namespace

bool AttributeTable::SplitStreetName(std::string_view entered, std::string& canonical, std::string& base) const {
  if (TableConfig == nullptr) return false;
  return BuildStreetSearchName(TableConfig->WordLists.get(), entered, canonical, &base);
}

void AttributeTable::ResetSearch() {
  if (Search) Search->Deactivate();
  ResultActive = 0;
}

// Reads the stored name of any record without moving the cursor of Run, though the engine's
// current record changes.
bool AttributeTable::NameStartsWith(uint32_t record, std::string_view prefix) {
  char name[kIndexedNameBytes] = {};
  const bool read = Search ? Search->ReadIndexedName(record, name) : ReadIndexedName(record, name);
  return read && CompareUpperCaseN(name, prefix, prefix.size()) == 0;
}

bool AttributeTable::SeekBack(uint32_t record) { return Run && Run->SetCurrent(record); }

// Walks forward from the cursor through the names that share the words matched so far, until one
// has the entered word. On success the cursor stays there for the next stage; on failure it
// returns to where it began.
bool AttributeTable::RefineStage(int word, std::string_view entered, std::string& reference, bool typeMatched,
                                 bool prefixMatched) {
  const uint32_t remembered = Run->Current();
  while (true) {
    char name[kIndexedNameBytes];
    if (!ReadIndexedName(Run->Current(), name)) break;
    if (CompareUpperCaseN(name, reference, reference.size()) != 0) break;
    const CompositeNameParts parts = SplitCompositeName(name);
    std::string compared(parts.Base);
    if (typeMatched) compared += kStreetTypeMark + std::string(parts.Type.value_or(""));
    if (prefixMatched) compared += kStreetPrefixMark + std::string(parts.Prefix.value_or(""));
    // The test above compares just the beginning: with reference "Main" it lets "Mainland" pass.
    // Comparing the rebuilt name in full ends the walk there.
    if (CompareUpperCase(compared, reference) != 0) break;
    const std::optional<std::string_view> stored = WordOf(parts, word);
    if (stored && CompareUpperCase(*stored, entered) == 0) return true;
    if (!Run->Next()) break;
  }
  SeekBack(remembered);
  return false;
}

// The return value tells whether the cursor's name could be read; whether the street's words were
// found is in matched. A name that does not begin with the entered base leaves matched true and
// the cursor in place.
bool AttributeTable::RefineStreetMatch(std::string_view canonical, bool& matched) {
  matched = true;
  if (!Run || Run->Current() == 0) return false;
  const std::string entered(Cut(canonical, kCompositeNameLimit));
  const CompositeNameParts words = SplitCompositeName(entered);
  char name[kIndexedNameBytes];
  if (!ReadIndexedName(Run->Current(), name)) return false;
  if (CompareUpperCaseN(name, words.Base, words.Base.size()) != 0) return true;
  std::string reference(SplitCompositeName(name).Base);
  bool typeMatched = false, prefixMatched = false, suffixMatched = false;
  if (words.Type) {
    // Each stage starts at the record the one before found and adds its word to the reference, so
    // the order type, prefix, suffix must stay that of the parts in compared.
    typeMatched = RefineStage(kTypeWord, *words.Type, reference, false, false);
    if (typeMatched) reference += kStreetTypeMark + std::string(*words.Type);
  }
  if (words.Prefix) {
    prefixMatched = RefineStage(kPrefixWord, *words.Prefix, reference, typeMatched, false);
    if (prefixMatched) reference += kStreetPrefixMark + std::string(*words.Prefix);
  }
  if (words.Suffix) suffixMatched = RefineStage(kSuffixWord, *words.Suffix, reference, typeMatched, prefixMatched);
  // A prefix word without a match still counts as matched.
  matched = !((words.Type && !typeMatched) || (words.Suffix && !suffixMatched));
  return true;
}

bool AttributeTable::SearchByName(std::string_view text, int& status, int range) {
  status = kSeekNone;
  if (HelpOnly) return false;
  // The text ends at its first zero character and is cut to the length limit before it is split.
  const std::string entered(Cut(text.substr(0, text.find('\0')), kCompositeNameLimit));
  const bool address = HasStreetWords(TableConfig);
  std::string canonical, base, rest, alternative;
  const bool split = address && BuildStreetSearchName(TableConfig->WordLists.get(), entered, canonical, &base, &rest,
                                                      &alternative);
  if (!split) base = entered;
  if (Search) return Search->SeekName(range, split ? canonical : entered, status);
  ResultActive = 0;
  if (!Run) return false;
  // An exact hit on the canonical name ends the search; a nearest hit is not enough, and the
  // search starts again from the base name.
  if (split && Run->SeekName(canonical, status) && status == kSeekExact) {
    ResultActive = 1;
    return true;
  }
  bool found = Run->SeekName(base, status);
  if (found && split) {
    const uint32_t remembered = Run->Current();
    if (NameStartsWith(remembered, base)) {
      bool matched = true;
      RefineStreetMatch(canonical, matched);
      if (!matched) {
        const uint32_t refined = Run->Current();
        // The type or suffix was not found, so the alternative form is tried. Its hit is kept if
        // the name there begins with rest; otherwise the cursor returns to the refined record.
        found = Run->SeekName(alternative, status);
        if (!(found && NameStartsWith(Run->Current(), rest))) SeekBack(refined);
      }
    } else {
      const int rememberedStatus = status;
      int again = kSeekNone;
      // The hit does not begin with the base, so the text as entered gets a try. If that fails
      // too, cursor and status both go back to the base name's hit.
      if (Run->SeekName(entered, again) && NameStartsWith(Run->Current(), entered)) {
        status = again;
      } else {
        SeekBack(remembered);
        status = rememberedStatus;
      }
    }
  }
  ResultActive = found ? 1 : 0;
  return found;
}

bool AttributeTable::SeekResult(uint32_t index, int range) {
  if (Search) return Search->SeekIndex(range, index);
  ResultActive = 0;
  // Results count from 0 but records from 1, so index 0 is record 1.
  if (!Run || !Run->SetCurrent(index + 1)) return false;
  ResultActive = 1;
  return true;
}

bool AttributeTable::NextResult() {
  if (Search) return Search->Next();
  return ResultActive && Run && Run->Next();
}

bool AttributeTable::PrevResult() {
  if (Search) return Search->Prev();
  return ResultActive && Run && Run->Prev();
}

bool AttributeTable::FirstResult(int range) {
  if (Search) return Search->FirstInRange(range);
  // An empty or missing index leaves no active result, and stepping then fails until a new seek
  // succeeds.
  ResultActive = Run && Run->SetCurrent(Run->First()) ? 1 : 0;
  return ResultActive != 0;
}

bool AttributeTable::LastResult(int range) {
  if (Search) return Search->LastInRange(range);
  ResultActive = Run && Run->SetCurrent(Run->Last()) ? 1 : 0;
  return ResultActive != 0;
}

bool AttributeTable::ReadCurrentResult(SearchResult& result, uint32_t& index, bool full, bool cutTail) {
  if (Search) return Search->ReadCurrentResult(result, index, full);
  if (!ResultActive || !Run) return false;
  const uint32_t current = Run->Current();
  index = current - 1;
  MainFields main;
  if (!StartPlainRead(current, result, main)) return false;
  // The order matters: reading the fields resets the house-number decoder, reading the name then
  // gives it the name's formats, and just after that can the ranges be written.
  if (full && !ReadRecordFields()) return false;
  if (!GetNameText(main.name, result.name, sizeof result.name, cutTail)) return false;
  if (full) {
    FormatAddressRanges();
    InterpretFields();
  }
  return true;
}

}  // namespace ostrel
