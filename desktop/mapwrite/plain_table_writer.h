// Writes a plain attribute table into a DbWriter: three record types in
// files of their own, in this order: main records, link records, text
// records. Numbers little-endian.
//
// A main record's fields (dictionary field entries, in slot order with no
// padding): name id ('l', 4), object reference ('l', 4: an object id, or
// bit 31 and the first of its link records), sub-id ('l', 4: the object's,
// or how many link records), category code ('s', 2), then the attribute
// fields as given. A link record: object id ('l', 4) and sub-id ('s', 2).
// Text record 1 holds the 39 letter-index starts (u32 each); names follow
// from record 2 on, each ended by a 0 byte and running on into the next
// record. Main records are sorted by the upper-case key of their names
// (at most 41 characters, a hidden tail included).
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/mapwrite/db_writer.h"
#include "desktop/mapwrite/map_limits.h"
#include "desktop/mapwrite/record_stream_writer.h"

namespace ostrel::mapwrite {

struct PlainField {
  char type;  // 'c', 's', 'i', 'l', 'f', 'F' (or anything, for damage)
  int16_t size;
  int16_t flags = 0;  // 4: unsigned
};

class PlainTableWriter {
 public:
  static constexpr int16_t kUnsigned = 4;

  // A main record where Finish placed it.
  struct Placed {
    uint32_t record;
    uint32_t nameId;  // 0: no name
    int32_t reference;
    uint32_t sub;
    uint16_t category;
  };

  // Refuses a main record whose slot would not fit a page.
  PlainTableWriter(DbWriter& w, std::vector<PlainField> fields, const std::string& prefix = "pt");

  // A record: its stored name (empty: no name), object reference and
  // sub-id, category code and one value per attribute field (the field's
  // bytes, little-endian; shorter values are padded with zeros). Returns
  // the order in which it was added. Refuses (throws
  // mapwrite::WriteRefusal) more values than fields and a value longer
  // than its field (never cut to fit). The name may be any bytes (the
  // readers' tests store names longer than they read).
  int AddRecord(const std::string& stored, int32_t reference, uint32_t sub, uint16_t category,
                std::vector<std::string> values = {});
  // AddRecord() when the name also keeps the limits: at most the 41
  // characters a name is read and searched as (a hidden tail included), no
  // NUL within it, and a start within the name id's 24-bit text record
  // number; a reference to link records one AddLinks gave, with their
  // count as the sub-id; else why not.
  mapwrite::Checked<int> AddCheckedRecord(const std::string& stored, int32_t reference, uint32_t sub, uint16_t category,
                                          std::vector<std::string> values = {});
  // Link records for a record of several objects: the reference to give it
  // (bit 31 and the first link record); refuses links past a file's 24-bit
  // slot numbers.
  int32_t AddLinks(const std::vector<std::pair<uint32_t, uint16_t>>& objects);
  // The object reference and sub-id of a record added before (its order),
  // for a record added before its object's place was known.
  void SetReference(int record, int32_t reference, uint32_t sub);
  // The stored name of a record added (its order).
  std::string_view StoredName(int record) const;
  void StartNextNameAt(uint32_t offset) { texts_.PadToOffset(offset); }
  void OverrideStarts(const std::array<uint32_t, 39>& starts) { starts_ = starts; }

  void Finish();

  const std::vector<Placed>& Records() const { return placed_; }
  uint32_t RecordOf(const std::string& stored) const;

  int MainType() const { return 10000 + records_[0]; }
  int LinkType() const { return 10000 + records_[1]; }
  int TextType() const { return 10000 + records_[2]; }
  int File(int k) const { return files_[k]; }

  static std::string U16(uint16_t v) { return {char(v & 0xFF), char(v >> 8)}; }
  static std::string U32(uint32_t v) { return Le32(v); }
  static std::string F32(float v);
  static std::string F64(double v);

 private:
  // A record as added: its name and values stand in names_ and values_
  // (one string each for all records, not one a record: a large map's
  // table holds millions).
  struct Added {
    uint32_t nameId;
    int32_t reference;
    uint32_t sub;
    uint16_t category;
    uint32_t nameSize;
    uint64_t nameOffset;
  };

  DbWriter& w_;
  std::vector<PlainField> fields_;
  size_t valueBytes_ = 0;  // the attribute fields' bytes a record
  StreamBytes texts_;
  std::vector<Added> added_;
  std::string names_, values_;
  std::vector<Placed> placed_;
  std::vector<uint32_t> order_;  // the records added, in the order Finish placed them
  std::vector<std::pair<uint32_t, uint16_t>> links_;
  std::map<uint32_t, uint32_t> linkGroups_;  // first link record -> its count
  std::optional<std::array<uint32_t, 39>> starts_;
  int16_t mainSlot_;
  int files_[3];
  int records_[3];
};

}  // namespace ostrel::mapwrite
