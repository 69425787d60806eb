// Writes configuration files in their scrambled binary form for tests, from
// the IniWriter model: a big-endian header {section count, key count,
// checksum}, 32-byte section entries {name[24], key count, first key},
// 28-byte key entries {name[24], pool offset}, then the values, each ended
// by NUL. Raw lines of the model are left out. Names longer than 23 bytes
// are cut. Plain() gives the image before scrambling, for tests that damage
// it and Seal() it again.
#pragma once
#include <cstdint>
#include <string>

#include "desktop/mapwrite/ini_writer.h"

namespace ostrel::testing {

class DatConfigWriter {
 public:
  explicit DatConfigWriter(const IniWriter& model) : model_(model) {}

  std::string Plain() const;  // with its checksum
  std::string Bytes() const { return Scramble(Plain()); }

  // Recomputes the checksum word of a plain image.
  static void Seal(std::string& plain);
  static uint32_t Checksum(const std::string& bytes);
  static std::string Scramble(std::string bytes);
  static void PokeU32Be(std::string& bytes, size_t offset, uint32_t value);

 private:
  const IniWriter& model_;
};

}  // namespace ostrel::testing
