// The text form of a configuration file, read whole from a container
// subfile. Lines end with CR (an LF after it is skipped); a last line
// without CR is not seen. Section headers "[NAME]"; keys "KEY=value" or
// "KEY = value" starting in the first column. The first 30 headers are kept
// in a sorted index; later ones are found by scanning.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "mapdb/config/reader/config_source.h"

namespace ostrel {

struct SubfileStream;

inline constexpr size_t kMaxConfigFileSize = 1u << 20;  // larger files are refused
inline constexpr int kMaxIndexedSections = 30;
inline constexpr size_t kMaxSectionNameLength = 19;

class TextIniReader : public ConfigSource {
 public:
  TextIniReader() = default;
  ~TextIniReader() override;
  TextIniReader(const TextIniReader&) = delete;
  TextIniReader& operator=(const TextIniReader&) = delete;

  bool Open(std::string_view name) override;
  int32_t GetInt(std::string_view section, std::string_view key, int32_t fallback) override;
  size_t GetString(std::string_view section, std::string_view key, std::string_view fallback, char* buffer,
                   size_t size) override;
  size_t GetStringNext(std::string_view section, std::string_view key, std::string_view fallback,
                       char* buffer, size_t size) override;

 private:
  struct IndexEntry {
    char name[kMaxSectionNameLength + 1];
    int64_t body;
    bool cut;  // the header's name was longer than the field
  };

  void Reset();
  // The start of the line after the one at offset, or -1 when that line
  // has no CR.
  int64_t NextLine(int64_t offset) const;
  int64_t LineEnd(int64_t offset) const;  // offset of the CR, or -1
  void IndexSections();
  bool FindSection(std::string_view name);
  void EnterSection(std::string_view name, int64_t body);
  // The offset of the value (just after '='), or -1.
  int64_t FindKey(std::string_view key, bool next);
  bool Lookup(std::string_view section, std::string_view key, bool next, std::string_view& value);
  size_t CopyValue(std::string_view section, std::string_view key, std::string_view fallback, char* buffer,
                   size_t size, bool next);

  SubfileStream* stream_ = nullptr;
  char* text_ = nullptr;
  int64_t size_ = 0;
  bool failed_ = true;
  std::array<IndexEntry, kMaxIndexedSections> index_{};
  int indexCount_ = 0;
  int64_t afterLastIndexed_ = 0;
  std::string currentName_;
  int64_t currentBody_ = -1;
  int64_t afterLastKey_ = -1;
};

}  // namespace ostrel
