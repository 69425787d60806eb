// The settings store: the one global settings block, its check word, the
// factory image and the field accessors that every user of a setting goes
// through. Reads and writes are made inside the atomic section, so no thread
// sees a field half written or a check word that does not match the fields.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "frame/base/atomic_section.h"
#include "frame/settings/settings_fields.h"

namespace ostrel {

// 1236 bytes of fields (see settings_fields.h), the check word over them and
// two reserved bytes; saved whole as one block of MEMORY.DAT.
struct SettingsBlock {
  uint8_t fields[kSettingsFieldBytes];
  uint16_t checkWord;  // SettingsCheckWord: WordXorChecksum of the 618 halfwords of fields
  uint8_t reserved[2];
};
static_assert(sizeof(SettingsBlock) == 1240);
static_assert(offsetof(SettingsBlock, checkWord) == 1236);

constexpr uint16_t kSettingsCheckedHalfwords = kSettingsFieldBytes / 2;

// The global block. Direct access only inside the atomic section; a writer
// that edits fields in place calls StoreSettingsCheckWord afterwards.
SettingsBlock& GetSettingsBlock();
void StoreSettingsCheckWord();

// The factory image, its check word filled in.
const SettingsBlock& FactorySettings();

// Copies n bytes at the block offset into destination. Refused (false, the
// destination unchanged) unless offset + n lies inside the 1236 field bytes.
bool ReadSetting(uint32_t offset, void* destination, size_t n);
// Copies n bytes from source into the block at offset and keeps the check
// word valid. Refused (false, nothing written) unless offset + n lies inside
// the field bytes, so the check word cannot be written through it.
bool WriteSetting(const void* source, uint32_t offset, size_t n);

template <typename T>
T ReadSetting(Setting<T> field) {
  T value{};
  ReadSetting(field.offset, &value, sizeof(T));
  return value;
}

template <typename T>
void WriteSetting(Setting<T> field, const T& value) {
  WriteSetting(&value, field.offset, sizeof(T));
}

// Reads the field, lets `change` alter the copy and writes it back inside
// one atomic section: two threads that change different bytes of one record
// never undo each other's change.
template <typename T, typename Change>
void UpdateSetting(Setting<T> field, Change&& change) {
  AtomicSection atomic;
  T value = ReadSetting(field);
  change(value);
  WriteSetting(field, value);
}

// A char[n] setting as a string: up to the first NUL, never more than n
// bytes (a field filled to its end has no terminator).
std::string ReadSettingText(TextSetting field);
// Stores at most n - 1 characters, the rest of the field zero.
void WriteSettingText(TextSetting field, std::string_view text);

// Copies the factory image over the block.
void ResetSettingsToFactory();
// Mode 2 always resets; any other mode resets only when the check word does
// not match the fields. True when the block was reset.
bool ValidateSettingsBlock(int mode);

}  // namespace ostrel
