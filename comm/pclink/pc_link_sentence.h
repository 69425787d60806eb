// The PC link's "$PZTL" sentences: the formatter and the parser that read
// and write them from the same printf-like format strings. Each '%' stands
// for one comma-separated field; the conversion letters are the standard ones
// plus 'v' (latitude), 'w' (longitude), 's' (escaped text) and 't' (GPS week
// and seconds written as an NMEA date and time).
//
// The values are typed (no C varargs): the formatter takes them in the order
// of the format's conversions ('*' width or precision included), the parser
// writes through typed targets.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace ostrel {

// Longest sentence, '$' to LF.
constexpr size_t kPcLinkSentenceBytes = 256;
// The escape of a text field: ESC and two hexadecimal digits stand for a
// byte the text cannot hold as is (a control character, '$', ',' or '*').
constexpr char kPcLinkEscape = 0x1B;

// The positions the sentence readers take, in degrees either way: latitudes
// up to the poles, longitudes up to 180 (the position entry gives 180
// degrees E or W), both ends included. The formatter rounds
// a position into them, so that whatever the device sends reads back.
constexpr double kPcLinkLatitudeLimit = 90.0;
constexpr double kPcLinkLongitudeLimit = 180.0;
// Whether the readers take the position (radians).
bool PcLinkPositionHolds(double latitude, double longitude);

// One value for the formatter.
struct PcLinkValue {
  enum class Kind : uint8_t { kInt, kDouble, kText, kTime };
  Kind kind = Kind::kInt;
  int64_t integer = 0;        // kInt; kTime: the GPS week
  double real = 0.0;          // kDouble; kTime: seconds of week
  const char* text = nullptr; // kText (NUL-terminated or bounded by the width)

  PcLinkValue(int32_t v) : kind(Kind::kInt), integer(v) {}
  PcLinkValue(uint32_t v) : kind(Kind::kInt), integer(v) {}
  PcLinkValue(int64_t v) : kind(Kind::kInt), integer(v) {}
  PcLinkValue(double v) : kind(Kind::kDouble), real(v) {}
  PcLinkValue(const char* v) : kind(Kind::kText), text(v) {}
  static PcLinkValue Time(uint16_t week, double secondsOfWeek) {
    PcLinkValue value(0);
    value.kind = Kind::kTime;
    value.integer = week;
    value.real = secondsOfWeek;
    return value;
  }
};

// Builds "$PZTL" + the code of command + the fields into out (at least
// kPcLinkSentenceBytes + 1 bytes). A '*' in the format appends "*hh\r\n",
// the end of the format "\r\n" alone; room for both is always kept. Returns
// the length with CR LF.
size_t FormatPcLinkSentence(char* out, const char* format, int command,
                            std::span<const PcLinkValue> values);

// One target for the parser.
struct PcLinkTarget {
  enum class Kind : uint8_t { kInt32, kInt16, kFloat, kDouble, kChar, kText, kTime };
  Kind kind = Kind::kInt32;
  void* pointer = nullptr;     // int32_t*, int16_t*, float*, double*, char*, char* (text)
  size_t capacity = 0;         // kText: bytes available at pointer
  uint16_t* week = nullptr;    // kTime: the week; pointer is the seconds (double*)

  static PcLinkTarget Int32(int32_t& v) { return {Kind::kInt32, &v, 0, nullptr}; }
  static PcLinkTarget Int16(int16_t& v) { return {Kind::kInt16, &v, 0, nullptr}; }
  static PcLinkTarget Float(float& v) { return {Kind::kFloat, &v, 0, nullptr}; }
  static PcLinkTarget Double(double& v) { return {Kind::kDouble, &v, 0, nullptr}; }
  static PcLinkTarget Char(char& v) { return {Kind::kChar, &v, 0, nullptr}; }
  static PcLinkTarget Text(char* v, size_t capacity) { return {Kind::kText, v, capacity, nullptr}; }
  static PcLinkTarget Time(uint16_t& week, double& secondsOfWeek) {
    return {Kind::kTime, &secondsOfWeek, 0, &week};
  }
};

// Reads the fields (the text after "$PZTLxxx,") by the format into the
// targets, in the order of the format's read conversions. Returns the number
// of fields read. Never writes past a target's capacity.
int ParsePcLinkSentence(const char* fields, const char* format,
                        std::span<const PcLinkTarget> targets);

}  // namespace ostrel
