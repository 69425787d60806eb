/*
 * Loads the ranges, categories and part descriptors of a categorised table into memory, then reads
 * main records and names from the database on demand. Setup has to succeed first, because the
 * later calls work on the vectors that Load fills. A record number leads through its main record
 * to a name id and from there to the text, and the letter indexes are handed this object as their
 * source of names. The result cursor is split in two: ActiveRange and Active live here, while the
 * record position lives in the letter index of that range.
 */
#include "mapdb/search/record_search.h"

#include <algorithm>
#include <cstring>

#include "mapdb/db/db_engine.h"
#include "mapdb/search/table_config.h"
#include "mapdb/search/map_object.h"
#include "mapdb/search/search_group_lookups.h"

namespace ostrel {
namespace {

// The last category record read, by any table.
struct CategoryCache {
  bool valid = false;
  int database = -1;
  uint32_t address = 0;
  CategoryRecord record;
};

// One cache serves all RecordSearch objects and has no lock, which relies on the single GUI
// thread.
CategoryCache& SharedCategoryCache() {
  static CategoryCache cache;
  return cache;
}

// Walks the members of a set owned by the current record, each handed to
// visit with its address. False on an engine failure, when the set counts
// more members than limit, or when it has more members than it counts.
template <typename Visit>
bool WalkMembers(int database, int set, uint32_t limit, Visit visit) {
  // The owner is taken from the current record, so callers run MakeCurrent on the owner first.
  if (DbSetOwnerToCurrent(set, database) != kDbOk) return false;
  uint32_t count = 0;
  if (DbCountMembers(set, count, database) != kDbOk || count > limit) return false;
  uint32_t walked = 0;
  int16_t status = DbFindFirstMember(set, database);
  while (status == kDbOk) {
    uint32_t address = 0;
    // When the set counts 3 members, a fourth fails here (walked is 3) before visit sees it.
    if (walked++ >= count || DbGetCurrentRecord(address, database) != kDbOk || !visit(address)) return false;
    status = DbFindNextMember(set, database);
  }
  // Any other status that ends the loop is a failure. A set with fewer members than it counts
  // still passes.
  return status == kDbEndOfSet;
}

bool MakeCurrent(int database, uint32_t address) { return DbSetCurrentRecord(&address, database) == kDbOk; }

}  // namespace

// The one scratch buffer serves the record reads of this object, so whatever is needed from a
// record must be copied out before the next read.
RecordSearch::RecordSearch(AttributeTable* owner, int database)
    : Owner(owner), Database(int16_t(database)), scratch_(std::make_unique<RecordData>()) {}

RecordSearch::~RecordSearch() = default;

// Owner, Database and TableConfig keep their values. Clearing Ranges also destroys the letter
// indexes, so a LetterIndex pointer taken earlier is dead afterwards.
void RecordSearch::Reset() {
  PartDescriptors.clear();
  PartDescriptorCapacity = 0;
  Files = Types = SearchRecordTypes{};
  Sets = SearchSets{};
  MainCount = TextCount = 0;
  Ranges.clear();
  PartTexts.clear();
  PartTextCount = 0;
  SelectedRange = SelectedCategory = -1;
  Active = 0;
  ActiveRange = -1;
  Loaded = 0;
  texts_ = TextRecordStream();
  // A database opened later may hold another record at the same address.
  SharedCategoryCache().valid = false;
}

// The arguments must not refer to this object's own Files, Types or Sets, since Reset sets those
// to -1 before they are copied.
bool RecordSearch::Setup(const SearchRecordTypes& files, const SearchRecordTypes& types, const SearchSets& sets) {
  Reset();
  Files = files;
  Types = types;
  Sets = sets;
  return Load();
}

bool RecordSearch::ReadParts(int set, std::vector<uint32_t>& out) {
  const int db = Database;
  // With a capacity of 40 and 30 descriptors already stored, a set that counts more than 10
  // members is refused. The size cannot pass the capacity, so the subtraction does not wrap.
  const uint32_t room = PartDescriptorCapacity - uint32_t(PartDescriptors.size());
  return WalkMembers(db, set, room, [&](uint32_t address) {
    if (PartDescriptors.size() >= PartDescriptorCapacity || !ReadRecordAt(db, address, Types.part, *scratch_))
      return false;
    PartDescriptor part;
    std::memcpy(part.bytes, scratch_->data(), sizeof part.bytes);
    // The size before the push is the index of the new descriptor. Indexes stay good when the
    // vector grows, where pointers would not.
    out.push_back(uint32_t(PartDescriptors.size()));
    PartDescriptors.push_back(part);
    return true;
  });
}

bool RecordSearch::LoadRange(uint32_t address, uint32_t categoryLimit) {
  const int db = Database;
  if (!ReadRecordAt(db, address, Types.range, *scratch_)) return false;
  const RangeRecord stored = RangeRecord::Decode(scratch_->data());
  // ReadParts walks a set of the current record, so the range has to be current here.
  if (!MakeCurrent(db, address)) return false;
  std::vector<uint32_t> common;
  if (!ReadParts(Sets.commonPart, common)) return false;

  // The reference stays valid because nothing else is added to Ranges before this method returns.
  SearchRange& range = Ranges.emplace_back();
  range.kind = stored.kind;
  range.count = stored.count;
  range.first = stored.first;
  range.last = stored.last;
  range.kept = stored.kept;
  std::memcpy(range.keptBytes, stored.keptBytes, sizeof range.keptBytes);
  // The range's records must lie among the main records and fill its run.
  const bool consistent = stored.last >= stored.first && stored.first >= 1 && stored.last <= MainCount &&
                          uint64_t(stored.count) == uint64_t(stored.last) - stored.first + 1;
  // A run from 101 to 150 must count 50 records. A range that fails this test or the index build
  // is still kept, without an index: its entries can be read by number, but seeking and object
  // search refuse it.
  if (consistent) {
    range.index = std::make_unique<LetterIndex>(this);
    if (!range.index->Build(stored.starts, stored.first, stored.last)) range.index.reset();
  }

  // The walk over the common parts has moved the current record, so the range is made current
  // again as owner of its categories.
  if (!MakeCurrent(db, address)) return false;
  const bool walked = WalkMembers(db, Sets.category, categoryLimit, [&](uint32_t categoryAddress) {
    if (!ReadRecordAt(db, categoryAddress, Types.category, *scratch_)) return false;
    SearchCategory category;
    // Kind is taken now because ReadParts below overwrites the scratch buffer.
    category.kind = (*scratch_)[CategoryRecord::kKindOffset];
    category.address = categoryAddress;
    // Own parts are appended after the common ones. Two common and three own parts give five
    // entries with commonCount 2.
    category.parts = common;
    category.commonCount = uint16_t(common.size());
    if (!MakeCurrent(db, categoryAddress) || !ReadParts(Sets.ownPart, category.parts)) return false;
    range.categories.push_back(std::move(category));
    return true;
  });
  if (!walked) return false;
  // A main record's category number is the position in this order plus 1. The stable sort keeps
  // members of equal kind in set order.
  std::stable_sort(range.categories.begin(), range.categories.end(),
                   [](const SearchCategory& a, const SearchCategory& b) { return a.kind < b.kind; });
  return true;
}

// Needs Reset before a second run: ranges are appended, and those left from an earlier load would
// exceed the count.
bool RecordSearch::Load() {
  Loaded = 0;
  const int db = Database;
  if (!CountRecordsOfType(db, Types.main, MainCount)) return false;
  texts_.BindCounted(db, Files.text, Types.text, 0);
  // A table without main records counts as loaded, with no ranges and a text stream bound to zero
  // records.
  if (MainCount == 0) {
    Loaded = 1;
    return true;
  }
  uint32_t rangeCount = 0, categoryCount = 0;
  if (!CountRecordsOfType(db, Types.text, TextCount) || !CountRecordsOfType(db, Types.part, PartDescriptorCapacity) ||
      !CountRecordsOfType(db, Types.range, rangeCount) || !CountRecordsOfType(db, Types.category, categoryCount))
    return false;
  texts_.BindCounted(db, Files.text, Types.text, TextCount);

  int16_t status = DbFirstRecordOfType(Types.range, db);
  while (status == kDbOk) {
    uint32_t address = 0;
    if (Ranges.size() >= rangeCount || DbGetCurrentRecord(address, db) != kDbOk) return false;
    if (!LoadRange(address, categoryCount)) return false;
    // LoadRange leaves other records current, so the scan is set back to this range before it
    // steps on.
    if (!MakeCurrent(db, address) || DbSetRecordScan(Types.range, db) != kDbOk) return false;
    status = DbNextRecordOfType(db);
  }
  // The scan over a record type ends with kDbNotFound, unlike a set walk, which ends with
  // kDbEndOfSet. Any other status means the load failed.
  if (status != kDbNotFound) return false;
  // After this sort a range number from a main record, less 1, is the index into Ranges. The
  // letter indexes are held by pointer and do not move.
  std::stable_sort(Ranges.begin(), Ranges.end(), [](const SearchRange& a, const SearchRange& b) { return a.kind < b.kind; });

  // Categories with 3, 5 and 2 parts give five buffers, enough for any category, so splitting a
  // name needs no further allocation.
  size_t largest = 0;
  for (const SearchRange& range : Ranges)
    for (const SearchCategory& category : range.categories) largest = std::max(largest, category.parts.size());
  PartTexts.assign(largest, {});
  Loaded = 1;
  return true;
}

bool RecordSearch::ReadResultRecord(const SearchCategory& entry, CategoryRecord& out) {
  ClearSearchRecord(out);
  if (!Loaded) return false;
  CategoryCache& cache = SharedCategoryCache();
  if (!cache.valid || cache.address != entry.address || cache.database != Database) {
    // Dropped before the read, so that a failed read leaves no valid entry and out stays cleared.
    cache.valid = false;
    if (!ReadRecordAt(Database, entry.address, Types.category, *scratch_)) return false;
    std::memcpy(cache.record.bytes, scratch_->data(), sizeof cache.record.bytes);
    cache.valid = true;
    cache.database = Database;
    cache.address = entry.address;
  }
  out = cache.record;
  return true;
}

void RecordSearch::SplitParts(const SearchCategory& category, const char* first, StreamPosition position,
                              uint8_t end) {
  PartTextCount = uint32_t(std::min(category.parts.size(), PartTexts.size()));
  // All buffers are emptied, not just those in use, so no part of an earlier name remains.
  for (auto& part : PartTexts) part[0] = 0;
  if (PartTextCount == 0) return;
  CopyText(PartTexts[0].data(), kPartTextBytes, first);
  // Parts follow while the last one ended with a separator; a part the
  // category does not store stays empty and takes nothing.
  for (uint32_t i = 1; i < PartTextCount && end == kNamePartSeparator; ++i) {
    // For parts 0 to 3 with part 1 not stored, the text A, 9, B, 9, C, 0 puts A in part 0, B in
    // part 2 and C in part 3. The skipped part leaves end at 9, so the loop goes on.
    const uint32_t descriptor = category.parts[i];
    if (descriptor >= PartDescriptors.size() || !PartDescriptors[descriptor].IsStored()) continue;
    // A failed read only ends the splitting; GetNameText still succeeds with the first part.
    if (!ReadNameBytes(texts_, position, PartTexts[i].data(), kPartTextBytes, kCategorisedNameEnds, end)) return;
  }
}

bool RecordSearch::GetNameText(NameId id, char* out, size_t size, bool split, bool strip) {
  if (size == 0) return false;
  out[0] = 0;
  const SearchCategory* category = nullptr;
  // Splitting follows the selected range and category, which ReadEntry sets just before. Without a
  // valid selection the name is read unsplit.
  if (split && SelectedRange >= 0 && size_t(SelectedRange) < Ranges.size()) {
    const SearchRange& range = Ranges[size_t(SelectedRange)];
    if (SelectedCategory >= 0 && size_t(SelectedCategory) < range.categories.size())
      category = &range.categories[size_t(SelectedCategory)];
  }
  if (category != nullptr && category->parts.empty()) category = nullptr;
  if (!id.IsReadable()) return false;
  StreamPosition position = id.TextPosition();
  uint8_t end = 0;
  if (!ReadNameBytes(texts_, position, out, size, kCategorisedNameEnds, end)) return false;
  if (category != nullptr) SplitParts(*category, out, position, end);
  if (strip) {
    // Cutting comes after the split, so PartTexts[0] still holds the hidden tail. With two bytes 1
    // in the text, the part between them stays in out.
    if (char* tail = std::strrchr(out, kHiddenTailByte)) *tail = 0;
  }
  return true;
}

bool RecordSearch::ReadMain(uint32_t record, MainRecord& out) {
  if (record == 0 || record > MainCount) return false;
  if (!ReadRecordAtSlot(Database, Files.main, Types.main, record, *scratch_)) return false;
  out = MainRecord::Decode(scratch_->data());
  return true;
}

bool RecordSearch::ReadNameId(uint32_t record, NameId& id) {
  MainRecord main{};
  if (!ReadMain(record, main)) return false;
  id = main.name;
  return true;
}

// The hidden tail is kept, as in FindObjectRecord, so the name searched for has the same form as
// the names of the index.
bool RecordSearch::ReadIndexedName(uint32_t record, char (&out)[kIndexedNameBytes]) {
  NameId id;
  return ReadNameId(record, id) && GetNameText(id, out, kIndexedNameBytes, false, false);
}

bool RecordSearch::ReadEntry(uint32_t index, SearchResult& result, std::vector<RecordObjectRef>* refs, bool split) {
  if (refs != nullptr) refs->clear();
  MainRecord main{};
  // The sum is made in 64 bits, so index 4294967295, which GetCurrentResult gives when there is no
  // position, is refused instead of wrapping to 0.
  if (uint64_t(index) + 1 > MainCount || !ReadMain(index + 1, main)) return false;
  result.tail[1] = main.range;
  result.tail[0] = main.category;
  if (split) {
    // Range number 3 selects Ranges[2]. Number 0 or one past the end selects nothing.
    SelectedRange = main.range >= 1 && main.range - 1u < RangeCount() ? main.range - 1 : -1;
    SelectedCategory = -1;
    if (SelectedRange >= 0 && main.category >= 1 &&
        main.category - 1u < Ranges[size_t(SelectedRange)].categories.size())
      SelectedCategory = main.category - 1;
  }
  if (!GetNameText(main.name, result.name, sizeof result.name, split, true)) return false;
  // Added only after the name was read, so refs is empty whenever the call fails.
  if (refs != nullptr) refs->push_back({LookupCategoryLayer(TableConfig, 0), main.objectId, main.subId});
  return true;
}

bool RecordSearch::ReadLabelEntry(uint32_t index, SearchResult& result, uint16_t& style, uint16_t& group) {
  if (!ReadEntry(index, result, nullptr, false)) return false;
  group = result.RangeNumber();
  style = TableConfig != nullptr ? LookupCategoryStyle(TableConfig, 0) : kNoTableEntry;
  return true;
}

// The caller must make sure that r is below RangeCount.
bool RecordSearch::FindInRange(uint32_t r, NameId id, std::string_view name, uint16_t layer, uint32_t objectId,
                               uint16_t subId, uint32_t& index, uint8_t categoryNumber) {
  if (LookupCategoryLayer(TableConfig, 0) != layer) return false;
  const SearchRange& range = Ranges[r];
  LetterIndex* letters = range.index.get();
  // The hit is left in the index's current position, which the result cursor also uses. A cursor
  // standing in this range must be positioned again afterwards.
  if (letters == nullptr || !letters->FindNameFrom(name, 1)) return false;
  // Records with other name ids are passed over, not taken as the end, so the scan may run to the
  // end of the range. The test for 0 covers a missing position.
  for (uint32_t n = letters->Current(); n != 0 && n <= range.last; ++n) {
    MainRecord main{};
    if (!ReadMain(n, main)) return false;
    if (main.name != id) continue;
    // Records of one name id are taken to stand in ascending category order. Looking for 3 among
    // 2, 3, 5 skips 2, compares 3 and gives up at 5.
    if (categoryNumber < 255) {
      if (main.category < categoryNumber) continue;
      if (main.category > categoryNumber) return false;
    }
    if (main.objectId == objectId && main.subId == subId) {
      index = n - 1;
      return true;
    }
  }
  return false;
}

bool RecordSearch::FindObjectRecord(NameId id, uint16_t layer, uint32_t objectId, uint16_t subId, uint32_t& index,
                                    uint8_t rangeNumber, uint8_t categoryNumber) {
  char name[kIndexedNameBytes];
  if (!GetNameText(id, name, sizeof name, false, false)) return false;
  if (rangeNumber < 255) {
    if (rangeNumber == 0 || rangeNumber > RangeCount()) return false;
    return FindInRange(rangeNumber - 1u, id, name, layer, objectId, subId, index, categoryNumber);
  }
  // Number 255 tries the ranges in order, and the first match wins.
  for (uint32_t r = 0; r < RangeCount(); ++r) {
    if (FindInRange(r, id, name, layer, objectId, subId, index, categoryNumber)) return true;
  }
  return false;
}

LetterIndex* RecordSearch::RangeIndex(int range) {
  if (range < 0 || size_t(range) >= Ranges.size()) return nullptr;
  LetterIndex* index = Ranges[size_t(range)].index.get();
  return index != nullptr && index->IsUsable() ? index : nullptr;
}

// Active is dropped first, so a failed positioning leaves Next, Prev and GetCurrentResult refusing
// until a later one succeeds. ActiveRange changes only on success.
template <typename Position>
bool RecordSearch::Activate(int range, Position position) {
  Active = 0;
  LetterIndex* letters = RangeIndex(range);
  if (letters == nullptr || !position(*letters)) return false;
  Active = 1;
  ActiveRange = range;
  return true;
}

bool RecordSearch::SeekName(int range, std::string_view text, int& status) {
  // Set here because the seek itself is not reached when the range has no usable index.
  status = kSeekNone;
  return Activate(range, [&](LetterIndex& letters) { return letters.SeekName(text, status); });
}

bool RecordSearch::SeekIndex(int range, uint32_t index) {
  // Callers count entries from 0, the letter index counts records from 1.
  return Activate(range, [&](LetterIndex& letters) { return letters.SetCurrent(index + 1); });
}

bool RecordSearch::FirstInRange(int range) {
  return Activate(range, [](LetterIndex& letters) { return letters.First() != 0 && letters.SetCurrent(letters.First()); });
}

bool RecordSearch::LastInRange(int range) {
  return Activate(range, [](LetterIndex& letters) { return letters.Last() != 0 && letters.SetCurrent(letters.Last()); });
}

bool RecordSearch::Next() {
  LetterIndex* letters = Active ? RangeIndex(ActiveRange) : nullptr;
  return letters != nullptr && letters->Next();
}

bool RecordSearch::Prev() {
  LetterIndex* letters = Active ? RangeIndex(ActiveRange) : nullptr;
  return letters != nullptr && letters->Prev();
}

bool RecordSearch::GetCurrentResult(uint32_t& index) {
  LetterIndex* letters = RangeIndex(ActiveRange);
  const uint32_t current = letters != nullptr ? letters->Current() : 0;
  // Written even on failure: a current record of 0 gives 4294967295.
  index = current - 1;
  if (!Active || letters == nullptr) return false;
  const SearchRange& range = Ranges[size_t(ActiveRange)];
  // A position outside the range's own run is no result, even while the cursor is active.
  return current >= range.first && current <= range.last && current != 0;
}

int16_t RecordSearch::ShownFlag(uint32_t rangeNumber, uint32_t categoryNumber) const {
  if (rangeNumber == 0 || rangeNumber > Ranges.size()) return 0;
  const SearchRange& range = Ranges[rangeNumber - 1];
  // A hidden range hides its categories whatever their own flags say.
  if (range.shown == 0) return 0;
  const SearchCategory* category = MapObject::GetAddressPart(range, categoryNumber);
  return category != nullptr ? int16_t(category->shown) : 0;
}

bool RecordSearch::ReadCurrentResult(SearchResult& result, uint32_t& index, bool split) {
  // GetCurrentResult must run first, as it sets the index that ReadEntry takes.
  return GetCurrentResult(index) && ReadEntry(index, result, nullptr, split);
}

}  // namespace ostrel
