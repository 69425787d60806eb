/*
 * Turns configuration value text into saturated integers and bounded, NUL-terminated copies;
 * neither function keeps state between calls.
 */
#include "mapdb/config/reader/config_source.h"

#include <cstring>
#include <limits>

namespace ostrel {

int32_t ParseConfigInt(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsConfigBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  // One above the largest int32_t, so that "-2147483648" keeps its exact value, while "2147483648"
  // without a sign comes back as 2147483647.
  constexpr int64_t kLimit = int64_t(std::numeric_limits<int32_t>::max()) + 1;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Clamping after each digit keeps the next multiplication by 10 well inside 64 bits, however
    // many digits follow.
    if (value > kLimit) value = kLimit;
  }
  if (negative) return int32_t(-value);
  return int32_t(value >= kLimit ? kLimit - 1 : value);
}

size_t CopyConfigText(std::string_view text, char* buffer, size_t size) {
  if (buffer == nullptr || size == 0) return 0;
  size_t n = text.size() < size - 1 ? text.size() : size - 1;
  if (n > 0) std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return n;
}

}  // namespace ostrel
