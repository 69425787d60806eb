/*
 * Turns an address record into display texts. ReadAddressEntry loads the four words, then fetches
 * each name through ReadNameText, and a plain number is written in decimal instead. Name reads go
 * through one static stream that is bound again to the caller's pair before each use, so its
 * buffer belongs to the last reader.
 */
#include "mapdb/attributes/address_records.h"

#include <cstdio>

#include "frame/base/byte_order.h"

namespace ostrel {
namespace {

// The name text records of whichever address table reads last; rebound on
// every use, so a reopened database never sees another's record.
TextRecordStream& SharedNameRecords(const RecordTypePair& pair) {
  static TextRecordStream stream;
  stream.BindCounted(pair.database, pair.secondFile, pair.secondType, pair.secondCount);
  return stream;
}

void WriteDecimal(char (&out)[kAddressTextChars + 1], uint32_t number) {
  std::snprintf(out, sizeof out, "%u", number);
}

}  // namespace

StreamPosition ResolveNameLink(uint32_t word) {
  // The mask drops the link bit: 0x81800005 gives slot 5 and offset 3.
  return StreamPosition::At(word & 0x7FFFFF, word >> 23 & 0xFF);
}

bool LoadAddressRecord(const RecordTypePair& pair, uint32_t n, uint32_t (&words)[kAddressRecordWords]) {
  // Zeroed before the checks, so a bad record number leaves no stale words.
  for (uint32_t& w : words) w = 0;
  if (n == 0 || n > pair.firstCount) return false;
  uint8_t record[kStreamRecordBytes];
  if (!ReadRecordAtSlot(pair.database, pair.firstFile, pair.firstType, n, record)) return false;
  for (size_t i = 0; i < kAddressRecordWords; ++i) words[i] = LoadU32Le(record + 4 * i);
  return true;
}

bool LoadNameRecord(const RecordTypePair& pair, uint32_t n) { return SharedNameRecords(pair).LoadRecord(n); }

bool ReadNameText(const RecordTypePair& pair, StreamPosition id, char* out, size_t max) {
  // Terminated first, so a rejected offset still leaves an empty text.
  out[0] = 0;
  if (id.Slot() == 0) return true;
  if (id.Offset() >= kStreamRecordBytes) return false;
  return SharedNameRecords(pair).ReadText(id, out, max);
}

bool ReadAddressEntry(const RecordTypePair& pair, uint32_t n, AddressEntry& entry) {
  entry.Clear();
  uint32_t words[kAddressRecordWords];
  if (!LoadAddressRecord(pair, n, words)) return false;
  entry.flag = pair.flag;
  if (!ReadNameText(pair, StreamPosition{words[1]}, entry.name, kAddressTextChars)) return false;
  // Without extended fields the first word is a number even if bit 31 is set, and the last two
  // words are ignored.
  if (pair.flag == 0) {
    entry.number = words[0];
    WriteDecimal(entry.second, entry.number);
    return true;
  }
  if (IsNameLink(words[0])) {
    if (!ReadNameText(pair, ResolveNameLink(words[0]), entry.second, kAddressTextChars)) return false;
    entry.secondIsName = 1;
  } else {
    entry.number = words[0];
    WriteDecimal(entry.second, entry.number);
  }
  return ReadNameText(pair, StreamPosition{words[2]}, entry.third, kAddressTextChars) &&
         ReadNameText(pair, StreamPosition{words[3]}, entry.fourth, kAddressTextChars);
}

}  // namespace ostrel
