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

#include "tests/support/db_writer.h"

namespace ostrel::testing {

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

 private:
  std::string bytes_;
};

// Big-endian value bytes.
std::string Be16(uint16_t v);
std::string Be32(uint32_t v);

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

// Address records and their name text records: each address record holds
// four u32 words, little-endian: number (or a name link), name id, and two
// further name ids. A name id is a position in the name text stream.
class AddressTableWriter {
 public:
  explicit AddressTableWriter(DbWriter& w, const std::string& prefix = "ad");

  StreamBytes& Names() { return names_; }
  // A name and its terminating 0 byte; its name id.
  uint32_t AddName(std::string_view name);
  // The next address record; its record number (1-based).
  uint32_t AddAddress(uint32_t number, uint32_t nameId, uint32_t third = 0, uint32_t fourth = 0);

  // A name id in link form: bit 31, slot in bits 0-22, offset in bits 23-30.
  static uint32_t NameLink(uint32_t nameId);
  // Range words: short form (one word) and long form (two words, as the
  // 8 big-endian bytes of a kind 11 value); difference may be negative.
  static uint32_t ShortRange(uint32_t parity, uint32_t first, int32_t difference);
  static std::string LongRange(uint32_t parity, uint32_t first, int32_t difference);
  // A link to a field sequence of the value stream.
  static uint32_t RangeLink(uint32_t valuePosition) { return NameLink(valuePosition); }

  int AddressFile() const { return addressFile_; }
  int NameFile() const { return nameFile_; }
  int AddressType() const { return 10000 + addressRecord_; }
  int NameType() const { return 10000 + nameRecord_; }

  void Finish();
  // JSON: the record types and files, each address record's words and the
  // names with their ids.
  std::string Description() const;

 private:
  struct Name {
    uint32_t id;
    std::string text;
  };
  DbWriter& w_;
  StreamBytes names_;
  std::vector<std::vector<uint32_t>> addresses_;
  std::vector<Name> nameList_;
  int addressFile_, nameFile_;
  int16_t addressRecord_, nameRecord_;
};

}  // namespace ostrel::testing
