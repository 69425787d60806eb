/*
 * Loads a table's field definitions from the map database and uses them to format whole records.
 * Bind creates the streams and the definition table; FormatRecord then walks a record's field
 * numbers and has FormatField read each value, with one shared position carried from field to
 * field. Interpreters are built on a field's first use and kept until the table is loaded again or
 * freed.
 */
#include "mapdb/attributes/record_formatter.h"

#include <new>

#include "frame/base/byte_order.h"
#include "mapdb/db/db_engine.h"

namespace ostrel {

// Example: 10 00 00 00 42 12 gives position 16 and code 0x4212. The interpreter stays null until
// the field is first formatted.
FieldDefinition FieldDefinition::Decode(const uint8_t* stored) {
  FieldDefinition d;
  d.position = StreamPosition{LoadU32Le(stored)};
  d.code = LoadU16Be(stored + 4);
  return d;
}

// An interpreter whose Prepare failed is dropped, so a non-null pointer means a usable one.
bool FieldDefinition::CreateInterpreter(TextRecordStream* values, TextRecordStream* texts) {
  interpreter = CreateRecordFieldInterpreter(code, values, texts);
  if (interpreter && !interpreter->Prepare(position)) interpreter.reset();
  return interpreter != nullptr;
}

bool FieldDefinitionTable::Load(int database, int /*file*/, int recordType, TextRecordStream* values,
                                TextRecordStream* texts) {
  entries_.clear();
  values_ = values;
  texts_ = texts;
  ok_ = false;
  uint32_t count = 0;
  if (!CountRecordsOfType(database, recordType, count)) return false;
  if (count > kMaxFields) count = 0;
  entries_.resize(count);
  uint32_t read = 0;
  uint8_t record[kStreamRecordBytes];
  for (int16_t s = count ? DbFirstRecordOfType(recordType, database) : int16_t(kDbNotFound);
       s == kDbOk && read < count; s = DbNextRecordOfType(database)) {
    if (DbReadCurrentRecord(record, database) != kDbOk) break;
    // A definition's place in the database order is its field number, so records must be stored in
    // the order they are visited.
    entries_[read++] = FieldDefinition::Decode(record);
  }
  ok_ = read == count;
  return ok_;
}

bool FieldDefinitionTable::FormatField(uint32_t field, StreamPosition& position, FormattedField& out) {
  out.Clear();
  if (field >= entries_.size()) return false;
  FieldDefinition& entry = entries_[field];
  if (!entry.interpreter) entry.CreateInterpreter(values_, texts_);
  // Set before the interpreter is tested, so that a field without one still reports its code.
  out.code = entry.code;
  if (!entry.interpreter) return false;
  // Not owned: it points into the table and is valid only until the table is reloaded or freed.
  out.writer = entry.interpreter.get();
  return entry.interpreter->Format(position, out);
}

AttributeRecordFormatter::AttributeRecordFormatter(int database, DbRecordTypeRef values, DbRecordTypeRef texts,
                                                   DbRecordTypeRef definitions) {
  Bind(database, values, texts, definitions);
}

bool AttributeRecordFormatter::Bind(int database, DbRecordTypeRef values, DbRecordTypeRef texts,
                                    DbRecordTypeRef definitions) {
  Free();
  database_ = database;
  values_.reset(new (std::nothrow) TextRecordStream(true));
  texts_.reset(new (std::nothrow) TextRecordStream(false));
  table_.reset(new (std::nothrow) FieldDefinitionTable);
  if (!values_ || !texts_ || !table_) return false;
  values_->Bind(database, values.file, values.type);
  texts_->Bind(database, texts.file, texts.type);
  // The result is not needed here, because IsReady asks the table again.
  table_->Load(database, definitions.file, definitions.type, values_.get(), texts_.get());
  return IsReady();
}

bool AttributeRecordFormatter::IsReady() const {
  return values_ && texts_ && table_ && values_->IsCounted() && texts_->IsCounted() && table_->IsOk();
}

// Slots are kept between records, so only those below count_ belong to the current one; Field(k)
// must not be asked for more. A field number that occurs twice fills two slots.
bool AttributeRecordFormatter::FormatRecord(StreamPosition position) {
  count_ = 0;
  if (!values_ || !table_) return false;
  for (size_t k = 0; k < kMaxFields; ++k) {
    uint8_t field = 0;
    if (!values_->Read(position, {&field, 1}, kNoTerminator)) return false;
    if (field == 0xFF) return true;
    if (!slots_[k]) slots_[k].reset(new (std::nothrow) FormattedField);
    if (!slots_[k]) return false;
    // A field that cannot be read leaves the position inside its value:
    // whatever follows is no field number.
    if (!table_->FormatField(field, position, *slots_[k])) return false;
    count_ = uint32_t(k + 1);
  }
  return true;
}

// Users go before what they point to: slots refer to the table's interpreters, and these refer to
// the streams.
void AttributeRecordFormatter::Free() {
  for (auto& slot : slots_) slot.reset();
  table_.reset();
  values_.reset();
  texts_.reset();
  count_ = 0;
  database_ = -1;
}

}  // namespace ostrel
