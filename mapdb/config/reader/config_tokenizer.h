// A cursor over a NUL-terminated configuration value whose items are
// separated by blanks. NextToken writes a NUL over the blank that ends a
// token, so the text must be writable.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ostrel {

class ConfigTokenizer {
 public:
  explicit ConfigTokenizer(char* text) : cursor_(text != nullptr ? text : empty_) {}

  char* Cursor() const { return cursor_; }
  bool AtEnd() const { return *cursor_ == '\0'; }
  void SkipBlanks();
  // The next blank-delimited token (NUL-terminated in place); the cursor
  // moves past it. When none is left, the empty rest with the cursor at it.
  char* NextToken();
  // Skips blanks and copies the next word (up to a blank or the end) cut to
  // size - 1 characters plus a NUL; the rest of a longer word is skipped.
  void NextWord(char* out, size_t size);
  // Copies at most n characters before the delimiter (no NUL added), skips
  // the rest up to the delimiter and moves past it; the count copied.
  size_t CopyUntil(char* out, size_t n, char delimiter);

  // The next token read as an integer or a real; 0 when none is left or it
  // is not a number.
  int32_t NextInt();
  double NextReal();

 private:
  char* cursor_;
  static inline char empty_[1] = {'\0'};
};

}  // namespace ostrel
