// TextId: the number of a UI text (0 to kUiMessageCount - 1) as a type of its
// own, so that a plain number never stands for a text by accident. The
// program's texts are named in text_ids.h, the catalogue, and only there does
// a number become a TextId or a TextRun: their constructors run when the
// program is compiled, refuse a number out of range, and refuse to be called
// from any other file (the compiler passes the caller's file name; see
// TextHome), so `TextId(3)`, `TextId{n}`, `static_cast<TextId>(k)` or
// `TextId(text::kOn.Number() + 1)` elsewhere does not compile, whatever alias
// names the type. A number that comes from outside (a custom-strings file, a
// stored setting, a map's table) becomes a TextId only through
// TextIdFromNumber, which refuses what is out of range.
#pragma once
#include <compare>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ostrel {

// How many UI texts there are: numbers 0 to 1153.
inline constexpr int kUiMessageCount = 1154;

class TextId;
struct TextRun;

// Where a text is written: the file of the code that calls TextId's or
// TextRun's constructor (their default argument, taken where they are
// called). Only they make one, so no caller can pass another file's name.
class TextHome {
  friend class TextId;
  friend struct TextRun;

  // This header as the compiler found it (the include folder and
  // frame/texts/text_id.h): the catalogue is the file beside it, text_ids.h,
  // by the same path. A file elsewhere whose path merely ends in
  // frame/texts/text_ids.h (under another folder, or found through another
  // include folder) is not the catalogue.
  static constexpr std::string_view kThisHeader = __FILE__;
  static constexpr std::string_view kThisName = "text_id.h";
  static constexpr std::string_view kCatalogueName = "text_ids.h";

  constexpr explicit TextHome(const char* file) : file_(file) {}
  // The caller's file is the catalogue: the path of this header's folder
  // followed by text_ids.h, exactly (a leading "./" aside: the compiler
  // writes one for a header found through the include folder ".", none for
  // one found beside a source in the current folder).
  consteval bool IsCatalogue() const {
    const std::string_view file = WithoutDotSlash(file_);
    const std::string_view header = WithoutDotSlash(kThisHeader);
    const std::string_view folder = header.substr(0, header.size() - kThisName.size());
    return file.size() == folder.size() + kCatalogueName.size() && file.starts_with(folder) &&
           file.ends_with(kCatalogueName);
  }
  static consteval std::string_view WithoutDotSlash(std::string_view path) {
    while (path.starts_with("./")) path.remove_prefix(2);
    return path;
  }

  const char* file_;
};

class TextId {
 public:
  // A text number written in the catalogue (text_ids.h); compile time only,
  // and nowhere else.
  consteval explicit TextId(int number, TextHome home = TextHome(__builtin_FILE()))
      : number_(Checked(number, home)) {}

  constexpr int Number() const { return number_; }

  friend constexpr bool operator==(TextId, TextId) = default;
  friend constexpr std::strong_ordering operator<=>(TextId, TextId) = default;

 private:
  struct FromChecked {};
  constexpr TextId(uint16_t number, FromChecked) : number_(number) {}
  static consteval uint16_t Checked(int number, TextHome home) {
    if (!home.IsCatalogue()) throw "a UI text is made from a number only in frame/texts/text_ids.h";
    if (number < 0 || number >= kUiMessageCount) throw "a UI text number is 0 to kUiMessageCount - 1";
    return static_cast<uint16_t>(number);
  }
  friend constexpr std::optional<TextId> TextIdFromNumber(int number);

  uint16_t number_;
};

// The one conversion of a number from outside into a TextId: nothing for a
// number outside 0 to kUiMessageCount - 1.
constexpr std::optional<TextId> TextIdFromNumber(int number) {
  if (number < 0 || number >= kUiMessageCount) return std::nullopt;
  return TextId(static_cast<uint16_t>(number), TextId::FromChecked{});
}

// A run of `count` texts that follow each other in number from `first` (the
// months, the icon names), named in the catalogue (text_ids.h) and made only
// there: a copy keeps its first text and count.
struct TextRun {
  consteval TextRun(TextId from, int length, TextHome home = TextHome(__builtin_FILE()))
      : first(from), count(Checked(from, length, home)) {}

  const TextId first;
  const int count;

  // The text `offset` places after the first: nothing for an offset outside
  // 0 to count - 1.
  constexpr std::optional<TextId> At(int offset) const {
    if (offset < 0 || offset >= count) return std::nullopt;
    return TextIdFromNumber(first.Number() + offset);
  }

 private:
  static consteval int Checked(TextId from, int length, TextHome home) {
    if (!home.IsCatalogue()) throw "a run of UI texts is made only in frame/texts/text_ids.h";
    if (length < 1 || from.Number() + length > kUiMessageCount) throw "a run of UI texts ends past the last text";
    return length;
  }
};

}  // namespace ostrel
