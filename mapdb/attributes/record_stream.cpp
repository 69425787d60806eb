/*
 * Finds typed records by file and slot and joins their bytes into streams. Bind or BindCounted has
 * to come first, since a stream whose last slot is 0 refuses each read. Read, ReadText and
 * ReadByte all go through ReadBytes, which asks LoadRecord for the record of each byte; LoadRecord
 * fetches it with ReadRecordAtSlot unless it is already in the buffer. The record lookups set the
 * database's current record and then use it, so nothing else may move it between their steps.
 */
#include "mapdb/attributes/record_stream.h"

#include <algorithm>

#include "mapdb/db/db_engine.h"

namespace ostrel {
namespace {

constexpr uint32_t kMaxFileNumber = 255;
constexpr uint32_t kMaxSlot = 0xFFFFFF;

}  // namespace

bool CountRecordsOfType(int database, int recordType, uint32_t& count) {
  count = 0;
  if (database < 0 || recordType < kDbRecordTypeBase) return false;
  int16_t status = DbLastRecordOfType(recordType, database);
  // A type without records is a good answer, not a failure: true with a count of 0.
  if (status == kDbNotFound) return true;
  if (status != kDbOk) return false;
  uint32_t address = 0;
  if (DbGetCurrentRecord(address, database) != kDbOk) return false;
  uint16_t file = 0;
  DbDecodeAddress(address, file, count);
  return true;
}

bool ReadRecordAtSlot(int database, int file, int recordType, uint32_t slot, std::span<uint8_t> buffer) {
  std::fill(buffer.begin(), buffer.end(), uint8_t(0));
  if (database < 0 || file < 0 || uint32_t(file) > kMaxFileNumber || slot == 0 || slot > kMaxSlot) return false;
  uint32_t address = 0;
  DbEncodeAddress(uint32_t(file), slot, address);
  if (DbSetCurrentRecord(&address, database) != kDbOk) return false;
  // A slot of the file may hold a record of another type; its data is not ours.
  int16_t type = 0;
  if (DbGetCurrentRecordType(type, database) != kDbOk || type != recordType) return false;
  if (DbSetRecordScan(recordType, database) != kDbOk) return false;
  if (DbReadCurrentRecord(buffer, database) == kDbOk) return true;
  std::fill(buffer.begin(), buffer.end(), uint8_t(0));
  return false;
}

bool TextRecordStream::Bind(int database, int file, int recordType) {
  BindCounted(database, file, recordType, 0);
  // Sets counted_ anew after BindCounted made it true; when counting fails the last slot is 0, so
  // LoadRecord refuses every slot.
  counted_ = CountRecordsOfType(database, recordType, lastSlot_);
  return counted_;
}

void TextRecordStream::BindCounted(int database, int file, int recordType, uint32_t lastSlot) {
  database_ = database;
  file_ = file;
  recordType_ = recordType;
  lastSlot_ = lastSlot;
  counted_ = true;
  loadedSlot_ = -1;
}

bool TextRecordStream::LoadRecord(uint32_t slot) {
  if (slot == 0 || slot > lastSlot_) return false;
  if (int64_t(slot) == loadedSlot_) return true;
  // ReadRecordAtSlot clears the buffer first, so the old slot number must be dropped, or a failed
  // read would leave zeros passing for that record.
  loadedSlot_ = -1;
  if (!ReadRecordAtSlot(database_, file_, recordType_, slot, buffer_)) return false;
  loadedSlot_ = slot;
  return true;
}

bool TextRecordStream::ReadBytes(StreamPosition& position, uint8_t* out, size_t max, uint8_t terminator,
                                 bool stopAtMax) {
  uint32_t slot = position.Slot();
  uint32_t offset = position.Offset();
  if (offset >= kStreamRecordBytes) return false;
  bool terminated = terminator != kNoTerminator;
  // An unterminated text is given up one record's length beyond the maximum.
  size_t limit = terminated && !stopAtMax ? max + kStreamRecordBytes : max;
  size_t count = 0;
  while (true) {
    // The next record is loaded only when a byte of it is wanted, so the
    // last byte of the stream can be read.
    if (!LoadRecord(slot)) return false;
    uint8_t byte = buffer_[offset];
    ++count;
    // Bytes past max are still counted and compared with the terminator, but not stored.
    if (count <= max) out[count - 1] = byte;
    if (++offset == kStreamRecordBytes) {
      offset = 0;
      ++slot;
    }
    if (terminated && byte == terminator) break;
    if (count >= limit) {
      // With max 10, a text without its terminator fails after 10 + 248 = 258 bytes.
      if (terminated && !stopAtMax) return false;
      break;
    }
  }
  // Two bytes read from slot 3, offset 247 leave the position at slot 4, offset 1.
  position = StreamPosition::At(slot, offset);
  return true;
}

bool TextRecordStream::Read(StreamPosition& position, std::span<uint8_t> out, uint8_t terminator) {
  return ReadBytes(position, out.data(), out.size(), terminator, false);
}

bool TextRecordStream::ReadText(StreamPosition& position, char* out, size_t max) {
  auto* bytes = reinterpret_cast<uint8_t*>(out);
  std::fill(bytes, bytes + max + 1, uint8_t(0));
  // A text of exactly max characters leaves its 0 byte unread, and the position then stands on
  // that byte.
  if (ReadBytes(position, bytes, max, 0, true)) return true;
  out[0] = 0;
  return false;
}

bool RecordTypePair::Set(int db, int file1, int type1, int file2, int type2, uint16_t extended) {
  *this = RecordTypePair{db, file1, type1, file2, type2, 0, 0, extended};
  return IsValid() && CountRecords();
}

bool RecordTypePair::IsValid() const {
  return database >= 0 && firstFile >= 0 && secondFile >= 0 && firstType >= kDbRecordTypeBase &&
         secondType >= kDbRecordTypeBase;
}

bool RecordTypePair::CountRecords() {
  // Both types are counted before the results are joined, so the second count is refreshed even
  // when the first fails.
  bool first = CountRecordsOfType(database, firstType, firstCount);
  bool second = CountRecordsOfType(database, secondType, secondCount);
  return first && second;
}

}  // namespace ostrel
