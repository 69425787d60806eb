// The field definitions of an attribute table and the formatter that turns
// one record's packed values into display texts. A record's values in the
// value stream are a sequence of (field number byte, value bytes) ended by
// the byte 0xFF; each field number indexes the table's definitions, whose
// interpreters read and show the value.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "mapdb/attributes/record_field_interpreters.h"
#include "mapdb/attributes/record_stream.h"

namespace ostrel {

// One field of an attribute table: where its name (and item texts) stand in
// the text stream and its type code. The database record holds six bytes:
// the position (u32, little-endian like every number of the engine's files)
// and the code, high byte first.
struct FieldDefinition {
  static constexpr size_t kStoredBytes = 6;

  StreamPosition position{0xFFFFFFFF};
  uint16_t code = 0xFFFF;
  std::unique_ptr<RecordFieldInterpreter> interpreter;

  static FieldDefinition Decode(const uint8_t* stored);
  // Builds and prepares the interpreter of the code; none when either fails
  // (it is tried again next time).
  bool CreateInterpreter(TextRecordStream* values, TextRecordStream* texts);
};

class FieldDefinitionTable {
 public:
  static constexpr uint32_t kMaxFields = 255;

  // Reads every definition record of the type; ok when as many were read as
  // the type counts (at most 255).
  bool Load(int database, int file, int recordType, TextRecordStream* values, TextRecordStream* texts);
  // Formats field n's value at position into out (which is cleared and given
  // the field's code); the position moves past the value.
  bool FormatField(uint32_t field, StreamPosition& position, FormattedField& out);

  bool IsOk() const { return ok_; }
  uint32_t Count() const { return uint32_t(entries_.size()); }
  const FieldDefinition& Entry(uint32_t field) const { return entries_[field]; }

 private:
  std::vector<FieldDefinition> entries_;
  TextRecordStream* values_ = nullptr;
  TextRecordStream* texts_ = nullptr;
  bool ok_ = false;
};

// A file and record type of the map database.
struct DbRecordTypeRef {
  int file = -1;
  int type = -1;
};

class AttributeRecordFormatter {
 public:
  static constexpr size_t kMaxFields = 256;

  // Unbound: nothing is ready.
  AttributeRecordFormatter() = default;
  // Binds the value and text streams and loads the field definitions.
  AttributeRecordFormatter(int database, DbRecordTypeRef values, DbRecordTypeRef texts, DbRecordTypeRef definitions);
  // Binds (again) the value and text streams and loads the definitions;
  // whether it is ready.
  bool Bind(int database, DbRecordTypeRef values, DbRecordTypeRef texts, DbRecordTypeRef definitions);
  AttributeRecordFormatter(const AttributeRecordFormatter&) = delete;
  AttributeRecordFormatter& operator=(const AttributeRecordFormatter&) = delete;

  bool IsReady() const;
  // Formats the field sequence at position into the slots. True when it ended
  // with 0xFF (or after 256 fields) and every field was formatted; formatting
  // stops at the first field that fails, keeping the ones before it.
  bool FormatRecord(StreamPosition position);
  void Free();

  uint32_t FieldCount() const { return count_; }
  const FormattedField& Field(size_t k) const { return *slots_[k]; }
  TextRecordStream* ValueStream() { return values_.get(); }
  TextRecordStream* TextStream() { return texts_.get(); }
  FieldDefinitionTable* Definitions() { return table_.get(); }

 private:
  int database_ = -1;
  std::unique_ptr<TextRecordStream> values_;
  std::unique_ptr<TextRecordStream> texts_;
  std::unique_ptr<FieldDefinitionTable> table_;
  std::array<std::unique_ptr<FormattedField>, kMaxFields> slots_;
  uint32_t count_ = 0;
};

}  // namespace ostrel
