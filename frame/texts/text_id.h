// TextId: the number of a UI text (0 to kUiMessageCount - 1) as a type of its
// own, so that a plain number never stands for a text by accident. The
// program's texts are named in text_ids.h, the only place that writes a
// TextId from a literal: the constructor runs when the program is compiled
// and refuses a number out of range. A number that comes from outside (a
// custom-strings file, a stored setting, a map's table) becomes a TextId
// only through TextIdFromNumber, which refuses what is out of range.
#pragma once
#include <compare>
#include <cstdint>
#include <optional>

namespace ostrel {

// How many UI texts there are: numbers 0 to 1153.
inline constexpr int kUiMessageCount = 1154;

class TextId {
 public:
  // A text number written in the program (text_ids.h); compile time only.
  consteval explicit TextId(int number) : number_(Checked(number)) {}

  constexpr int Number() const { return number_; }

  friend constexpr bool operator==(TextId, TextId) = default;
  friend constexpr std::strong_ordering operator<=>(TextId, TextId) = default;

 private:
  struct FromChecked {};
  constexpr TextId(uint16_t number, FromChecked) : number_(number) {}
  static consteval uint16_t Checked(int number) {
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
// months, the icon names), named in text_ids.h.
struct TextRun {
  TextId first;
  int count;
  // The text `offset` places after the first: nothing for an offset outside
  // 0 to count - 1.
  constexpr std::optional<TextId> At(int offset) const {
    if (offset < 0 || offset >= count) return std::nullopt;
    return TextIdFromNumber(first.Number() + offset);
  }
};

}  // namespace ostrel
