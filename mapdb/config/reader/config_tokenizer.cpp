/*
 * Cuts a configuration value into words and numbers by moving one cursor forward; each read starts
 * where the previous one stopped, so items must be read in the order they are written.
 */
#include "mapdb/config/reader/config_tokenizer.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "mapdb/config/reader/config_source.h"

namespace ostrel {

void ConfigTokenizer::SkipBlanks() {
  while (IsConfigBlank(*cursor_)) ++cursor_;
}

char* ConfigTokenizer::NextToken() {
  SkipBlanks();
  char* start = cursor_;
  while (*cursor_ != '\0' && !IsConfigBlank(*cursor_)) ++cursor_;
  // At the final NUL nothing is written and the cursor stays, so further calls return an empty
  // token.
  if (*cursor_ != '\0') *cursor_++ = '\0';
  return start;
}

void ConfigTokenizer::NextWord(char* out, size_t size) {
  SkipBlanks();
  size_t n = 0;
  for (; *cursor_ != '\0' && !IsConfigBlank(*cursor_); ++cursor_) {
    // The cursor moves on even when out is full: "ROADS" with size 4 gives "ROA" and the whole
    // word is passed.
    if (n + 1 < size) out[n++] = *cursor_;
  }
  if (size > 0) out[n] = '\0';
}

size_t ConfigTokenizer::CopyUntil(char* out, size_t n, char delimiter) {
  size_t copied = 0;
  for (; *cursor_ != '\0' && *cursor_ != delimiter; ++cursor_) {
    if (copied < n) out[copied++] = *cursor_;
  }
  if (*cursor_ == delimiter && delimiter != '\0') ++cursor_;
  return copied;
}

int32_t ConfigTokenizer::NextInt() {
  char* token = NextToken();
  return ParseConfigInt(token);
}

double ConfigTokenizer::NextReal() {
  char* token = NextToken();
  double value = std::strtod(token, nullptr);
  // An infinity or NaN, which strtod can return, becomes 0.
  return std::isfinite(value) ? value : 0.0;
}

}  // namespace ostrel
