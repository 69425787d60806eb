/*
 * Builds sentences in a fixed buffer: each append asks Room for space and then commits what it
 * wrote. A refused append clears ok_, which nothing here sets again, and leaves length_ as it was.
 * Begin notes where the current sentence starts and End takes the checksum from there, so the two
 * belong in pairs.
 */
#include "comm/nmea/nmea_sentence_text.h"

#include <cstring>

#include "comm/nmea/sentence_checksum.h"
#include "frame/base/unit_format_number.h"

namespace ostrel {
namespace {

bool IsReservedInNmea(unsigned char c) {
  return c < 0x20 || c > 0x7E || std::strchr("$*,!\\^~", c) != nullptr;
}

}  // namespace

std::string SentenceSafeText(std::string_view text) {
  std::string safe(text);
  for (char& c : safe) {
    if (IsReservedInNmea(static_cast<unsigned char>(c))) c = ' ';
  }
  return safe;
}

void NmeaSentenceText::Begin(std::string_view head) {
  start_ = length_;
  Append(head);
}

char* NmeaSentenceText::Room(size_t n) {
  if (length_ + n > kCapacity) {
    ok_ = false;
    return nullptr;
  }
  return buffer_ + length_;
}

void NmeaSentenceText::Append(std::string_view text) {
  if (char* out = Room(text.size())) {
    std::memcpy(out, text.data(), text.size());
    Commit(text.size());
  }
}

void NmeaSentenceText::Append(char c) { Append(std::string_view(&c, 1)); }

void NmeaSentenceText::Field(double value, const char* code) {
  Append(',');
  // Room is asked for the widest number, but only the characters written are committed.
  if (char* out = Room(kMaxFixedWidth)) Commit(static_cast<size_t>(FormatFixedNumber(value, code, out)));
}

void NmeaSentenceText::Field(char c) {
  Append(',');
  if (c != 0) Append(c);
}

void NmeaSentenceText::TextField(std::string_view text) {
  Append(',');
  Append(SentenceSafeText(text));
}

void NmeaSentenceText::End(bool checksum) {
  if (!checksum) {
    Append("\r\n");
  } else if (!AppendSentenceChecksum(buffer_, start_ + 1, length_, kCapacity + 1)) {
    ok_ = false;
  }
}

}  // namespace ostrel
