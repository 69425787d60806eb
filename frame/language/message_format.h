// Printf-style placeholders of the UI texts and the bounded formatter that
// fills them. A text may come from the user's strings file, so it is never
// handed to printf as it stands: its conversions are checked against the
// English text of the same message when the texts are loaded, and screens
// fill texts through FormatText, which accepts only the conversions below,
// takes typed arguments and never writes past its buffer.
//
// Accepted: flags "-+ 0#", a width and a precision of at most 255 (digits or
// "*"), the length modifiers "h", "l" and "ll", and the conversions
// d i u o x X c s f F e E g G; "%%" is a percent sign. Anything else ("%n",
// "%p", "%ls", "%1$s", a lone "%") is refused.
#pragma once
#include <cstddef>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace ostrel {

struct ConversionSpec {
  std::string_view text;  // the specification as written, "%" to conversion
  char conversion = 0;    // 'd', 's', 'f', ...
  int longs = 0;          // 0; 1 for "l"; 2 for "ll"; -1 for "h" (0 for "%lf", a double)
  int stars = 0;          // '*' of width and precision: int arguments taken first
};

// The conversions of a text in order ("%%" is not one). False, with the
// list as far as it got, when the text holds a '%' that starts no accepted
// specification.
bool ParseConversions(std::string_view text, std::vector<ConversionSpec>* specs);

// Whether the candidate text takes exactly the arguments the reference text
// takes: the same number of conversions, each with the same conversion,
// length modifier and "*" count (flags, widths and precisions may differ).
// False when either text has a conversion that is not accepted.
bool SameConversions(std::string_view candidate, std::string_view reference);

// One argument of FormatText.
class FormatArg {
 public:
  enum class Kind { kInteger, kUnsigned, kDouble, kText };

  FormatArg(int v) : kind_(Kind::kInteger), integer_(v) {}
  FormatArg(long v) : kind_(Kind::kInteger), integer_(v) {}
  FormatArg(long long v) : kind_(Kind::kInteger), integer_(v) {}
  FormatArg(unsigned v) : kind_(Kind::kUnsigned), unsigned_(v) {}
  FormatArg(unsigned long v) : kind_(Kind::kUnsigned), unsigned_(v) {}
  FormatArg(unsigned long long v) : kind_(Kind::kUnsigned), unsigned_(v) {}
  FormatArg(char v) : kind_(Kind::kInteger), integer_(static_cast<unsigned char>(v)) {}
  FormatArg(double v) : kind_(Kind::kDouble), double_(v) {}
  FormatArg(const char* v) : kind_(Kind::kText), text_(v ? v : "") {}

  Kind kind() const { return kind_; }
  long long AsInteger() const { return kind_ == Kind::kUnsigned ? static_cast<long long>(unsigned_) : integer_; }
  unsigned long long AsUnsigned() const {
    return kind_ == Kind::kUnsigned ? unsigned_ : static_cast<unsigned long long>(integer_);
  }
  double AsDouble() const { return kind_ == Kind::kDouble ? double_ : static_cast<double>(AsInteger()); }
  const char* AsText() const { return text_; }

 private:
  Kind kind_;
  long long integer_ = 0;
  unsigned long long unsigned_ = 0;
  double double_ = 0;
  const char* text_ = "";
};

// Fills the format's conversions with the arguments into out, cut to size - 1
// characters and always terminated (when size > 0). Integer conversions and
// "*" take integer arguments, floating conversions numbers, "%s" texts.
// Returns the length written, or -1 with out empty when the format has a
// conversion that is not accepted or the arguments do not fit the
// conversions in number or kind.
int FormatText(char* out, size_t size, std::string_view format, std::initializer_list<FormatArg> args);

template <size_t N>
int FormatText(char (&out)[N], std::string_view format, std::initializer_list<FormatArg> args) {
  return FormatText(out, N, format, args);
}

}  // namespace ostrel
