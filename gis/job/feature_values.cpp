/*
 * Finds, reads, repairs, copies and writes the attribute values of features. Writing stores the
 * job file's end as the entry's value offset, then appends the values and a block record; reading
 * seeks to that offset and stops at the first record that is not a value. Values are matched to
 * definitions by position alone, so a list that came up short is brought into line by
 * FitValuesToDefinitions. The functions that touch the job's state take the lock and call one
 * another while holding it, so the lock must stay re-entrant.
 */
#include "gis/job/feature_values.h"

#include <memory>
#include <utility>

#include "gis/job/job_record_io.h"
#include "gis/job/job_state.h"

namespace ostrel {

bool IsValueRecord(uint8_t type) {
  return type == kJobRecordMenuValue || type == kJobRecordNumericValue || type == kJobRecordTextValue;
}

namespace {

// Both values must have the same type code, since the casts on the target are unchecked; the
// callers make sure of it.
void CopyValue(const AttributeValue& from, AttributeValue& to) {
  switch (from.TypeCode()) {
    case kJobRecordMenuValue:
      static_cast<MenuAttributeValue&>(to).index = static_cast<const MenuAttributeValue&>(from).index;
      break;
    case kJobRecordNumericValue:
      static_cast<NumericAttributeValue&>(to).value = static_cast<const NumericAttributeValue&>(from).value;
      break;
    case kJobRecordTextValue:
      static_cast<TextAttributeValue&>(to).text = static_cast<const TextAttributeValue&>(from).text;
      break;
    default:
      break;
  }
}

// Made on first use and never freed, so a reference to it stays valid for the whole run, though
// its contents do not.
AttributeValueList& SharedList() {
  static AttributeValueList* list = new AttributeValueList(16);
  return *list;
}

}  // namespace

// A null entry matches no slot, even a free one, and ends with the shared list emptied.
AttributeValueList& GetFeatureAttributeValues(const FeatureEntry* entry) {
  JobModelGuard lock;
  const JobState& state = GetJobState();
  for (int level = 0; level <= state.level && level < kNestingLevels; ++level) {
    OpenFeatureSlot& slot = GetFeatureSlot(level);
    if (entry != nullptr && slot.entry == entry) return slot.values;
  }
  AttributeValueList& shared = SharedList();
  LoadFeatureAttributeValues(entry, shared);
  return shared;
}

// Reading through a stream of its own leaves the position of the job's stream, which appends,
// alone.
bool LoadFeatureAttributeValues(const FeatureEntry* entry, AttributeValueList& list) {
  JobModelGuard lock;
  list.Clear();
  const FeatureTypeRecord* type = entry != nullptr ? GetJobDocument().TypeOf(*entry) : nullptr;
  if (type == nullptr) return false;
  uint16_t count = type->definitions.Count();
  if (count == 0) return true;
  if (entry->valueOffset == 0) return false;
  // Records appended since the last flush must be readable through the
  // second stream.
  JobFileStream& job = GetJobStream();
  if (job.IsOpen() && job.Error() == 0) job.Flush();
  JobFileStream stream;
  return stream.Open(GetJobState().jobFileName, kJobFileRead) && ReadFeatureAttributeValues(stream, *type, *entry, list);
}

// True does not mean complete: with three definitions and two value records before the block
// record, the list holds two values.
bool ReadFeatureAttributeValues(JobFileStream& stream, const FeatureTypeRecord& type, const FeatureEntry& entry,
                                AttributeValueList& list) {
  list.Clear();
  const uint16_t count = type.definitions.Count();
  if (count == 0) return true;
  if (entry.valueOffset == 0 || !stream.Seek(entry.valueOffset) || !list.Reserve(count)) return false;
  while (list.Count() < count) {
    JobRecordPtr record = ReadJobRecord(stream, nullptr, RecordBudget::kIgnored);
    // The type must be checked before the cast below, which is valid only for value records.
    if (!record || !IsValueRecord(record->TypeCode())) break;
    list.Append(std::unique_ptr<AttributeValue>(static_cast<AttributeValue*>(record.release())));
  }
  return true;
}

// With definitions menu, numeric, text and a list of menu, text, the menu value is kept, the text
// at position 1 gives way to the numeric default, and position 2 gets the text default.
void FitValuesToDefinitions(const FeatureTypeRecord& type, AttributeValueList& list) {
  AttributeValueList fitted(16);
  fitted.Reserve(type.definitions.Count());
  for (uint16_t i = 0; i < type.definitions.Count(); ++i) {
    const AttributeDefinition& definition = *type.definitions[i];
    bool fits = i < list.Count() && list[i] && list[i]->Kind() == definition.Kind();
    std::unique_ptr<AttributeValue> value = fits ? std::move(list[i]) : MakeAttributeValue(definition);
    if (value) fitted.Append(std::move(value));
  }
  // The kept values have been moved out by now; clearing any earlier would destroy them.
  list.Clear();
  list.Reserve(fitted.Count());
  for (auto& value : fitted) list.Append(std::move(value));
}

// The lists must be two different ones, as the target is emptied first, and the source must hold
// no null values. Values of other types are left out.
void CloneValues(const AttributeValueList& from, AttributeValueList& to) {
  to.Clear();
  to.Reserve(from.Count());
  for (const auto& value : from) {
    std::unique_ptr<AttributeValue> copy;
    switch (value->TypeCode()) {
      case kJobRecordMenuValue: copy = std::make_unique<MenuAttributeValue>(); break;
      case kJobRecordNumericValue: copy = std::make_unique<NumericAttributeValue>(); break;
      case kJobRecordTextValue: copy = std::make_unique<TextAttributeValue>(); break;
      default: continue;
    }
    CopyValue(*value, *copy);
    to.Append(std::move(copy));
  }
}

// Pairs that differ in type, and target values beyond the shorter list, keep what they had.
void CopyValuesByKind(const AttributeValueList& from, AttributeValueList& to) {
  for (uint16_t i = 0; i < from.Count() && i < to.Count(); ++i) {
    if (from[i] && to[i] && from[i]->TypeCode() == to[i]->TypeCode()) CopyValue(*from[i], *to[i]);
  }
}

bool WriteFeatureAttributeValues() {
  JobModelGuard lock;
  OpenFeatureSlot& slot = GetFeatureSlot(GetJobState().level);
  if (slot.entry == nullptr) return false;
  JobFileStream& stream = GetJobStream();
  // Must be taken before the first value is written, so that it points at that value.
  slot.entry->valueOffset = stream.ByteCount();
  bool ok = true;
  // The write stands before "&& ok" so that the remaining values are still tried after one fails.
  for (const auto& value : slot.values) ok = WriteJobRecord(*value, stream) && ok;
  return WriteJobRecord(BlockRecord{}, stream) && ok;
}

bool IsSelectedFeatureOfOpenType() {
  JobModelGuard lock;
  const FeatureEntry* open = GetFeatureSlot(GetJobState().level).entry;
  const FeatureEntry* done = GetJobState().lastDoneFeature;
  return open != nullptr && done != nullptr && done->TypeIndex() == open->TypeIndex();
}

void CopySelectedFeatureAttributes() {
  JobModelGuard lock;
  if (!IsSelectedFeatureOfOpenType()) return;
  OpenFeatureSlot& slot = GetFeatureSlot(GetJobState().level);
  const AttributeValueList& done = GetFeatureAttributeValues(GetJobState().lastDoneFeature);
  // The two are the same list when the last done feature is itself open. If its values could not
  // be read, the list is empty and nothing is copied.
  if (&done != &slot.values) CopyValuesByKind(done, slot.values);
}

}  // namespace ostrel
