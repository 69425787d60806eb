/*
 * Builds a sealed, scrambled configuration image from the model's sections and keys. Plain() fills
 * three buffers in one pass, joins them behind a 12-byte header and has Seal() set the checksum;
 * Bytes() scrambles the result. Write() puts the size limits around the same path and answers with
 * a refusal in place of bytes. The model is held by reference, so it must outlive the writer.
 */
#include "desktop/mapwrite/dat_config_writer.h"

namespace ostrel::mapwrite {
namespace {

constexpr size_t kNameField = 24;

void PutU32Be(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char((value >> shift) & 0xFF));
}

void RefuseDat(const std::string& why) { throw mapwrite::WriteRefusal("DatConfigWriter: " + why); }

void PutName(std::string& out, const std::string& name) {
  static_assert(kNameField == mapwrite::kDatNameMax + 1);
  if (name.size() > mapwrite::kDatNameMax) {
    RefuseDat("name \"" + name + "\" has " + std::to_string(name.size()) + " bytes; a name field holds " +
              std::to_string(mapwrite::kDatNameMax) + " and its NUL");
  }
  // The padding is NUL too, so a NUL inside the name could not be told from the end of the name.
  if (name.find('\0') != std::string::npos) RefuseDat("name \"" + mapwrite::Shown(name) + "\" holds a NUL byte");
  std::string field = name;
  field.resize(kNameField, '\0');
  out += field;
}

// A leading byte 1 marks a raw line; an empty key is not raw and is written like the others.
bool IsRaw(const std::string& key) { return !key.empty() && key[0] == '\x01'; }

}  // namespace

void DatConfigWriter::PokeU32Be(std::string& bytes, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + size_t(i)] = char((value >> (24 - 8 * i)) & 0xFF);
}

// Wraps modulo 2^32 and depends on byte order: {1, 2} gives 1 x 3 + 2 = 5, {2, 1} gives 7.
uint32_t DatConfigWriter::Checksum(const std::string& bytes) {
  uint32_t h = 0;
  for (char c : bytes) h = h * 3 + uint8_t(c);
  return h;
}

// The checksum word counts as zero in its own sum, so sealing twice changes nothing. The image
// must hold at least 12 bytes.
void DatConfigWriter::Seal(std::string& plain) {
  PokeU32Be(plain, 8, 0);
  PokeU32Be(plain, 8, Checksum(plain));
}

// The system's one scrambling key of ten characters and its modulus, written
// here from the format's description and not taken from the reader, so that
// a reader with a wrong key fails the tests that read these files.
constexpr char kScrambleKey[10] = {'O', 's', 't', 'r', 'e', 'l', 'M', 'a', 'p', '7'};
constexpr size_t kScrambleModulus = 5;

// XOR undoes itself, so a second call gives the plain bytes back. Index 17 has k = 7 and adds 7 %
// 5 = 2 to its key character.
std::string DatConfigWriter::Scramble(std::string bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    const size_t k = i % 10;
    bytes[i] = char(uint8_t(bytes[i]) ^ uint8_t(uint8_t(kScrambleKey[k]) + k % kScrambleModulus));
  }
  return bytes;
}

mapwrite::Checked<std::string> DatConfigWriter::Write() const {
  using Result = mapwrite::Checked<std::string>;
  for (const IniSection& section : model_.Sections()) {
    for (const auto& [key, value] : section.keys) {
      if (!IsRaw(key) && value.size() > mapwrite::kConfigValueMax) {
        return Result::Refused("DatConfigWriter: the value of key " + key + " of section [" + section.name + "] has " +
                               std::to_string(value.size()) + " characters; a value has at most " +
                               std::to_string(mapwrite::kConfigValueMax));
      }
    }
  }
  auto bytes = mapwrite::CheckLimits([this] { return Bytes(); });
  if (bytes.Ok() && bytes.Value().size() > mapwrite::kConfigFileMaxBytes) {
    return Result::Refused("DatConfigWriter: the file has " + std::to_string(bytes.Value().size()) +
                           " bytes; a configuration file has at most " + std::to_string(mapwrite::kConfigFileMaxBytes));
  }
  return bytes;
}

std::string DatConfigWriter::Plain() const {
  std::string sections, keys, pool;
  uint32_t keyCount = 0;
  for (const IniSection& section : model_.Sections()) {
    // Raw lines do not advance keyCount, so sections with 2 and 3 written keys get the pairs (2,
    // 0) and (3, 2).
    uint32_t first = keyCount;
    for (const auto& [key, value] : section.keys) {
      if (IsRaw(key)) continue;
      PutName(keys, key);
      // Offsets count from the start of the pool, not of the file: "ab" and then "c" lie at 0 and
      // 3.
      PutU32Be(keys, uint32_t(pool.size()));
      if (value.find('\0') != std::string::npos) RefuseDat("the value of key " + key + " holds a NUL byte");
      pool += value;
      pool.push_back('\0');
      ++keyCount;
    }
    PutName(sections, section.name);
    PutU32Be(sections, keyCount - first);
    PutU32Be(sections, first);
  }
  std::string out;
  PutU32Be(out, uint32_t(model_.Sections().size()));
  PutU32Be(out, keyCount);
  PutU32Be(out, 0);
  out += sections + keys + pool;
  Seal(out);
  return out;
}

}  // namespace ostrel::mapwrite
