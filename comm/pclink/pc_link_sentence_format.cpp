// FormatPcLinkSentence: "$PZTL", the sentence code, then the format's
// literals and one comma-separated field per '%'. The body never grows past
// kBodyLimit characters, so "*hh\r\n" and the NUL always fit.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "comm/nmea/nmea_fields.h"
#include "comm/nmea/sentence_checksum.h"
#include "comm/pclink/pc_link_commands.h"
#include "comm/pclink/pc_link_sentence.h"
#include "frame/base/unit_format_number.h"

namespace ostrel {
namespace {

constexpr size_t kBodyLimit = kPcLinkSentenceBytes - kSentenceChecksumTail;
constexpr int kDefaultTextWidth = 120;
constexpr int kDefaultPrecision = 6;
constexpr int kDefaultTimeDecimals = 2;
// |latitude| and |longitude| in minutes of arc as the position readers take
// them.
constexpr AcceptedRange kLatitudeMinutes{0.0, kPcLinkLatitudeLimit * 60.0};
// The limits come to 5400 minutes for a latitude and 10800 for a longitude.
constexpr AcceptedRange kLongitudeMinutes{0.0, kPcLinkLongitudeLimit * 60.0};

// Collects the sentence body in the caller's buffer. Put silently drops what lies beyond
// kBodyLimit, so a plain field may be cut short; a writer whose characters must stay together asks
// HasRoom first. EndSentence writes the tail through Buffer(), past that limit.
class SentenceWriter {
 public:
  explicit SentenceWriter(char* out) : out_(out) {}
  size_t Length() const { return length_; }
  bool Full() const { return length_ >= kBodyLimit; }
  bool HasRoom(size_t n) const { return length_ + n <= kBodyLimit; }
  void Put(char c) {
    if (!Full()) out_[length_++] = c;
  }
  void Put(const char* text, size_t n) {
    for (size_t i = 0; i < n; ++i) Put(text[i]);
  }
  char* Buffer() { return out_; }
  void SetLength(size_t n) { length_ = n; }

 private:
  char* out_;
  size_t length_ = 0;
};

// The values in the order the format takes them; a missing value reads as 0
// or as an empty text.
class ValueReader {
 public:
  explicit ValueReader(std::span<const PcLinkValue> values) : values_(values) {}
  const PcLinkValue* Next() { return next_ < values_.size() ? &values_[next_++] : nullptr; }
  // A double is truncated toward zero, a time gives its week and a text gives 0. The value is
  // consumed whatever its kind.
  int64_t NextInteger() {
    const PcLinkValue* v = Next();
    if (!v) return 0;
    return v->kind == PcLinkValue::Kind::kDouble ? static_cast<int64_t>(v->real) : v->integer;
  }
  double NextReal() {
    const PcLinkValue* v = Next();
    if (!v) return 0.0;
    return v->kind == PcLinkValue::Kind::kInt ? static_cast<double>(v->integer) : v->real;
  }

 private:
  std::span<const PcLinkValue> values_;
  size_t next_ = 0;
};

// One parsed '%' item. A width or precision of -1 means none was given, which keeps "%.0f" apart
// from "%f".
struct Conversion {
  char flags[6] = {};
  size_t flagCount = 0;
  int width = -1;
  int precision = -1;
  bool shortValue = false;
  char letter = '\0';
};

// A '*' takes its number from the same values as the fields, so the caller must pass it just
// before the value it applies to. Written digits stop counting once the number reaches 1000, which
// keeps it within four digits: "12345" gives 1234.
int ReadNumber(const char*& p, ValueReader& values) {
  if (*p == '*') {
    ++p;
    return static_cast<int>(values.NextInteger());
  }
  int n = 0;
  while (*p >= '0' && *p <= '9' && n < 1000) n = n * 10 + (*p++ - '0');
  while (*p >= '0' && *p <= '9') ++p;
  return n;
}

// Reads flags, width, precision and length modifiers after a '%'.
Conversion ReadConversion(const char*& p, ValueReader& values) {
  // The flag loop tests for the NUL itself because strchr also finds the terminator of its set. A
  // leading '0' is taken as a flag, so "%02X" gives flag '0' and width 2.
  Conversion c;
  while (std::strchr("-+ #0", *p) && *p != '\0' && c.flagCount < sizeof(c.flags) - 1) c.flags[c.flagCount++] = *p++;
  if (*p == '*' || (*p >= '0' && *p <= '9')) c.width = ReadNumber(p, values);
  if (*p == '.') {
    ++p;
    // A point without a number means precision 0, as in printf.
    c.precision = (*p == '*' || (*p >= '0' && *p <= '9')) ? ReadNumber(p, values) : 0;
  }
  while (*p == 'l' || *p == 'h') c.shortValue = *p++ == 'h';
  c.letter = *p;
  // At the end of the format p stays on the NUL, so the caller's loop stops there.
  if (*p != '\0') ++p;
  return c;
}

// degrees x 100 + minutes with `precision` decimals of the minutes. A
// position the readers take is written as one they take.
void WriteAngle(SentenceWriter& w, const Conversion& c, double angle) {
  if (!std::isfinite(angle)) angle = 0.0;
  int32_t degrees = 0;
  double minutes = 0.0;
  RadiansToDegreesMinutes(angle, degrees, minutes);
  const int precision = std::clamp(c.precision < 0 ? kDefaultPrecision : c.precision, 0, kNmeaMaxDecimals);
  const AcceptedRange range = c.letter == 'v' ? kLatitudeMinutes : kLongitudeMinutes;
  // In whole steps of the last decimal, so that minutes that round to 60
  // carry into the degrees exactly.
  const int64_t stepsPerMinute = int64_t(std::llround(std::pow(10.0, precision)));
  // With 2 decimals, 12 degrees 59.996 minutes is 779.996 minutes, or 78000 steps. At 6000 steps
  // to the degree that splits into 13 degrees and 0 minutes, written 1300.00 and not 1260.00,
  // which the parser would refuse.
  const int64_t steps = std::llround(RoundInside(degrees * 60.0 + minutes, precision, range) * double(stepsPerMinute));
  const int64_t stepsPerDegree = 60 * stepsPerMinute;
  const double written = double(steps / stepsPerDegree) * 100.0 + double(steps % stepsPerDegree) / double(stepsPerMinute);
  char field[64];
  // The width covers the number alone, padded with zeros whatever the flags: width 8 and precision
  // 3 write 5 degrees 30 minutes as "0530.000". The trailing comma makes the hemisphere letter a
  // field of its own.
  int n = std::snprintf(field, sizeof field, "%0*.*f,", c.width < 0 ? 0 : c.width, precision, written);
  if (n > 0) w.Put(field, std::min(static_cast<size_t>(n), sizeof field - 1));
  bool negative = angle < 0.0;
  if (c.letter == 'v') w.Put(negative ? 'S' : 'N');
  else w.Put(negative ? 'W' : 'E');
}

void WriteText(SentenceWriter& w, const Conversion& c, const char* text) {
  if (!text) return;
  // The width also bounds the reading, so a fixed-size text needs no NUL. Trailing spaces are then
  // dropped; the parser pads a text with a width with spaces again.
  size_t limit = static_cast<size_t>(c.width < 0 ? kDefaultTextWidth : c.width);
  size_t n = 0;
  while (n < limit && text[n] != '\0') ++n;
  while (n > 0 && text[n - 1] == ' ') --n;
  for (size_t i = 0; i < n; ++i) {
    auto ch = static_cast<uint8_t>(text[i]);
    // A raw ',' or '*' would end the field in the parser. ESC is itself below 0x20 and so gets
    // escaped, which keeps decoding unambiguous. A comma becomes ESC and "2C".
    bool escaped = ch < 0x20 || ch == '$' || ch == ',' || ch == '*';
    // An escape goes in whole or the text ends before it, since the parser rejects a field with a
    // broken escape.
    if (!w.HasRoom(escaped ? 3 : 1)) return;
    if (!escaped) {
      w.Put(static_cast<char>(ch));
      continue;
    }
    char escape[3] = {static_cast<char>(kPcLinkEscape)};
    PutHexPair(ch, escape + 1);
    w.Put(escape, sizeof escape);
  }
}

void WriteTime(SentenceWriter& w, const Conversion& c, const PcLinkValue* value) {
  if (!value) return;
  char field[kNmeaTimeMaxChars + 2] = {};
  int decimals = c.precision < 0 ? kDefaultTimeDecimals : c.precision;
  size_t n = FormatNmeaDateTime(static_cast<int16_t>(value->integer), value->real, true, decimals, field);
  // The '%' wrote the field's comma already.
  size_t skip = n > 0 && field[0] == ',' ? 1 : 0;
  w.Put(field + skip, n - skip);
}

// The conversion's printf spec with '*' for the width and, when one was
// given, for the precision.
std::string StandardSpec(const Conversion& c) {
  // The width is always a '*', so "%02X" becomes "%0*X". PrintStandard tests the same precision
  // condition to pass exactly the arguments this spec asks for.
  std::string spec = "%";
  spec.append(c.flags, c.flagCount);
  spec += "*";
  if (c.precision >= 0 && c.letter != 'c') spec += ".*";
  spec += c.letter;
  return spec;
}

template <typename T>
int PrintStandard(char* field, size_t size, const Conversion& c, T value) {
  std::string spec = StandardSpec(c);
  int width = c.width < 0 ? 0 : c.width;
  if (c.precision >= 0 && c.letter != 'c') return std::snprintf(field, size, spec.c_str(), width, c.precision, value);
  return std::snprintf(field, size, spec.c_str(), width, value);
}

void WriteStandard(SentenceWriter& w, const Conversion& c, ValueReader& values) {
  char field[kPcLinkSentenceBytes];
  int n = 0;
  if (std::strchr("efgE", c.letter) != nullptr) {
    n = PrintStandard(field, sizeof field, c, values.NextReal());
  } else if (c.letter == 'd' || c.letter == 'i') {
    int64_t v = values.NextInteger();
    // The spec carries no length modifier, so the value is narrowed first to 16 bits for 'h' and
    // otherwise to 32, even for 'l'.
    n = PrintStandard(field, sizeof field, c, c.shortValue ? int{static_cast<int16_t>(v)} : int{static_cast<int32_t>(v)});
  } else {
    int64_t v = values.NextInteger();
    unsigned value = c.shortValue ? unsigned{static_cast<uint16_t>(v)} : unsigned{static_cast<uint32_t>(v)};
    n = PrintStandard(field, sizeof field, c, value);
  }
  // snprintf returns the length it needed, which can exceed the buffer, so the count is capped at
  // the characters really stored.
  if (n > 0) w.Put(field, std::min(static_cast<size_t>(n), sizeof field - 1));
}

// The NUL test is needed because strchr would find the set's own terminator.
bool IsStandardLetter(char letter) { return letter != '\0' && std::strchr("diouxXcefgE", letter) != nullptr; }

void WriteConversion(SentenceWriter& w, const Conversion& c, ValueReader& values) {
  switch (c.letter) {
    case 'v':
    case 'w':
      WriteAngle(w, c, values.NextReal());
      break;
    case 's': {
      const PcLinkValue* v = values.Next();
      // A missing value or one of another kind leaves the field empty; the value is still
      // consumed, so the later ones keep their places.
      WriteText(w, c, v && v->kind == PcLinkValue::Kind::kText ? v->text : nullptr);
      break;
    }
    case 't':
      WriteTime(w, c, values.Next());
      break;
    default:
      // An unknown letter consumes no value and leaves an empty field. This includes "%%", which
      // prints no percent sign.
      if (IsStandardLetter(c.letter)) WriteStandard(w, c, values);
      break;
  }
}

size_t EndSentence(SentenceWriter& w, bool checksum) {
  size_t end = w.Length();
  char* out = w.Buffer();
  // The checksum starts at index 1, behind the '$'. If the tail cannot be appended, the sentence
  // ends with CR LF alone.
  if (checksum && AppendSentenceChecksum(out, 1, end, kPcLinkSentenceBytes + 1)) return end;
  out[end++] = '\r';
  out[end++] = '\n';
  out[end] = '\0';
  return end;
}

}  // namespace

size_t FormatPcLinkSentence(char* out, const char* format, int command, std::span<const PcLinkValue> values) {
  const char* code = PcLinkCommandCode(command);
  if (!out) return 0;
  // Set before the checks below, so an unknown command or a null format leaves an empty string
  // along with the 0.
  out[0] = '\0';
  if (!code || !format) return 0;
  SentenceWriter w(out);
  w.Put("$PZTL", 5);
  w.Put(code, 3);
  ValueReader reader(values);
  const char* p = format;
  while (*p != '\0') {
    // Only a '*' outside a conversion gets here, as ReadConversion takes those of a width or
    // precision. The rest of the format is ignored.
    if (*p == '*') return EndSentence(w, true);
    if (*p != '%') {
      w.Put(*p++);
      continue;
    }
    ++p;
    Conversion c = ReadConversion(p, reader);
    // The comma comes from the '%', so "%d%d" with 1 and 2 gives ",1,2", while a comma written in
    // the format adds an empty field.
    w.Put(',');
    WriteConversion(w, c, reader);
  }
  return EndSentence(w, false);
}

}  // namespace ostrel
