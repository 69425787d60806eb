/*
 * Reads printf-style specifications and fills them with typed arguments into a buffer of fixed
 * size. ParseSpec is the one reader of a specification: ParseConversions collects its results,
 * SameConversions compares two such lists, and FormatText calls it again while it walks the
 * format. FormatText then takes the "*" values and the argument in order, checks their kinds and
 * has snprintf print that one specification through PrintValue. BoundedOutput carries the write
 * position from piece to piece.
 */
#include "frame/language/message_format.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace ostrel {
namespace {

constexpr int kMaxFieldValue = 255;  // largest width or precision accepted
constexpr std::string_view kFlags = "-+ 0#";
constexpr std::string_view kConversions = "diuoxXcsfFeEgG";
constexpr std::string_view kFloatConversions = "fFeEgG";

bool Has(std::string_view set, char c) { return c != 0 && set.find(c) != std::string_view::npos; }

// A width or precision at pos: "*" or digits up to kMaxFieldValue.
bool ParseField(std::string_view text, size_t& pos, int& stars) {
  if (pos < text.size() && text[pos] == '*') {
    ++stars;
    ++pos;
    return true;
  }
  // The limit is tested after each digit, so value never exceeds 2559 and cannot overflow however
  // many digits follow. "255" passes and "256" fails at its last digit. No digits at all also
  // passes, which covers an absent width and "%.f".
  int value = 0;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
    value = value * 10 + (text[pos++] - '0');
    if (value > kMaxFieldValue) return false;
  }
  return true;
}

int ParseLength(std::string_view text, size_t& pos) {
  // "ll" is tested first: taken as a single "l", "%lld" would leave an 'l' where the conversion is
  // expected and be refused, as happens with "%hhd".
  if (text.substr(pos, 2) == "ll") {
    pos += 2;
    return 2;
  }
  if (pos < text.size() && (text[pos] == 'l' || text[pos] == 'h')) return text[pos++] == 'l' ? 1 : -1;
  return 0;
}

// One specification starting at the '%' at pos; pos ends after it.
bool ParseSpec(std::string_view text, size_t& pos, ConversionSpec& spec) {
  const size_t start = pos++;
  while (pos < text.size() && Has(kFlags, text[pos])) ++pos;
  spec.stars = 0;
  if (!ParseField(text, pos, spec.stars)) return false;
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    if (!ParseField(text, pos, spec.stars)) return false;
  }
  spec.longs = ParseLength(text, pos);
  if (pos >= text.size() || !Has(kConversions, text[pos])) return false;
  spec.conversion = text[pos++];
  // Wide characters and strings ("%lc", "%ls") and long doubles take other
  // argument types; "%lf" is a double like "%f".
  if (spec.conversion == 'c' || spec.conversion == 's') {
    if (spec.longs != 0) return false;
  } else if (Has(kFloatConversions, spec.conversion)) {
    if (spec.longs != 0 && spec.longs != 1) return false;
    // With the "l" dropped, "%lf" and "%f" count as the same conversion in SameConversions.
    spec.longs = 0;
  }
  spec.text = text.substr(start, pos - start);
  return true;
}

// snprintf of one specification with its "*" values and its argument,
// passed in the type the conversion reads.
template <typename T>
int PrintOne(char* out, size_t size, const char* spec, const int* stars, int starCount, T value) {
  switch (starCount) {
    case 0: return std::snprintf(out, size, spec, value);
    case 1: return std::snprintf(out, size, spec, stars[0], value);
    default: return std::snprintf(out, size, spec, stars[0], stars[1], value);
  }
}

// An integer argument may fill a floating conversion, since AsDouble converts it, but a double
// never fills an integer one. Signed and unsigned integers are interchangeable here; PrintValue
// casts them to the type the conversion reads.
bool KindFits(const ConversionSpec& spec, FormatArg::Kind kind) {
  if (Has(kFloatConversions, spec.conversion)) return kind != FormatArg::Kind::kText;
  if (spec.conversion == 's') return kind == FormatArg::Kind::kText;
  return kind == FormatArg::Kind::kInteger || kind == FormatArg::Kind::kUnsigned;
}

int PrintValue(char* out, size_t size, const ConversionSpec& spec, const int* stars, const FormatArg& arg) {
  char fmt[24];
  // Flags may repeat and a precision may have leading zeros, so ParseSpec sets no limit on the
  // length. At most 23 characters fit beside the terminator, which snprintf needs and the view in
  // spec.text lacks.
  if (spec.text.size() >= sizeof fmt) return -1;
  std::memcpy(fmt, spec.text.data(), spec.text.size());
  fmt[spec.text.size()] = '\0';
  const char c = spec.conversion;
  const int n = spec.stars;
  if (c == 's') return PrintOne(out, size, fmt, stars, n, arg.AsText());
  if (Has(kFloatConversions, c)) return PrintOne(out, size, fmt, stars, n, arg.AsDouble());
  if (c == 'c') return PrintOne(out, size, fmt, stars, n, static_cast<int>(arg.AsInteger()));
  const bool isSigned = c == 'd' || c == 'i';
  if (spec.longs == 2) {
    return isSigned ? PrintOne(out, size, fmt, stars, n, arg.AsInteger()) : PrintOne(out, size, fmt, stars, n, arg.AsUnsigned());
  }
  if (spec.longs == 1) {
    return isSigned ? PrintOne(out, size, fmt, stars, n, static_cast<long>(arg.AsInteger()))
                    : PrintOne(out, size, fmt, stars, n, static_cast<unsigned long>(arg.AsUnsigned()));
  }
  // "h" lands here too: printf takes a short as a promoted int and narrows it itself.
  return isSigned ? PrintOne(out, size, fmt, stars, n, static_cast<int>(arg.AsInteger()))
                  : PrintOne(out, size, fmt, stars, n, static_cast<unsigned>(arg.AsUnsigned()));
}

// Output that keeps its terminator and counts what it wrote.
class BoundedOutput {
 public:
  BoundedOutput(char* out, size_t size) : out_(out), size_(size) {
    if (size_ > 0) out_[0] = '\0';
  }
  void Put(char c) {
    if (pos_ + 1 >= size_) return;
    out_[pos_++] = c;
    out_[pos_] = '\0';
  }
  // Runs print(dest, room) on the free rest and advances over what fits.
  template <typename Print>
  bool Append(Print print) {
    // An empty buffer has no room to print into, and size_ - 1 below would wrap around.
    if (size_ == 0) return true;
    int written = print(out_ + pos_, size_ - pos_);
    if (written < 0) return false;
    // snprintf returns the length the whole output would have had, so the advance stops at the
    // terminator. With size_ 8, pos_ 5 and a 6-character result, two characters fit and pos_
    // becomes 7, not 11.
    pos_ = std::min(pos_ + static_cast<size_t>(written), size_ - 1);
    return true;
  }
  int Fail() {
    if (size_ > 0) out_[0] = '\0';
    return -1;
  }
  int Length() const { return static_cast<int>(pos_); }

 private:
  char* out_;
  size_t size_;
  size_t pos_ = 0;
};

// Holds "*" values to the bound that written digits have, so 1000 becomes 255. Negative values
// stay negative: to printf, a negative width means left-justified and a negative precision means
// none.
int ClampStar(long long v) { return static_cast<int>(std::clamp<long long>(v, -kMaxFieldValue, kMaxFieldValue)); }

}  // namespace

bool ParseConversions(std::string_view text, std::vector<ConversionSpec>* specs) {
  size_t pos = 0;
  while (pos < text.size()) {
    if (text[pos] != '%') {
      ++pos;
    } else if (text.substr(pos, 2) == "%%") {
      pos += 2;
    } else {
      ConversionSpec spec;
      if (!ParseSpec(text, pos, spec)) return false;
      if (specs) specs->push_back(spec);
    }
  }
  return true;
}

bool SameConversions(std::string_view candidate, std::string_view reference) {
  std::vector<ConversionSpec> a, b;
  if (!ParseConversions(candidate, &a) || !ParseConversions(reference, &b) || a.size() != b.size()) return false;
  // Compares what decides the type and number of arguments: "%5d" matches "%d", while "%*d" takes
  // one more int and does not.
  return std::equal(a.begin(), a.end(), b.begin(), [](const ConversionSpec& x, const ConversionSpec& y) {
    return x.conversion == y.conversion && x.longs == y.longs && x.stars == y.stars;
  });
}

int FormatText(char* out, size_t size, std::string_view format, std::initializer_list<FormatArg> args) {
  BoundedOutput output(out, size);
  const FormatArg* next = args.begin();
  size_t pos = 0;
  // A full buffer does not end the loop, so a bad conversion or a wrong argument after the cut
  // still makes the call fail.
  while (pos < format.size()) {
    if (format[pos] != '%') {
      output.Put(format[pos++]);
      continue;
    }
    if (format.substr(pos, 2) == "%%") {
      output.Put('%');
      pos += 2;
      continue;
    }
    ConversionSpec spec;
    if (!ParseSpec(format, pos, spec)) return output.Fail();
    int stars[2] = {0, 0};
    for (int i = 0; i < spec.stars; ++i) {
      if (next == args.end() || next->kind() == FormatArg::Kind::kText || next->kind() == FormatArg::Kind::kDouble)
        return output.Fail();
      stars[i] = ClampStar((next++)->AsInteger());
    }
    if (next == args.end() || !KindFits(spec, next->kind())) return output.Fail();
    const FormatArg& arg = *next++;
    if (!output.Append([&](char* dest, size_t room) { return PrintValue(dest, room, spec, stars, arg); }))
      return output.Fail();
  }
  if (next != args.end()) return output.Fail();
  return output.Length();
}

}  // namespace ostrel
