// Writes attribute streams into a DbWriter database for tests: the value
// stream, the text stream and the field definitions of one attribute table,
// each as the records of one record type in a file of its own. A stream is
// the data of its 248-byte records in slot order; a position is the record
// slot (1-based) | the byte offset << 24. Definition records hold the text
// position of the field's name (u32 little-endian) and its type code (high
// byte first); values are big-endian.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/mapwrite/db_writer.h"

namespace ostrel::mapwrite {

// The bytes of one stream and the slots they make.
class StreamBytes {
 public:
  static constexpr uint32_t kRecordBytes = 248;

  uint32_t Position() const { return PositionOf(uint32_t(bytes_.size())); }
  static uint32_t PositionOf(uint32_t index) { return (index / kRecordBytes + 1) | (index % kRecordBytes) << 24; }
  // Appends bytes; where they start.
  uint32_t Append(std::string_view bytes);
  // Pads with zeros up to an offset of the current record (the next record
  // when the offset has been passed).
  void PadToOffset(uint32_t offset);
  uint32_t RecordCount() const { return uint32_t((bytes_.size() + kRecordBytes - 1) / kRecordBytes); }
  const std::string& Bytes() const { return bytes_; }
  // Puts the records as slots 1..n of a file (record type index, file).
  void PutRecords(DbWriter& w, int16_t recordIndex, int file) const;
  // Why a name of at most maxChars characters cannot be appended (longer,
  // a NUL within it, or a start past a name id's 24-bit text record
  // number); empty when it can.
  std::string NameProblem(std::string_view name, size_t maxChars) const;

 private:
  std::string bytes_;
};

// Big-endian value bytes; a little-endian word of an engine record.
std::string Be16(uint16_t v);
std::string Be32(uint32_t v);
std::string Le32(uint32_t v);
// Bytes as hex digits, for the writers' JSON descriptions.
std::string HexBytes(std::string_view bytes);

// Every record slot starts with the record type (i16) and its own address.
inline constexpr int16_t kSlotHeaderBytes = 6;
inline constexpr int16_t kSmallPageBytes = 256;
inline uint32_t SlotAddress(int file, uint32_t slot) { return uint32_t(file) << 24 | slot; }
// Adds a file of stream records (plain, or compressed with its page index);
// its index.
int AddStreamFile(DbWriter& w, const std::string& name, bool compressed);

class RecordStreamWriter {
 public:
  // Adds the three files and record types to w (plain files, or compressed).
  explicit RecordStreamWriter(DbWriter& w, const std::string& prefix = "at", bool compressed = false);

  StreamBytes& Texts() { return texts_; }
  StreamBytes& Values() { return values_; }
  // A text and its terminating 0 byte; where it starts.
  uint32_t AddText(std::string_view text) { return texts_.Append(std::string(text) + '\0'); }
  // A record's value sequence: (field number, value bytes) pairs and 0xFF.
  uint32_t AddRecord(const std::vector<std::pair<uint8_t, std::string>>& fields);
  // A field: name and item texts in the text stream and its definition; the
  // field number.
  int AddField(std::string_view name, uint16_t code, const std::vector<std::string>& items = {});
  // A definition record as given (damaged ones included).
  int AddDefinition(uint32_t position, uint16_t code);

  int ValueFile() const { return valueFile_; }
  int TextFile() const { return textFile_; }
  int DefinitionFile() const { return definitionFile_; }
  int ValueType() const { return 10000 + valueRecord_; }
  int TextType() const { return 10000 + textRecord_; }
  int DefinitionType() const { return 10000 + definitionRecord_; }

  // Puts every record into the DbWriter; call once, after the last Add.
  void Finish();
  // What was written, as JSON: the record types and files, the fields, the
  // texts and the value sequences with their positions.
  std::string Description() const;

 private:
  struct Field {
    uint32_t position;
    uint16_t code;
    std::string name;
    std::vector<std::string> items;
  };
  struct Placed {
    uint32_t position;
    std::string bytes;
  };
  DbWriter& w_;
  StreamBytes values_, texts_;
  std::vector<Field> fields_;
  std::vector<Placed> placedValues_;
  int valueFile_, textFile_, definitionFile_;
  int16_t valueRecord_, textRecord_, definitionRecord_;
};

}  // namespace ostrel::mapwrite
