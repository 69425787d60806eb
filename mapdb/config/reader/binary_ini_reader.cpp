/*
 * Loads a scrambled configuration into one buffer and answers lookups straight from it. Open reads
 * and unscrambles the bytes, then Parse verifies them and builds an index whose names and values
 * point into that buffer, so the index is valid only as long as the buffer. Lookups share a
 * cursor, the last section and key found, which lets GetStringNext walk through repeated keys.
 */
#include "mapdb/config/reader/binary_ini_reader.h"

#include <cstring>
#include <new>

#include "frame/base/byte_order.h"
#include "frame/base/engine_alloc.h"
#include "mapdb/containers/data_file_stream.h"
#include "mapdb/config/reader/config_scramble.h"
#include "mapdb/config/reader/text_ini_reader.h"

namespace ostrel {
namespace {

// A NUL-terminated name within its 24-byte field, or null.
const char* FieldName(const uint8_t* field) {
  // At most 23 characters fit; a field without a NUL is refused because later name compares would
  // run past it.
  if (std::memchr(field, 0, kConfigNameField) == nullptr) return nullptr;
  return reinterpret_cast<const char*>(field);
}

}  // namespace

// The bytes 1, 2, 3 give 1, then 1 * 3 + 2 = 5, then 5 * 3 + 3 = 18.
uint32_t ConfigChecksum(const uint8_t* data, size_t size) {
  uint32_t h = 0;
  for (size_t i = 0; i < size; ++i) h = h * 3 + data[i];
  return h;
}

void UnscrambleConfigData(uint8_t* data, size_t size) {
  const ConfigScrambleKey& key = kConfigScrambleKey;
  for (size_t i = 0; i < size; ++i) {
    size_t k = i % sizeof key.key;
    // The mask depends on the position alone, so a second pass over the same bytes restores them.
    data[i] ^= uint8_t(key.key[k] + k % key.modulus);
  }
}

BinaryIniReader::~BinaryIniReader() { Reset(); }

void BinaryIniReader::Reset() {
  EngineFree(data_);
  data_ = nullptr;
  open_ = false;
  // The entries point into the buffer just freed, so they must go with it.
  sections_.clear();
  keys_.clear();
  lastSection_ = -1;
  lastKey_ = -1;
}

bool BinaryIniReader::Open(std::string_view name) {
  Reset();
  SubfileStream* stream = SubfileStream::Create(name);
  bool read = false;
  int64_t size = SubfileStream::Open(stream) ? SubfileStream::Seek(stream, 2, 0) : -1;
  if (size >= 0 && size < kSubfileStreamUnusable && uint64_t(size) <= kMaxConfigFileSize) {
    data_ = static_cast<uint8_t*>(EngineAlloc(size_t(size), 0));
    read = data_ != nullptr && SubfileStream::Read(stream, 0, 0, size_t(size), data_) == size;
  }
  // Destroyed before the result is tested, so a failed read releases the stream too; its buffer
  // stays in data_ until the next Reset.
  SubfileStream::Destroy(stream);
  if (!read) return false;
  UnscrambleConfigData(data_, size_t(size));
  return Parse(data_, size_t(size));
}

bool BinaryIniReader::Parse(uint8_t* data, size_t size) {
  sections_.clear();
  keys_.clear();
  if (data == nullptr || size < kConfigHeaderSize) return false;
  uint32_t stored = LoadU32Be(data + 8);
  // The sum is taken with its own field set to zero. The field stays zero, so parsing the same
  // bytes again would compare against 0.
  std::memset(data + 8, 0, 4);
  if (ConfigChecksum(data, size) != stored) return false;
  uint64_t sectionCount = LoadU32Be(data), keyCount = LoadU32Be(data + 4);
  // 64-bit arithmetic keeps huge counts from wrapping past the size test. With 2 sections and 5
  // keys the pool starts at 12 + 64 + 140 = 216.
  uint64_t poolStart = kConfigHeaderSize + kConfigSectionEntrySize * sectionCount + kConfigKeyEntrySize * keyCount;
  if (poolStart > size) return false;
  const uint8_t* keyTable = data + kConfigHeaderSize + kConfigSectionEntrySize * sectionCount;
  const char* pool = reinterpret_cast<const char*>(data + poolStart);
  size_t poolSize = size - size_t(poolStart);
  try {
    for (uint64_t k = 0; k < keyCount; ++k) {
      const uint8_t* entry = keyTable + kConfigKeyEntrySize * k;
      uint32_t offset = LoadU32Be(entry + 24);
      // The value must begin and end inside the pool, which makes it usable as a C string later.
      if (FieldName(entry) == nullptr || offset >= poolSize ||
          std::memchr(pool + offset, 0, poolSize - offset) == nullptr)
        return false;
      keys_.push_back({FieldName(entry), pool + offset});
    }
    for (uint64_t s = 0; s < sectionCount; ++s) {
      const uint8_t* entry = data + kConfigHeaderSize + kConfigSectionEntrySize * s;
      Section section{FieldName(entry), LoadU32Be(entry + 24), LoadU32Be(entry + 28)};
      // Added in 64 bits: with 10 keys, a section of 2 from key 8 passes and one of 3 fails.
      if (section.name == nullptr || uint64_t(section.firstKey) + section.keyCount > keyCount) return false;
      sections_.push_back(section);
    }
  } catch (const std::bad_alloc&) {
    sections_.clear();
    keys_.clear();
    return false;
  }
  open_ = true;
  return true;
}

bool BinaryIniReader::FindSection(std::string_view name) {
  for (size_t i = 0; i < sections_.size(); ++i) {
    if (name != sections_[i].name) continue;
    // A key position counts from its section's start, so it means nothing in another section.
    if (lastSection_ != int32_t(i)) lastKey_ = -1;
    lastSection_ = int32_t(i);
    return true;
  }
  lastKey_ = -1;
  return false;
}

// With next set, the search starts after the last hit, and a miss leaves the cursor where it was.
// For keys A, B, A, a plain lookup of A hits position 0, the next one 2, and further ones miss.
const char* BinaryIniReader::FindKey(std::string_view key, bool next) {
  const Section& section = sections_[size_t(lastSection_)];
  uint32_t position = 0;
  if (next && lastKey_ >= 0) position = uint32_t(lastKey_) + 1;
  if (!next) lastKey_ = -1;
  for (; position < section.keyCount; ++position) {
    const Key& entry = keys_[section.firstKey + position];
    if (key != entry.name) continue;
    lastKey_ = int32_t(position);
    return entry.value;
  }
  return nullptr;
}

const char* BinaryIniReader::Lookup(std::string_view section, std::string_view key, bool next) {
  if (!open_ || !FindSection(section)) return nullptr;
  return FindKey(key, next);
}

int32_t BinaryIniReader::GetInt(std::string_view section, std::string_view key, int32_t fallback) {
  const char* value = Lookup(section, key, false);
  return value != nullptr ? ParseConfigInt(value) : fallback;
}

size_t BinaryIniReader::GetString(std::string_view section, std::string_view key, std::string_view fallback,
                                  char* buffer, size_t size) {
  const char* value = Lookup(section, key, false);
  return CopyConfigText(value != nullptr ? std::string_view(value) : fallback, buffer, size);
}

size_t BinaryIniReader::GetStringNext(std::string_view section, std::string_view key, std::string_view fallback,
                                      char* buffer, size_t size) {
  // Before any section has been found this is a plain lookup from the top.
  bool next = lastSection_ >= 0;
  const char* value = Lookup(section, key, next);
  return CopyConfigText(value != nullptr ? std::string_view(value) : fallback, buffer, size);
}

}  // namespace ostrel
