// The checked records inside a MEMORY.DAT file, for end-to-end tests that
// change a setting or a store between two runs of the program or read what
// a run stored: the header's block directory (12-byte entries from byte 12:
// id in the low byte of the first word, offset, size) leads to the block;
// the record's bytes are followed by their check word (XOR of their
// halfwords, plus 1). Little-endian, as the file stores it. The blocks and
// records themselves are in memory_dat_layout.h. Written from the file's
// description, sharing no code with the program.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ostrel::testing {

// A checksummed record inside a block: `checkedBytes` bytes from `start`,
// followed by their check word (the same XOR of halfwords, plus 1): the
// settings, the waypoint store, a route, the current fix
// (memory_dat_layout.h names them).
struct CheckedRecord {
  uint32_t blockId;
  uint32_t blockSize;
  uint32_t start;
  uint32_t checkedBytes;
};
// Copies n bytes over the record at offset and makes its check word match;
// false when the file or the block cannot be found.
bool PatchMemoryDatRecord(const std::filesystem::path& file, const CheckedRecord& record, uint32_t offset,
                          const void* bytes, size_t n);

// Copies n bytes over the field at offset and makes the check word match;
// false when the file or its settings block cannot be found.
bool PatchMemoryDatSettings(const std::filesystem::path& file, uint32_t offset, const void* bytes, size_t n);
// Reads n bytes of the field at offset; false when the block is missing.
bool ReadMemoryDatSettings(const std::filesystem::path& file, uint32_t offset, void* out, size_t n);
// Reads n bytes at offset of the record; false when the block is missing.
bool ReadMemoryDatRecord(const std::filesystem::path& file, const CheckedRecord& record, uint32_t offset, void* out,
                         size_t n);

// The bytes of the waypoint slots in use that no writer can have meant: a
// name's bytes after its first NUL (the name is NUL-padded) and the two
// unused runs of the 48-byte record (bytes 9-15 and 41-47) must be zero. One
// line per slot that holds any, naming the slot and its bytes; a line
// "no waypoint store" when the file has none.
std::vector<std::string> UnwrittenWaypointBytes(const std::filesystem::path& file);

template <typename T>
bool PatchMemoryDatSetting(const std::filesystem::path& file, uint32_t offset, const T& value) {
  return PatchMemoryDatSettings(file, offset, &value, sizeof value);
}

}  // namespace ostrel::testing
