// Writes address tables into a DbWriter database for tests: address records
// and the 248-byte name text records they refer to, each a record type in a
// file of its own, and the house-number range words of street segments.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/mapwrite/db_writer.h"
#include "desktop/mapwrite/map_limits.h"
#include "desktop/mapwrite/record_stream_writer.h"

namespace ostrel::mapwrite {

// Address records and their name text records: each address record holds
// four u32 words, little-endian: number (or a name link), name id, and two
// further name ids. A name id is a position in the name text stream.
class AddressTableWriter {
 public:
  // extended: the records carry all four words (16 data bytes); without,
  // only the number and the name id (8 data bytes).
  explicit AddressTableWriter(DbWriter& w, const std::string& prefix = "ad", bool extended = true);

  StreamBytes& Names() { return names_; }
  // A name and its terminating 0 byte; its name id. Any bytes (the
  // readers' tests store names longer than they read).
  uint32_t AddName(std::string_view name);
  // AddName() when the name keeps the limits: at most the 42 characters an
  // address's names are read as, no NUL within it, and a start within the
  // name id's 24-bit text record number; else why not.
  mapwrite::Checked<uint32_t> AddCheckedName(std::string_view name);
  // The next address record; its record number (1-based). Refuses records
  // past a file's 24-bit slot numbers.
  uint32_t AddAddress(uint32_t number, uint32_t nameId, uint32_t third = 0, uint32_t fourth = 0);

  // A name id in link form: bit 31, slot in bits 0-22, offset in bits 23-30;
  // refuses a slot past 23 bits.
  static uint32_t NameLink(uint32_t nameId);
  // Range words: short form (one word) and long form (two words, as the
  // 8 big-endian bytes of a kind 11 value); difference may be negative.
  // Each refuses a value past its field: a parity above 3, a short range's
  // first number past 16 bits or difference past 12 bits (its sign
  // apart), a long range's difference past 29 bits. (A short range whose
  // last number wraps past 65535 keeps its fields and is written.)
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
  int16_t addressSlot_;
  int16_t addressRecord_, nameRecord_;
};

}  // namespace ostrel::mapwrite
