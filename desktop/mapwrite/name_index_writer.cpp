/*
 * Collects ranges, categories and names in memory, then lays them out as linked fixed-size slots
 * in a DbWriter. The constructor registers files, record types and sets at once, and its numbers
 * in files_, records_ and sets_ are what every later step uses to address slots. The Add calls
 * only fill ranges_, raw_ and the text stream, so a limit is refused before any slot is written.
 * Finish then walks the ranges with one shared cursor, so slots of a kind run on from one range to
 * the next, and writes main records and text last. RecordOf and the first and last numbers of a
 * range have meaning only after that.
 */
#include "desktop/mapwrite/name_index_writer.h"

#include <algorithm>
#include <cstring>

#include "desktop/mapwrite/map_limits.h"
#include "desktop/mapwrite/name_sort_key.h"

namespace ostrel::mapwrite {
namespace {

constexpr int16_t kSlotsPerPage = 4;
constexpr int16_t kPointerBytes = 12;
// Range, category and part slots each have pointers at bytes 6 and 18, so their data starts at 30.
// Main and text slots carry no pointers, and their data starts right after the header.
constexpr int16_t kTwoPointers = kSlotHeaderBytes + 2 * kPointerBytes;  // 30
constexpr int16_t kRangeSlot = kTwoPointers + 198;
constexpr int16_t kCategorySlot = kTwoPointers + 192;
constexpr int16_t kPartSlot = kTwoPointers + 26;
constexpr int16_t kMainSlot = kSlotHeaderBytes + 12;
// The 25 bytes kept with a range: its name, NUL-terminated.
constexpr size_t kRangeNameOffset = 172, kRangeNameChars = mapwrite::kNameIndexKeptNameMax;
constexpr int16_t kTextSlot = kSlotHeaderBytes + int16_t(StreamBytes::kRecordBytes);
// The length is given because the first character is a NUL, where a plain literal conversion would
// stop and leave the set empty.
constexpr std::string_view kNameEnds{"\0\x07\x09", 3};

int AddFileFor(DbWriter& w, const std::string& name, int16_t slot) {
  // The page size must hold all its slots: for range slots of 228 bytes it is 4 + 4 * 228 = 916.
  return w.AddFile(name, kSlotsPerPage, slot, int16_t(4 + kSlotsPerPage * slot));
}

// Overwrites four bytes in place, so the slot keeps its length.
void PutLe32(std::string& bytes, size_t at, uint32_t v) { bytes.replace(at, 4, Le32(v)); }

// A name id from a stream position: the record number less one.
uint32_t NameIdOf(uint32_t position) { return (position & 0xFF000000u) | ((position & 0xFFFFFF) - 1); }

}  // namespace

// Files come first, then the records that name them, then the sets that name the records, since
// each step needs numbers returned by the one before. Index k of files_ and records_ means the
// same kind throughout. The pointer offsets given to the sets must match those WriteParts and
// WriteCategories fill in.
NameIndexWriter::NameIndexWriter(DbWriter& w, const std::string& prefix) : w_(w) {
  files_[0] = AddFileFor(w, prefix + "r.d", kRangeSlot);
  files_[1] = AddFileFor(w, prefix + "c.d", kCategorySlot);
  files_[2] = AddFileFor(w, prefix + "m.d", kMainSlot);
  files_[3] = AddStreamFile(w, prefix + "t", false);
  files_[4] = AddFileFor(w, prefix + "p.d", kPartSlot);
  records_[0] = w.AddRecord(int16_t(files_[0]), kRangeSlot, kTwoPointers, 0, 0);
  records_[1] = w.AddRecord(int16_t(files_[1]), kCategorySlot, kTwoPointers, 0, 0);
  records_[2] = w.AddRecord(int16_t(files_[2]), kMainSlot, kSlotHeaderBytes, 0, 0);
  records_[3] = w.AddRecord(int16_t(files_[3]), kTextSlot, kSlotHeaderBytes, 0, 0);
  records_[4] = w.AddRecord(int16_t(files_[4]), kPartSlot, kTwoPointers, 0, 0);
  // Range -> categories (pointer at 6 of the range, member pointer at 6 of
  // the category); range -> common parts (18; 6 of the part); category ->
  // own parts (18; 18 of the part).
  sets_[0] = w.AddSet(int16_t(records_[0]), 6, int16_t(w.AddMember(int16_t(records_[1]), 6)), 1);
  sets_[1] = w.AddSet(int16_t(records_[0]), 18, int16_t(w.AddMember(int16_t(records_[4]), 6)), 1);
  sets_[2] = w.AddSet(int16_t(records_[1]), 18, int16_t(w.AddMember(int16_t(records_[4]), 18)), 1);
}

namespace {

// The limits of a name index: a main record numbers its range and its
// category in one byte each (from 1), and a range or category keeps its
// name in 25 bytes with the terminator.
void Refuse(const std::string& why) { throw mapwrite::WriteRefusal("NameIndexWriter: " + why); }
// The length limit leaves room for the terminator, and an embedded NUL is refused because it would
// end the kept name early.
void CheckKeptName(const char* what, const std::string& name) {
  if (name.size() > kRangeNameChars || name.find('\0') != std::string::npos) {
    Refuse(std::string(what) + " name \"" + name + "\" is longer than " + std::to_string(kRangeNameChars) +
           " characters");
  }
}

}  // namespace

int NameIndexWriter::AddRange(uint8_t kind, std::vector<uint8_t> commonParts, const std::string& name) {
  // Refused before anything is added, so that the index plus one still fits the byte a main record
  // has for it.
  if (ranges_.size() >= mapwrite::kNameIndexRangesMax) {
    Refuse("an index holds at most " + std::to_string(mapwrite::kNameIndexRangesMax) + " ranges");
  }
  CheckKeptName("a range's", name);
  ranges_.push_back(Range{kind, std::move(commonParts), name, {}, {}, {}, {}});
  return int(ranges_.size()) - 1;
}

int NameIndexWriter::AddCategory(int range, uint8_t kind, const std::string& name, std::vector<uint8_t> ownParts,
                                 uint32_t objects) {
  // An unknown range, negative ones included, makes at() throw before anything changes.
  auto& categories = ranges_.at(size_t(range)).categories;
  if (categories.size() >= mapwrite::kNameIndexCategoriesMax) {
    Refuse("a range holds at most " + std::to_string(mapwrite::kNameIndexCategoriesMax) + " categories");
  }
  CheckKeptName("a category's", name);
  categories.push_back({kind, name, std::move(ownParts), objects});
  return int(categories.size()) - 1;
}

void NameIndexWriter::AddName(int range, int category, const std::string& stored, uint32_t objectId,
                              uint16_t subId) {
  // The name id keeps the number of the text record the name starts in in
  // 24 bits.
  if (texts_.Bytes().size() / StreamBytes::kRecordBytes + 1 > mapwrite::kNameTextRecordsMax) {
    Refuse("the names fill more than " + std::to_string(mapwrite::kNameTextRecordsMax) + " text records");
  }
  // The added 0 ends the name in the stream. The id is fixed here, in order of adding, so later
  // sorting moves main records but never text.
  uint32_t id = NameIdOf(texts_.Append(stored + '\0'));
  ranges_.at(size_t(range)).names.push_back({category, stored, id, objectId, subId});
}

void NameIndexWriter::AddRawMain(uint32_t nameId, uint32_t objectId, uint16_t subId, uint8_t range,
                                 uint8_t category) {
  raw_.push_back({nameId, objectId, subId, range, category});
}

uint32_t NameIndexWriter::RecordOf(const std::string& stored) const {
  // Takes the first match in record order, so a name stored twice gives its lowest number. Records
  // count from 1, which leaves 0 free for no match.
  for (const Placed& p : placed_) {
    if (p.stored == stored) return p.record;
  }
  return 0;
}

// Parts: per range its common ones, then per category its own ones,
// chained in their owner's set.
void NameIndexWriter::WriteParts(FinishCursor& at, const std::vector<uint8_t>& flags, uint32_t owner,
                                 size_t memberOffset, std::string& ownerSlot, size_t setOffset) {
  // memberOffset is where the part slot points back to its owner, 6 for a range and 18 for a
  // category; setOffset is where the owner keeps its count, first and last.
  const int partFile = files_[4];
  const uint32_t first = at.partSlot;
  for (size_t i = 0; i < flags.size(); ++i, ++at.partSlot) {
    std::string slot = DbWriter::Slot(int16_t(records_[4]), SlotAddress(partFile, at.partSlot), kPartSlot);
    uint32_t prev = i ? SlotAddress(partFile, at.partSlot - 1) : 0;
    // The next slot is not written yet, but its address is known because one owner's parts take
    // consecutive slots. Three flags from slot 5 link 5, 6 and 7, with 0 at both ends, and leave
    // the cursor at 8.
    uint32_t next = i + 1 < flags.size() ? SlotAddress(partFile, at.partSlot + 1) : 0;
    DbWriter::PutPointer(slot, memberOffset, owner, prev, next);
    slot[size_t(kTwoPointers + 25)] = char(flags[i]);
    w_.PutSlot(partFile, at.partSlot, slot);
  }
  // The owner's slot is only changed in memory, so the caller must put it into the DbWriter after
  // this call. An empty list stores zeros.
  DbWriter::PutPointer(ownerSlot, setOffset, uint32_t(flags.size()), flags.empty() ? 0 : SlotAddress(partFile, first),
                       flags.empty() ? 0 : SlotAddress(partFile, at.partSlot - 1));
}

// A range's categories, chained in the range's set.
void NameIndexWriter::WriteCategories(FinishCursor& at, const Range& range, uint32_t rangeAddress,
                                      std::string& rangeSlot) {
  const int categoryFile = files_[1];
  const uint32_t firstCategory = at.categorySlot;
  for (size_t c = 0; c < range.categories.size(); ++c, ++at.categorySlot) {
    const Category& category = range.categories[c];
    const uint32_t address = SlotAddress(categoryFile, at.categorySlot);
    std::string slot = DbWriter::Slot(int16_t(records_[1]), address, kCategorySlot);
    uint32_t prev = c ? SlotAddress(categoryFile, at.categorySlot - 1) : 0;
    uint32_t next = c + 1 < range.categories.size() ? SlotAddress(categoryFile, at.categorySlot + 1) : 0;
    DbWriter::PutPointer(slot, 6, rangeAddress, prev, next);
    // Moves only the part cursor, so the category neighbours worked out above stay right.
    WriteParts(at, category.parts, address, 18, slot, 18);
    const size_t data = size_t(kTwoPointers);
    PutLe32(slot, data + 4, category.objects);
    // Replaces as many bytes as the name has, keeping the offsets behind it, such as the kind at
    // 189.
    slot.replace(data + 164, category.name.size(), category.name);
    slot[data + 189] = char(category.kind);
    w_.PutSlot(categoryFile, at.categorySlot, slot);
  }
  DbWriter::PutPointer(rangeSlot, 6, uint32_t(range.categories.size()),
                       range.categories.empty() ? 0 : SlotAddress(categoryFile, firstCategory),
                       range.categories.empty() ? 0 : SlotAddress(categoryFile, at.categorySlot - 1));
}

// The range's main records, sorted by name and category, and its span and
// letter starts in its slot.
void NameIndexWriter::PlaceNames(FinishCursor& at, Range& range, int r, std::string& rangeSlot) {
  // Sorts a copy, so the range keeps its names in the order added. Names equal in key and category
  // also keep that order.
  std::vector<Name> names = range.names;
  std::stable_sort(names.begin(), names.end(), [](const Name& a, const Name& b) {
    std::string ka = NameSortKey(a.stored, kNameEnds), kb = NameSortKey(b.stored, kNameEnds);
    return ka != kb ? ka < kb : a.category < b.category;
  });
  std::vector<std::string> keys;
  // Main records are numbered across all ranges: after a range of three names, one of two gets
  // records 4 and 5, so its span is 2, 4, 5. A range without names has 0 for both ends.
  range.first = names.empty() ? 0 : at.record;
  for (const Name& name : names) {
    keys.push_back(NameSortKey(name.stored, kNameEnds));
    placed_.push_back({at.record++, name.nameId, r, name.category, name.stored, name.objectId, name.subId});
  }
  range.last = names.empty() ? 0 : at.record - 1;
  uint32_t starts[39];
  LetterStarts(keys, range.first, starts);
  // Overrides change only what the slot stores; range.first and range.last, which FirstOf and
  // LastOf return, stay as computed.
  if (range.starts) std::copy(range.starts->begin(), range.starts->end(), starts);
  std::array<uint32_t, 3> span = range.span.value_or(std::array<uint32_t, 3>{uint32_t(names.size()), range.first,
                                                                             range.last});
  const size_t data = size_t(kTwoPointers);
  for (int i = 0; i < 3; ++i) PutLe32(rangeSlot, data + 4 * size_t(i), span[size_t(i)]);
  for (int c = 0; c < 39; ++c) PutLe32(rangeSlot, data + 12 + 4 * size_t(c), starts[c]);
}

void NameIndexWriter::PutMain(uint32_t n, uint32_t nameId, uint32_t objectId, uint16_t subId, uint8_t rangeNumber,
                              uint8_t categoryNumber) {
  std::string slot = DbWriter::Slot(int16_t(records_[2]), SlotAddress(files_[2], n), kMainSlot);
  // Four bytes each for the two ids, two for the sub-id with its low byte first, and one each for
  // range and category make the 12 data bytes.
  std::string data = Le32(nameId) + Le32(objectId) + char(subId & 0xFF) + char(subId >> 8) + char(rangeNumber) +
                     char(categoryNumber);
  slot.replace(size_t(kSlotHeaderBytes), data.size(), data);
  w_.PutSlot(files_[2], n, slot);
}

void NameIndexWriter::Finish() {
  const int rangeFile = files_[0];
  // The cursor starts at 1 for every kind because a 0 in a pointer stands for no slot.
  FinishCursor at;
  for (size_t r = 0; r < ranges_.size(); ++r) {
    Range& range = ranges_[r];
    const uint32_t rangeAddress = SlotAddress(rangeFile, uint32_t(r + 1));
    std::string rangeSlot = DbWriter::Slot(int16_t(records_[0]), rangeAddress, kRangeSlot);
    // Common parts go first, so a range's part slots hold them ahead of its categories' own ones.
    // The range slot is put only after all three helpers have filled it.
    WriteParts(at, range.parts, rangeAddress, 6, rangeSlot, 18);
    WriteCategories(at, range, rangeAddress, rangeSlot);
    PlaceNames(at, range, int(r), rangeSlot);
    const size_t data = size_t(kTwoPointers);
    rangeSlot.replace(data + kRangeNameOffset, range.name.size(), range.name);
    rangeSlot[data + 197] = char(range.kind);
    w_.PutSlot(rangeFile, uint32_t(r + 1), rangeSlot);
  }
  for (const Placed& p : placed_)
    PutMain(p.record, p.nameId, p.objectId, p.subId, uint8_t(p.range + 1), uint8_t(p.category + 1));
  // Raw records carry on from the last sorted number and store their range and category exactly as
  // given, with no one added. No range's span or letter starts count them.
  for (const RawMain& m : raw_) PutMain(at.record++, m.nameId, m.objectId, m.subId, m.range, m.category);
  // Comes last, when no more names can be added; a name added later would miss the written text.
  texts_.PutRecords(w_, int16_t(records_[3]), files_[3]);
}

}  // namespace ostrel::mapwrite
