/*
 * Loads the whole MEMORY.DAT for each call, finds a block through the header's directory and works
 * at block offset + record start + field offset. Patching also recomputes the record's check word
 * and writes the whole file back, while reading copies the bytes without consulting the check
 * word. The settings functions are the record functions applied to kSettingsRecord. No state is
 * kept between calls, so each one sees the file as it is on disk.
 */
#include "tests/support/memory_dat_settings.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/memory_dat_layout.h"

namespace ostrel::testing {
namespace {

constexpr size_t kDirectoryStart = 12;
constexpr size_t kEntryBytes = 12;

// The casts to uint8_t keep a char of 0x80 or more from sign-extending into the higher bytes. The
// caller makes sure that four bytes exist at `at`.
uint32_t U32(const std::string& bytes, size_t at) {
  return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 | uint32_t(uint8_t(bytes[at + 2])) << 16 |
         uint32_t(uint8_t(bytes[at + 3])) << 24;
}

bool Load(const std::filesystem::path& file, std::string& bytes) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// A block's offset in the file, 0 when there is none.
size_t FindBlock(const std::string& bytes, uint32_t id, uint32_t size) {
  if (bytes.size() < kDirectoryStart) return 0;
  // Bounds the walk: with a header of 228 bytes the last entry starts at byte 216 and ends exactly
  // at 228.
  const size_t headerSize = U32(bytes, 8);
  for (size_t at = kDirectoryStart; at + kEntryBytes <= headerSize && at + kEntryBytes <= bytes.size(); at += kEntryBytes) {
    // Id and size must both match, so a block stored with another size counts as missing.
    if ((U32(bytes, at) & 0xFF) == id && U32(bytes, at + 8) == size) {
      const size_t block = U32(bytes, at + 4);
      // Offset 0 can stand for "none" because the header lies there.
      return block + size <= bytes.size() ? block : 0;
    }
  }
  return 0;
}


}  // namespace

bool PatchMemoryDatRecord(const std::filesystem::path& file, const CheckedRecord& record, uint32_t offset,
                          const void* value, size_t n) {
  std::string bytes;
  // Keeps the patch off the check word, and the check word inside the block: route 19 ends at 9348
  // + 490 + 2 = 9840, the block's size.
  if (!Load(file, bytes) || offset + n > record.checkedBytes || record.start + record.checkedBytes + 2 > record.blockSize)
    return false;
  const size_t block = FindBlock(bytes, record.blockId, record.blockSize);
  if (block == 0) return false;
  const size_t start = block + record.start;
  std::memcpy(&bytes[start + offset], value, n);
  uint8_t x[2] = {0, 0};
  // Even bytes gather in x[0] and odd ones in x[1], counted from the record's start, which equals
  // XORing little-endian halfwords. Bytes 01 02 03 04 give 02 and 06, so the check word is 0x0602
  // + 1 = 0x0603, stored as 03 06.
  for (uint32_t i = 0; i < record.checkedBytes; ++i) x[i & 1] ^= uint8_t(bytes[start + i]);
  const uint16_t check = uint16_t(((x[1] << 8) | x[0]) + 1);
  bytes[start + record.checkedBytes] = char(check & 0xFF);
  bytes[start + record.checkedBytes + 1] = char(check >> 8);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  return bool(out);
}

bool PatchMemoryDatSettings(const std::filesystem::path& file, uint32_t offset, const void* value, size_t n) {
  return PatchMemoryDatRecord(file, kSettingsRecord, offset, value, n);
}

bool ReadMemoryDatSettings(const std::filesystem::path& file, uint32_t offset, void* out, size_t n) {
  return ReadMemoryDatRecord(file, kSettingsRecord, offset, out, n);
}

bool ReadMemoryDatRecord(const std::filesystem::path& file, const CheckedRecord& record, uint32_t offset, void* out,
                         size_t n) {
  std::string bytes;
  if (!Load(file, bytes) || offset + n > record.checkedBytes) return false;
  const size_t block = FindBlock(bytes, record.blockId, record.blockSize);
  if (block == 0) return false;
  std::memcpy(out, &bytes[block + record.start + offset], n);
  return true;
}

std::vector<std::string> UnwrittenWaypointBytes(const std::filesystem::path& file) {
  constexpr size_t kNameSize = 8, kStatus = 40;
  std::vector<uint8_t> store(kWaypointStore.checkedBytes);
  if (!ReadMemoryDatRecord(file, kWaypointStore, 0, store.data(), store.size())) return {"no waypoint store"};
  std::vector<std::string> found;
  for (size_t slot = 0; slot < store.size() / kWaypointRecordSize; ++slot) {
    const uint8_t* record = &store[slot * kWaypointRecordSize];
    // A zero status byte marks a free slot, whose remaining bytes are not examined.
    if (record[kStatus] == 0) continue;
    std::string line;
    auto mustBeZero = [&](size_t from, size_t to) {
      for (size_t at = from; at < to; ++at) {
        if (record[at] == 0) continue;
        char text[24];
        std::snprintf(text, sizeof text, " %zu:0x%02X", at, record[at]);
        line += text;
      }
    };
    // A name filling all 8 bytes has no NUL; nameEnd is then 8 and the first range is empty.
    const size_t nameEnd = strnlen(reinterpret_cast<const char*>(record), kNameSize);
    mustBeZero(nameEnd, kNameSize);
    mustBeZero(9, 16);
    mustBeZero(41, 48);
    if (!line.empty()) found.push_back("slot " + std::to_string(slot) + line);
  }
  return found;
}

}  // namespace ostrel::testing
