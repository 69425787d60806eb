/*
 * Holds the one settings block in memory and gives access to its fields by offset, keeping the
 * check word in step with them. A write adjusts the check word and the bytes within one atomic
 * section. The factory image is built from the field table on first use and then copied whole on a
 * reset. Code that changes the block through GetSettingsBlock has to call StoreSettingsCheckWord
 * afterwards, or ValidateSettingsBlock will find a mismatch and reset everything.
 */
#include "frame/settings/settings_store.h"

#include <algorithm>
#include <bit>

#include "frame/base/atomic_section.h"
#include "frame/settings/word_xor_checksum.h"

namespace ostrel {

// Multi-byte fields are little-endian in the block and copied as they are.
static_assert(std::endian::native == std::endian::little);

namespace {

SettingsBlock settingsBlock{};

// Tests offset first, so the subtraction cannot go below zero and no sum can overflow. Offset 1232
// admits up to 4 bytes; offset 1236 fails even for n = 0.
bool InsideFields(uint32_t offset, size_t n) {
  return offset < kSettingsFieldBytes && n <= kSettingsFieldBytes - offset;
}

uint8_t HexDigit(char c) {
  if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
  return static_cast<uint8_t>((c | 0x20) - 'a' + 10);
}

void PutInteger(uint8_t* at, size_t size, int64_t value) {
  for (size_t i = 0; i < size; ++i) at[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
}

void PutFactoryValue(uint8_t* fields, const SettingField& f) {
  uint8_t* at = fields + f.offset;
  const SettingFactory& v = f.factory;
  switch (v.kind) {
    case SettingFactory::Kind::kZero: break;
    case SettingFactory::Kind::kInt: PutInteger(at, f.size, v.integer); break;
    case SettingFactory::Kind::kFill: std::memset(at, static_cast<int>(v.integer), f.size); break;
    case SettingFactory::Kind::kText: std::memcpy(at, v.text.data(), v.text.size()); break;
    case SettingFactory::Kind::kInts:
      for (size_t i = 0; i < v.intCount; ++i) PutInteger(at + 4 * i, 4, v.ints[i]);
      break;
    case SettingFactory::Kind::kHex:
      for (size_t i = 0; i < f.size; ++i)
        at[i] = static_cast<uint8_t>(HexDigit(v.text[3 * i]) << 4 | HexDigit(v.text[3 * i + 1]));
      break;
    case SettingFactory::Kind::kReal:
      if (f.type == SettingType::kF32) {
        float real = static_cast<float>(v.real);
        std::memcpy(at, &real, sizeof real);
      } else {
        std::memcpy(at, &v.real, sizeof v.real);
      }
      break;
  }
}

SettingsBlock BuildFactorySettings() {
  SettingsBlock image{};
  for (const SettingField& f : kSettingFields) PutFactoryValue(image.fields, f);
  image.checkWord = WordXorChecksum(image.fields, kSettingsCheckedHalfwords);
  return image;
}

}  // namespace

SettingsBlock& GetSettingsBlock() { return settingsBlock; }

void StoreSettingsCheckWord() {
  AtomicSection atomic;
  settingsBlock.checkWord = WordXorChecksum(settingsBlock.fields, kSettingsCheckedHalfwords);
}

const SettingsBlock& FactorySettings() {
  static const SettingsBlock factory = BuildFactorySettings();
  return factory;
}

bool ReadSetting(uint32_t offset, void* destination, size_t n) {
  if (!InsideFields(offset, n)) return false;
  AtomicSection atomic;
  std::memcpy(destination, settingsBlock.fields + offset, n);
  return true;
}

bool WriteSetting(const void* source, uint32_t offset, size_t n) {
  if (!InsideFields(offset, n)) return false;
  AtomicSection atomic;
  uint8_t* field = settingsBlock.fields + offset;
  // Has to come before the memmove, because it is given the old bytes still in field along with
  // the new ones.
  settingsBlock.checkWord = UpdateWordXorChecksum(settingsBlock.checkWord, offset, field, source, n);
  std::memmove(field, source, n);
  return true;
}

std::string ReadSettingText(TextSetting field) {
  char text[kSettingsFieldBytes] = {};
  ReadSetting(field.offset, text, field.size);
  return std::string(text, strnlen(text, field.size));
}

void WriteSettingText(TextSetting field, std::string_view text) {
  char bytes[kSettingsFieldBytes] = {};
  // Keeps the last byte zero. The full width is written afterwards, so no tail of a longer old
  // text remains.
  std::memcpy(bytes, text.data(), std::min<size_t>(text.size(), field.size - 1u));
  WriteSetting(bytes, field.offset, field.size);
}

void ResetSettingsToFactory() {
  const SettingsBlock& factory = FactorySettings();
  AtomicSection atomic;
  settingsBlock = factory;
}

// Returns true when the block was replaced by the factory settings. Mode 2 skips the comparison
// and forces that. ResetSettingsToFactory enters a second AtomicSection inside this one, so the
// sections must nest.
bool ValidateSettingsBlock(int mode) {
  AtomicSection atomic;
  if (mode != 2 && WordXorChecksum(settingsBlock.fields, kSettingsCheckedHalfwords) == settingsBlock.checkWord)
    return false;
  ResetSettingsToFactory();
  return true;
}

}  // namespace ostrel
