// Writes the categorised (point-of-interest) table of an attribute database
// into a DbWriter: five record types in files of their own, in this order:
// ranges, categories, main records, text records, part descriptors, and the
// three sets range -> categories, range -> common parts, category -> own
// parts. Numbers little-endian.
//
// Slots: a range holds the category set's and the common-part set's
// pointers, then 198 data bytes (count, first, last, 39 letter-index
// starts, a kept word and 25 kept bytes, the kind); a category its member
// pointer and the own-part set's pointer, then 192 data bytes (two words,
// 156 bytes, the name at 164, the kind at 189); a part two member
// pointers, then 26 bytes (byte 25: stored in the name); a main record 12
// bytes (name id, object id, sub-id, range and category numbers); a text
// record 248 bytes of names, each ended by a 0 byte and running on into the
// next record. A name id is the start byte << 24 | (text record - 1).
//
// Ranges and categories are written in the order added (the kind order the
// format asks for); the main records of each range follow the ones of the
// range before, sorted by the upper-case key of their first part, names
// that sort alike by category.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "desktop/mapwrite/db_writer.h"
#include "desktop/mapwrite/record_stream_writer.h"

namespace ostrel::mapwrite {

class NameIndexWriter {
 public:
  struct Placed {
    uint32_t record;  // main record number
    uint32_t nameId;
    int range, category;  // indexes as added
    std::string stored;
    uint32_t objectId;
    uint16_t subId;
  };

  // Adds the five record types, their files and sets to w.
  explicit NameIndexWriter(DbWriter& w, const std::string& prefix = "ni");

  // A range of a kind with its common parts (one presence flag each) and
  // the name kept with it (at most 24 characters; the search screens list
  // it as a category); its index.
  int AddRange(uint8_t kind, std::vector<uint8_t> commonParts = {}, const std::string& name = "");
  // A category of a range with its name, own parts and second word (the
  // object count the search screens read); its index within the range.
  int AddCategory(int range, uint8_t kind, const std::string& name, std::vector<uint8_t> ownParts = {},
                  uint32_t objects = 0);
  // A name of a category: its stored bytes (parts separated by byte 9; a
  // terminating 0 is added) and its map object. The text goes into the
  // text records at once.
  void AddName(int range, int category, const std::string& stored, uint32_t objectId, uint16_t subId);
  // The next name starts at this byte of a text record (the one it would
  // start in, or the next when that byte is passed).
  void StartNextNameAt(uint32_t offset) { texts_.PadToOffset(offset); }

  // Damage and edge cases: what a range record stores instead of what the
  // writer computes.
  void OverrideStarts(int range, const std::array<uint32_t, 39>& starts) { ranges_.at(size_t(range)).starts = starts; }
  void OverrideSpan(int range, uint32_t count, uint32_t first, uint32_t last) {
    ranges_.at(size_t(range)).span = {count, first, last};
  }
  // A main record with a raw name id and object, after the sorted ones.
  void AddRawMain(uint32_t nameId, uint32_t objectId, uint16_t subId, uint8_t range, uint8_t category);

  // Puts every record into the DbWriter; call once.
  void Finish();

  // After Finish: the main records in record order.
  const std::vector<Placed>& Records() const { return placed_; }
  // The record of a stored name (0 when none).
  uint32_t RecordOf(const std::string& stored) const;
  uint32_t FirstOf(int range) const { return ranges_.at(size_t(range)).first; }
  uint32_t LastOf(int range) const { return ranges_.at(size_t(range)).last; }

  int RangeType() const { return 10000 + records_[0]; }
  int CategoryType() const { return 10000 + records_[1]; }
  int MainType() const { return 10000 + records_[2]; }
  int TextType() const { return 10000 + records_[3]; }
  int PartType() const { return 10000 + records_[4]; }
  int File(int k) const { return files_[k]; }
  // Set ids (20000 + the set's index in this database).
  int CategorySet() const { return 20000 + sets_[0]; }
  int CommonPartSet() const { return 20000 + sets_[1]; }
  int OwnPartSet() const { return 20000 + sets_[2]; }

 private:
  struct Name {
    int category;
    std::string stored;
    uint32_t nameId;
    uint32_t objectId;
    uint16_t subId;
  };
  struct Category {
    uint8_t kind;
    std::string name;
    std::vector<uint8_t> parts;
    uint32_t objects;
  };
  struct Range {
    uint8_t kind;
    std::vector<uint8_t> parts;
    std::string name;
    std::vector<Category> categories;
    std::vector<Name> names;
    std::optional<std::array<uint32_t, 39>> starts;
    std::optional<std::array<uint32_t, 3>> span;
    uint32_t first = 0, last = 0;
  };
  struct RawMain {
    uint32_t nameId, objectId;
    uint16_t subId;
    uint8_t range, category;
  };
  // The next main record and category and part slots while Finish writes.
  struct FinishCursor {
    uint32_t record = 1, categorySlot = 1, partSlot = 1;
  };
  void WriteParts(FinishCursor& at, const std::vector<uint8_t>& flags, uint32_t owner, size_t memberOffset,
                  std::string& ownerSlot, size_t setOffset);
  void WriteCategories(FinishCursor& at, const Range& range, uint32_t rangeAddress, std::string& rangeSlot);
  void PlaceNames(FinishCursor& at, Range& range, int r, std::string& rangeSlot);
  void PutMain(uint32_t n, uint32_t nameId, uint32_t objectId, uint16_t subId, uint8_t rangeNumber,
               uint8_t categoryNumber);

  DbWriter& w_;
  StreamBytes texts_;
  std::vector<Range> ranges_;
  std::vector<RawMain> raw_;
  std::vector<Placed> placed_;
  int files_[5];
  int records_[5];
  int sets_[3];
};

}  // namespace ostrel::mapwrite
