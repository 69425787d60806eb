// The scrambled binary form of a configuration file (".dat"): after
// unscrambling, a big-endian header {section count, key count, checksum},
// 32-byte section entries {name[24], key count, first key}, 28-byte key
// entries {name[24], value offset} and a pool of NUL-terminated values.
// Every count, index, offset and name is checked before use.
#pragma once
#include <cstdint>
#include <vector>

#include "mapdb/config/reader/config_source.h"

namespace ostrel {

inline constexpr size_t kConfigHeaderSize = 12;
inline constexpr size_t kConfigSectionEntrySize = 32;
inline constexpr size_t kConfigKeyEntrySize = 28;
inline constexpr size_t kConfigNameField = 24;

// h = h * 3 + byte over every byte, unsigned 32-bit.
uint32_t ConfigChecksum(const uint8_t* data, size_t size);
// XORs the bytes with the key stream (the same call scrambles and unscrambles).
void UnscrambleConfigData(uint8_t* data, size_t size);

class BinaryIniReader : public ConfigSource {
 public:
  BinaryIniReader() = default;
  ~BinaryIniReader() override;
  BinaryIniReader(const BinaryIniReader&) = delete;
  BinaryIniReader& operator=(const BinaryIniReader&) = delete;

  bool Open(std::string_view name) override;
  int32_t GetInt(std::string_view section, std::string_view key, int32_t fallback) override;
  size_t GetString(std::string_view section, std::string_view key, std::string_view fallback, char* buffer,
                   size_t size) override;
  size_t GetStringNext(std::string_view section, std::string_view key, std::string_view fallback,
                       char* buffer, size_t size) override;

  // Checks and indexes an unscrambled image (also used by Open).
  bool Parse(uint8_t* data, size_t size);

 private:
  struct Section {
    const char* name;
    uint32_t keyCount;
    uint32_t firstKey;
  };
  struct Key {
    const char* name;
    const char* value;
  };

  void Reset();
  bool FindSection(std::string_view name);
  const char* FindKey(std::string_view key, bool next);
  const char* Lookup(std::string_view section, std::string_view key, bool next);

  uint8_t* data_ = nullptr;
  bool open_ = false;
  std::vector<Section> sections_;
  std::vector<Key> keys_;
  int32_t lastSection_ = -1;
  int32_t lastKey_ = -1;  // position within the section
};

}  // namespace ostrel
