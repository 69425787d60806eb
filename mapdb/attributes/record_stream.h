// The map database's attribute data read as byte streams: consecutive
// 248-byte records of one record type form one stream (field values, their
// texts, the names of places), and a byte in it is addressed by a
// StreamPosition. A stream keeps one record in memory; reads that reach the
// end of a record go on in the next one.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace ostrel {

inline constexpr uint32_t kStreamRecordBytes = 248;
inline constexpr uint8_t kNoTerminator = 255;

// A byte of a stream: record slot (1-based) in bits 0-23, byte offset within
// the record in bits 24-31. Offsets 248 to 255 name no byte and are refused.
struct StreamPosition {
  uint32_t value = 0;

  static constexpr StreamPosition At(uint32_t slot, uint32_t offset) {
    return StreamPosition{(slot & 0xFFFFFF) | offset << 24};
  }
  constexpr uint32_t Slot() const { return value & 0xFFFFFF; }
  constexpr uint32_t Offset() const { return value >> 24; }
  bool operator==(const StreamPosition&) const = default;
};

// Counts the records of a type: the slot number of its last record (0 when it
// has none). False when the engine failed otherwise.
bool CountRecordsOfType(int database, int recordType, uint32_t& count);

// Reads the data of the record of a type at a slot of a file into buffer
// (cleared first). False when the slot holds no record of that type or the
// data does not fit.
bool ReadRecordAtSlot(int database, int file, int recordType, uint32_t slot, std::span<uint8_t> buffer);

class TextRecordStream {
 public:
  explicit TextRecordStream(bool valueStream = false) : valueStream_(valueStream) {}

  // Binds the stream to the records of a type and counts them; false when
  // they could not be counted.
  bool Bind(int database, int file, int recordType);
  // Binds to a type whose last slot the caller has counted.
  void BindCounted(int database, int file, int recordType, uint32_t lastSlot);

  // Makes record n (1 .. last slot) the one in memory.
  bool LoadRecord(uint32_t slot);

  // Reads bytes from position on. Without a terminator (kNoTerminator) it
  // reads out.size() bytes; with one it reads through the terminator, storing
  // what fits in out (the terminator too) and giving up 248 bytes beyond
  // out.size(). On success the position moves past the last byte read; on
  // failure it stays. A read always takes at least one byte.
  bool Read(StreamPosition& position, std::span<uint8_t> out, uint8_t terminator);
  // Reads a text up to a 0 byte or max characters, whichever comes first;
  // out (max + 1 bytes) is always terminated.
  bool ReadText(StreamPosition& position, char* out, size_t max);
  // Reads the byte at position and moves past it.
  bool ReadByte(StreamPosition& position, uint8_t& byte) { return ReadBytes(position, &byte, 1, kNoTerminator, true); }

  bool IsCounted() const { return counted_; }
  bool IsValueStream() const { return valueStream_; }
  uint32_t LastSlot() const { return lastSlot_; }
  int Database() const { return database_; }
  int File() const { return file_; }
  int RecordType() const { return recordType_; }

 private:
  bool ReadBytes(StreamPosition& position, uint8_t* out, size_t max, uint8_t terminator, bool stopAtMax);

  uint8_t buffer_[kStreamRecordBytes] = {};
  int64_t loadedSlot_ = -1;
  int database_ = -1;
  int file_ = -1;
  int recordType_ = -1;
  uint32_t lastSlot_ = 0;
  bool counted_ = false;
  bool valueStream_;
};

// Two record types read together, with their record counts: the address
// tables use the address records as the first and their 248-byte name text
// records as the second; the flag says whether the address records carry the
// extended fields.
struct RecordTypePair {
  int database = -1;
  int firstFile = -1;
  int firstType = -1;
  int secondFile = -1;
  int secondType = -1;
  uint32_t firstCount = 0;
  uint32_t secondCount = 0;
  uint16_t flag = 0;

  void Init() { *this = RecordTypePair{}; }
  // Stores the types and, when they are valid, counts both; the result of
  // IsValid and the counting.
  bool Set(int db, int file1, int type1, int file2, int type2, uint16_t extended);
  bool IsValid() const;
  bool CountRecords();
};

}  // namespace ostrel
