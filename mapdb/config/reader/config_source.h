// The lookups every configuration reader offers: an integer, a string, and a
// string whose key search continues after the key found last. A value longer
// than the caller's buffer is cut to size - 1 characters; the copy is always
// NUL-terminated (nothing is written for size 0).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ostrel {

class ConfigSource {
 public:
  virtual ~ConfigSource() = default;
  virtual bool Open(std::string_view name) = 0;
  // The value's leading decimal integer, or fallback when the key is absent.
  virtual int32_t GetInt(std::string_view section, std::string_view key, int32_t fallback) = 0;
  // Copies the value, or fallback when absent; the number of characters copied.
  virtual size_t GetString(std::string_view section, std::string_view key, std::string_view fallback,
                           char* buffer, size_t size) = 0;
  // As GetString, searching on from the key found last in the same section.
  virtual size_t GetStringNext(std::string_view section, std::string_view key, std::string_view fallback,
                               char* buffer, size_t size) = 0;
};

// Blanks that separate items of a configuration value.
inline bool IsConfigBlank(char c) { return c == ' ' || c == '\t'; }

// The leading decimal integer of a value as atoi reads it (blanks skipped,
// an optional sign, digits up to the first other character; 0 when there
// are none), saturated to 32 bits instead of overflowing.
int32_t ParseConfigInt(std::string_view text);

// Copies text cut to size - 1 characters plus a NUL; the count copied.
size_t CopyConfigText(std::string_view text, char* buffer, size_t size);

}  // namespace ostrel
