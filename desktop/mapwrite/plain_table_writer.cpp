/*
 * Collects main records, link records and name texts in memory and turns them into slots of three
 * DbWriter files in Finish. The constructor registers files, record types and fields, so slot
 * sizes are settled before a record is added. AddRecord puts a name into the text stream at once,
 * which fixes its name id, while the main record's number comes only from the sort in Finish. The
 * added entries, names and values share one add order, and order_ leads from a sorted place back
 * to it. References must therefore be set before Finish, and placed records read after it.
 */
#include "desktop/mapwrite/plain_table_writer.h"

#include <algorithm>
#include <bit>

#include "desktop/mapwrite/container_writer.h"
#include "desktop/mapwrite/map_limits.h"
#include "desktop/mapwrite/name_sort_key.h"

namespace ostrel::mapwrite {
namespace {

void RefusePlain(const std::string& why) { throw mapwrite::WriteRefusal("PlainTableWriter: " + why); }

constexpr int16_t kPageBytes = 1024;
constexpr int16_t kLinkSlot = kSlotHeaderBytes + 6;
constexpr int16_t kMainFixedBytes = 14;
// The length 1 is given because a view built from the bare literal would stop at the NUL and hold
// no end character at all.
constexpr std::string_view kTableNameEnds{"\0", 1};

}  // namespace

std::string PlainTableWriter::F32(float v) { return Le32(std::bit_cast<uint32_t>(v)); }

// The low word goes first, so all eight bytes are little-endian: 1.0 gives six 0 bytes, then F0
// 3F.
std::string PlainTableWriter::F64(double v) {
  uint64_t bits = std::bit_cast<uint64_t>(v);
  return Le32(uint32_t(bits)) + Le32(uint32_t(bits >> 32));
}

PlainTableWriter::PlainTableWriter(DbWriter& w, std::vector<PlainField> fields, const std::string& prefix)
    : w_(w), fields_(std::move(fields)) {
  int16_t size = kSlotHeaderBytes + kMainFixedBytes;
  // The sum is kept a second time as size_t because the int16_t size can wrap with many or large
  // fields; the limit is checked on this one, before size is used as the slot size.
  size_t bytes = size_t(size);
  for (const PlainField& f : fields_) {
    size = int16_t(size + f.size);
    bytes += size_t(std::max<int16_t>(f.size, 0));
    valueBytes_ += size_t(std::max<int16_t>(f.size, 0));
  }
  if (bytes > mapwrite::kPlainRecordBytesMax) {
    RefusePlain("a main record's slot fills at most " + std::to_string(mapwrite::kPlainRecordBytesMax) +
                " bytes of a page, not " + std::to_string(bytes));
  }
  mainSlot_ = size;
  // Four bytes of each page are not available to slots: with no attribute fields a main slot has 6
  // + 14 = 20 bytes, so 1020 / 20 = 51 fit, and 85 link slots of 12 bytes.
  files_[0] = w.AddFile(prefix + "m.d", int16_t((kPageBytes - 4) / mainSlot_), mainSlot_, kPageBytes);
  files_[1] = w.AddFile(prefix + "l.d", int16_t((kPageBytes - 4) / kLinkSlot), kLinkSlot, kPageBytes);
  files_[2] = AddStreamFile(w, prefix + "t", false);
  records_[0] = w.AddRecord(int16_t(files_[0]), mainSlot_, kSlotHeaderBytes, 0, 0);
  records_[1] = w.AddRecord(int16_t(files_[1]), kLinkSlot, kSlotHeaderBytes, 0, 0);
  records_[2] = w.AddRecord(int16_t(files_[2]), int16_t(kSlotHeaderBytes + StreamBytes::kRecordBytes),
                            kSlotHeaderBytes, 0, 0);
  // The dictionary's fields of the main and link records.
  std::vector<int> fieldIndexes;
  int16_t offset = kSlotHeaderBytes;
  const PlainField fixed[4] = {{'l', 4, 0}, {'l', 4, 0}, {'l', 4, 0}, {'s', 2, kUnsigned}};
  for (const PlainField& f : fixed) {
    fieldIndexes.push_back(w.AddField(int16_t(records_[0]), f.type, f.size, offset, 'n', 0, f.flags));
    offset = int16_t(offset + f.size);
  }
  for (const PlainField& f : fields_) {
    fieldIndexes.push_back(w.AddField(int16_t(records_[0]), f.type, f.size, offset, 'n', 0, f.flags));
    offset = int16_t(offset + f.size);
  }
  const int linkObject = w.AddField(int16_t(records_[1]), 'l', 4, kSlotHeaderBytes);
  w.AddField(int16_t(records_[1]), 's', 2, kSlotHeaderBytes + 4, 'n', 0, kUnsigned);
  // A record type is given only its first field index and a count, so all main fields are added in
  // one run before the first link field.
  w.SetRecordFields(records_[0], int16_t(fieldIndexes.front()), int16_t(fieldIndexes.size()));
  w.SetRecordFields(records_[1], int16_t(linkObject), 2);
  // Text record 1 is the letter index.
  texts_.Append(std::string(StreamBytes::kRecordBytes, '\0'));
}

// All refusals come before the first change, so a refused record leaves no text, name or value
// behind.
int PlainTableWriter::AddRecord(const std::string& stored, int32_t reference, uint32_t sub, uint16_t category,
                                std::vector<std::string> values) {
  if (added_.size() >= mapwrite::kFileRecordsMax) {
    RefusePlain("a table holds at most " + std::to_string(mapwrite::kFileRecordsMax) + " main records");
  }
  if (values.size() > fields_.size()) {
    RefusePlain("record \"" + stored + "\" has " + std::to_string(values.size()) + " values for " +
                std::to_string(fields_.size()) + " fields");
  }
  for (size_t f = 0; f < values.size(); ++f) {
    if (values[f].size() > size_t(fields_[f].size)) {
      RefusePlain("value " + std::to_string(f) + " of record \"" + stored + "\" has " +
                  std::to_string(values[f].size()) + " bytes for a field of " + std::to_string(fields_[f].size));
    }
  }
  uint32_t nameId = 0;
  if (!stored.empty()) {
    const uint32_t position = texts_.Append(stored + '\0');
    // Name ids count text records from the first one after the letter index, so the record part is
    // one less than the stream position while the offset in the top byte stays. A name at byte 258
    // has position 0x0A000002 and id 0x0A000001. The first name gets id 1, which leaves 0 free for
    // records without a name.
    nameId = (position & 0xFF000000u) | ((position & 0xFFFFFF) - 1);
  }
  // The name's offset is the length of names_ before the name is appended, so this must come
  // before the next line.
  added_.push_back({nameId, reference, sub, category, uint32_t(stored.size()), names_.size()});
  names_ += stored;
  // The values, each with zeros up to its field's size (longer ones were
  // refused above).
  for (size_t f = 0; f < fields_.size(); ++f) {
    const size_t given = f < values.size() ? values[f].size() : 0;
    if (given > 0) values_ += values[f];
    values_.append(size_t(std::max<int16_t>(fields_[f].size, 0)) - given, '\0');
  }
  return int(added_.size()) - 1;
}

void PlainTableWriter::SetReference(int record, int32_t reference, uint32_t sub) {
  Added& a = added_.at(size_t(record));
  a.reference = reference;
  a.sub = sub;
}

// The view points into names_, so adding another record can invalidate it; copy the name if it
// must last longer. An order that was not given out throws std::out_of_range.
std::string_view PlainTableWriter::StoredName(int record) const {
  const Added& a = added_.at(size_t(record));
  return std::string_view(names_).substr(a.nameOffset, a.nameSize);
}

mapwrite::Checked<int> PlainTableWriter::AddCheckedRecord(const std::string& stored, int32_t reference, uint32_t sub,
                                                          uint16_t category, std::vector<std::string> values) {
  const std::string problem = texts_.NameProblem(stored, mapwrite::kPlainNameMax);
  if (!problem.empty()) return mapwrite::Checked<int>::Refused("PlainTableWriter: " + problem);
  // A negative reference is one with bit 31 set. The other bits must be the first record of a
  // group and sub its count, so 0x80000005 with sub 2 passes only if AddLinks made two records
  // from number 5.
  if (reference < 0) {
    const auto group = linkGroups_.find(uint32_t(reference) & 0x7FFFFFFF);
    if (group == linkGroups_.end() || group->second != sub) {
      return mapwrite::Checked<int>::Refused(
          "PlainTableWriter: record \"" + mapwrite::Shown(stored) + "\" refers to " + std::to_string(sub) +
          " link records from " + std::to_string(uint32_t(reference) & 0x7FFFFFFF) + ", which AddLinks did not make");
    }
  }
  return mapwrite::CheckLimits([&] { return AddRecord(stored, reference, sub, category, std::move(values)); });
}

int32_t PlainTableWriter::AddLinks(const std::vector<std::pair<uint32_t, uint16_t>>& objects) {
  if (links_.size() + objects.size() > mapwrite::kLinkRecordsMax) {
    RefusePlain("a reference numbers link records up to " + std::to_string(mapwrite::kLinkRecordsMax) + ", not " +
                std::to_string(links_.size() + objects.size()));
  }
  // Link records are numbered from 1 in the order they are added. With four already there, two
  // more start at 5 and the result is 0x80000005.
  const uint32_t first = uint32_t(links_.size()) + 1;
  linkGroups_[first] = uint32_t(objects.size());
  links_.insert(links_.end(), objects.begin(), objects.end());
  return int32_t(0x80000000u | first);
}

// Searches in sorted order, so of several records with the same name the lowest number is
// returned. The result is 0 for an unknown name, and for every name before Finish has filled
// order_.
uint32_t PlainTableWriter::RecordOf(const std::string& stored) const {
  for (size_t i = 0; i < order_.size(); ++i) {
    if (StoredName(int(order_[i])) == stored) return placed_[i].record;
  }
  return 0;
}

void PlainTableWriter::Finish() {
  // Each name's sort key is made once; the records are sorted by index
  // (stably: equal keys keep the order they were added in).
  std::vector<std::string> addedKeys;
  addedKeys.reserve(added_.size());
  for (size_t i = 0; i < added_.size(); ++i) addedKeys.push_back(NameSortKey(std::string(StoredName(int(i))), kTableNameEnds));
  order_.resize(added_.size());
  for (size_t i = 0; i < order_.size(); ++i) order_[i] = uint32_t(i);
  // std::string compares chars as unsigned, so folded bytes from 0x80 up sort after ASCII. Names
  // that agree in their first 41 characters have equal keys and stay in add order.
  std::stable_sort(order_.begin(), order_.end(), [&addedKeys](uint32_t a, uint32_t b) { return addedKeys[a] < addedKeys[b]; });
  placed_.clear();
  placed_.reserve(added_.size());
  std::vector<std::string> keys;
  keys.reserve(added_.size());
  std::string slot, data;  // one record's, made again in place
  for (size_t i = 0; i < order_.size(); ++i) {
    const Added& a = added_[order_[i]];
    // Each index occurs once in order_ and the sort is over, so the key can be moved out; keys
    // ends up in record order, as LetterStarts needs it.
    keys.push_back(std::move(addedKeys[order_[i]]));
    const uint32_t record = uint32_t(i + 1);
    placed_.push_back({record, a.nameId, a.reference, a.sub, a.category});
    slot.clear();
    PutU16(slot, uint16_t(records_[0]));
    PutU32(slot, SlotAddress(files_[0], record));
    slot.resize(size_t(mainSlot_), '\0');
    data.clear();
    PutU32(data, a.nameId);
    PutU32(data, uint32_t(a.reference));
    PutU32(data, a.sub);
    PutU16(data, a.category);
    // The values stand in add order, so the offset uses order_[i] and not the sorted place i.
    data.append(values_, size_t(order_[i]) * valueBytes_, valueBytes_);
    slot.replace(size_t(kSlotHeaderBytes), data.size(), data);
    w_.PutSlot(files_[0], record, slot);
  }
  std::vector<std::string>().swap(addedKeys);
  // Frees the values once they are in their slots, so Finish cannot write the attribute fields a
  // second time.
  std::string().swap(values_);
  for (size_t i = 0; i < links_.size(); ++i) {
    const uint32_t n = uint32_t(i + 1);
    std::string slot = DbWriter::Slot(int16_t(records_[1]), SlotAddress(files_[1], n), size_t(kLinkSlot));
    slot.replace(size_t(kSlotHeaderBytes), 6, Le32(links_[i].first) + U16(links_[i].second));
    w_.PutSlot(files_[1], n, slot);
  }
  uint32_t starts[39];
  LetterStarts(keys, 1, starts);
  // Overriding starts replace all 39 computed ones, not just those that differ.
  if (starts_) std::copy(starts_->begin(), starts_->end(), starts);
  std::string index;
  for (uint32_t s : starts) index += Le32(s);
  StreamBytes texts = texts_;
  std::string bytes = texts.Bytes();
  // The 39 * 4 = 156 index bytes overwrite zeros reserved in text record 1. The length stays the
  // same, so the name ids already written into main records still point at their names.
  bytes.replace(0, index.size(), index);
  StreamBytes out;
  out.Append(bytes);
  out.PutRecords(w_, int16_t(records_[2]), files_[2]);
}

}  // namespace ostrel::mapwrite
