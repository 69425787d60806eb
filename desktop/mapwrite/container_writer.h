// Writes map container files for tests: the directory counts, the 24-byte
// directory entries and the subfile data behind them, little-endian.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "desktop/mapwrite/map_limits.h"

namespace ostrel::mapwrite {

class ContainerWriter {
 public:
  // "lay_info.ini": the part before the first '.' goes to the name field,
  // the rest to the extension field (both written as given, cut to 9 and 4
  // bytes without adding a terminator when they fill the field).
  ContainerWriter& Add(const std::string& fileName, std::string data);
  // Overrides of the stored counts (defaults: both the number of entries).
  ContainerWriter& SetUsed(int32_t used);
  ContainerWriter& SetCapacity(int32_t capacity);

  std::string Bytes() const;
  // Bytes() when the container keeps the format's limits: 1 to 299
  // subfiles of distinct 8.3 names (case aside), counts the directory
  // allows, offsets and sizes in 32 bits; else why not.
  mapwrite::Checked<std::string> Write() const;
  // The same, letting each subfile's bytes go as they are copied in: a
  // large container is held about once, not twice.
  mapwrite::Checked<std::string> WriteReleasing();
  // Offset of entry index's 24 bytes within Bytes().
  static size_t EntryOffset(int index) { return 8 + 24 * size_t(index); }

 private:
  struct Entry {
    std::string name, extension, data;
    uint64_t size = 0;  // the data's, or the size of data kept elsewhere
  };
  friend mapwrite::Checked<std::string> MapContainerDirectory(
      const std::vector<std::pair<std::string, uint64_t>>& files);
  std::string Directory() const;  // the counts and the entries
  std::string Refusal() const;    // why the format cannot hold it, or empty
  std::vector<Entry> entries_;
  std::optional<int32_t> used_, capacity_;
};

// A map container of the subfiles (name, bytes) in their order, with room
// in its directory for every subfile to be open at once (layer files,
// database files and elevation tiles stay open while a map set lives); or
// why the format cannot hold it.
mapwrite::Checked<std::string> WriteMapContainer(const std::vector<std::pair<std::string, std::string>>& files);
// The same from files handed over, whose bytes it lets go as it goes.
mapwrite::Checked<std::string> WriteMapContainer(std::vector<std::pair<std::string, std::string>>&& files);

// The directory alone (counts and entries, as WriteMapContainer writes
// them) of a container whose subfiles, of these names and sizes, follow
// it in their order: for a container written to a file piece by piece.
mapwrite::Checked<std::string> MapContainerDirectory(const std::vector<std::pair<std::string, uint64_t>>& files);

// Little-endian helpers of the fixture writers (inline: the writers put
// millions of small values).
inline void PutU16(std::string& out, uint16_t value) {
  const char bytes[2] = {char(value & 0xFF), char(value >> 8)};
  out.append(bytes, 2);
}
inline void PutU32(std::string& out, uint32_t value) {
  const char bytes[4] = {char(value & 0xFF), char((value >> 8) & 0xFF), char((value >> 16) & 0xFF),
                         char(value >> 24)};
  out.append(bytes, 4);
}
void PutF64(std::string& out, double value);  // the bits of the double
void PokeU32(std::string& bytes, size_t offset, uint32_t value);

}  // namespace ostrel::mapwrite
