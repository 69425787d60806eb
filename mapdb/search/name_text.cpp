/*
 * Brings names, records and plain text into buffers of limited size; a name is read byte by byte,
 * and position moves on past its end byte so that a caller can read the next part.
 */
#include "mapdb/search/name_text.h"

#include <algorithm>
#include <cstring>

#include "mapdb/db/db_types.h"

namespace ostrel {

bool ReadNameBytes(TextRecordStream& texts, StreamPosition& position, char* out, size_t size, std::string_view ends,
                   uint8_t& end) {
  if (size == 0) return false;
  out[0] = 0;
  const size_t keep = size - 1;
  // With size 42 the name keeps 41 bytes, and the loop gives up after 290 bytes without an end
  // byte.
  const size_t limit = keep + kStreamRecordBytes;
  size_t kept = 0;
  for (size_t count = 0; count <= limit; ++count) {
    uint8_t byte = 0;
    if (!texts.ReadByte(position, byte)) {
      out[kept] = 0;
      return false;
    }
    if (ends.find(char(byte)) != std::string_view::npos) {
      end = byte;
      out[kept] = 0;
      return true;
    }
    // Bytes beyond the room are dropped but still read, so position ends up behind the whole name.
    if (kept < keep) out[kept++] = char(byte);
  }
  out[kept] = 0;
  return false;
}

bool ReadRecordAt(int database, uint32_t address, int recordType, RecordData& data) {
  return ReadRecordAtSlot(database, int(DbAddressFile(address)), recordType, DbAddressSlot(address), data);
}

void CopyText(char* out, size_t size, std::string_view text) {
  if (size == 0) return;
  size_t n = std::min(text.size(), size - 1);
  // An empty view may carry no data at all.
  if (n > 0) std::memcpy(out, text.data(), n);
  out[n] = 0;
}

}  // namespace ostrel
