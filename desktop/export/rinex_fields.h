// The fixed-width fields of RINEX lines, appended to a text: numbers as C's
// printf writes them ("%14.3f", "%19.12E", "%6d", "%02d"), made with
// std::to_chars, which rounds the exact binary value to the decimals asked
// as printf does (ties of an exactly representable value to even), keeps
// the sign of a negative value that rounds to zero ("-0.000") and writes at
// least two exponent digits; and header lines of 60 columns of content and
// 20 of label.
#pragma once
#include <string>
#include <string_view>

namespace ostrel::desktop::rinex {

// value as "%*.*f" with width and decimals, right-aligned; false, with
// nothing appended, when it is no number or its text is wider than width.
bool AppendFixed(std::string& out, double value, int width, int decimals);
// The same into room (at least width characters): the text's length, 0
// when it is no number or wider than width.
size_t FormatFixed(char* room, double value, int width, int decimals);
// value as "%14.3f" (an observation's field) over the 14 characters of
// field, right-aligned: the characters before the text are left as they
// were; false, with field as it was, when it is no number or wider.
bool PutFixed14_3(char* field, double value);

// value as "%.*f": as wide as it needs (at most 60 characters, else false
// and nothing appended).
bool AppendFixedNumber(std::string& out, double value, int decimals);

// value as "%*.*E" (a mantissa of one digit, decimals more, an 'E' and a
// signed exponent of at least two digits), right-aligned; false, with
// nothing appended, when it is no number or its text is wider than width.
bool AppendExponent(std::string& out, double value, int width, int decimals);

// A navigation file's number (D19.12, the ionosphere's D12.4) with an 'E'
// and two exponent digits: a value too small for them is 0; false, with
// nothing appended, for one too large or no number.
bool AppendNavigationNumber(std::string& out, double value, int width, int decimals);

// value as "%*d" (fill ' ') or "%0*d" (fill '0'): the sign before the zeros.
void AppendInteger(std::string& out, long long value, int width, char fill = ' ');

// A header line: content cut or padded to 60 columns, each control
// character of it (a CR or LF from the file would split the line) a blank,
// then label padded to 20 columns and the line's end.
void AppendHeaderLine(std::string& out, std::string_view content, std::string_view label);

// The first two header lines of a file: "RINEX VERSION / TYPE" (3.04, the
// file's type and its satellite system) and "PGM / RUN BY / DATE" (this
// program and runDate).
inline constexpr char kProgramName[] = "raw_to_rinex";
void AppendVersionLine(std::string& out, std::string_view type, std::string_view system);
void AppendProgramLine(std::string& out, std::string_view runDate);

// text cut or padded with blanks to exactly width columns ("%-*.*s").
void AppendPadded(std::string& out, std::string_view text, size_t width);

// Drops the blanks at the end of out from position from on.
void TrimLineEnd(std::string& out, size_t from);

// A GPS time as the calendar of RINEX's time fields, its seconds rounded
// to 0.1 microseconds first (a time tag of 59.99999999 s is the next
// minute's 0).
struct Calendar {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
  double second = 0.0;
};
Calendar CalendarOf(int week, double seconds);

// "2024 02 07 12 00  0.0000000": an epoch record's time.
void AppendEpochTime(std::string& out, const Calendar& c);

}  // namespace ostrel::desktop::rinex
