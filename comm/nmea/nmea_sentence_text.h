// A bounded text in which the NMEA output builds its sentences: fields are
// appended with the shared field writers and FormatFixedNumber codes, and a
// sentence ends with "*hh" CR LF or with CR LF alone. Appending past the
// capacity is refused (the text then reports it is not Ok), never written.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace ostrel {

// The text with the characters a sentence reserves ('$', '*', ',', '!',
// '\\', '^', '~') and anything outside printable ASCII written as blanks,
// for texts from outside (names from the PC or from map files) placed in a
// field.
std::string SentenceSafeText(std::string_view text);

class NmeaSentenceText {
 public:
  static constexpr size_t kCapacity = 600;

  // Starts a sentence with its head ("$GPVTG"); a text may hold several.
  void Begin(std::string_view head);
  void Append(std::string_view text);
  void Append(char c);
  // ',' then the value by the code ("03", "04.1", "+06" ...).
  void Field(double value, const char* code);
  // ',' then the character (nothing after the comma when c is 0).
  void Field(char c);
  // ',' then the text, with NMEA's reserved characters and anything outside
  // printable ASCII written as blanks.
  void TextField(std::string_view text);
  // Space for a field writer: at least n bytes at the end, or null.
  char* Room(size_t n);
  void Commit(size_t n) { length_ += n; }
  // Ends the current sentence: "*hh\r\n" (XOR of the characters after its
  // '$') or "\r\n".
  void End(bool checksum);

  bool Ok() const { return ok_; }
  const char* Data() const { return buffer_; }
  size_t Length() const { return length_; }
  std::string Str() const { return std::string(buffer_, length_); }

 private:
  char buffer_[kCapacity + 1] = {};
  size_t length_ = 0;
  size_t start_ = 0;  // the current sentence's '$'
  bool ok_ = true;
};

}  // namespace ostrel
