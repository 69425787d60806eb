// Writes configuration files in their scrambled binary form for tests, from
// the IniWriter model: a big-endian header {section count, key count,
// checksum}, 32-byte section entries {name[24], key count, first key},
// 28-byte key entries {name[24], pool offset}, then the values, each ended
// by NUL. Raw lines of the model are left out. A name longer than the 23
// bytes its field holds, or a name or value with a NUL in it, is refused
// (mapwrite::WriteRefusal), never cut. Plain() gives the image before
// scrambling, for tests that damage it and Seal() it again.
#pragma once
#include <cstdint>
#include <string>

#include "desktop/mapwrite/ini_writer.h"
#include "desktop/mapwrite/map_limits.h"

namespace ostrel::mapwrite {

class DatConfigWriter {
 public:
  explicit DatConfigWriter(const IniWriter& model) : model_(model) {}

  std::string Plain() const;  // with its checksum
  std::string Bytes() const { return Scramble(Plain()); }
  // Bytes() when the model also keeps the limits the readers set: values
  // of at most 2000 characters, a file of at most 1 MiB; else why not.
  mapwrite::Checked<std::string> Write() const;

  // Recomputes the checksum word of a plain image.
  static void Seal(std::string& plain);
  static uint32_t Checksum(const std::string& bytes);
  static std::string Scramble(std::string bytes);
  static void PokeU32Be(std::string& bytes, size_t offset, uint32_t value);

 private:
  const IniWriter& model_;
};

}  // namespace ostrel::mapwrite
