// The probe tree's UI text number: a type of its own, made from a literal
// only where the names are (text_ids.h), and from a number from outside by
// TextIdFromNumber.
#pragma once
#include <optional>

namespace probe {

class TextId {
 public:
  consteval explicit TextId(int number) : number_(number) {}
  constexpr int Number() const { return number_; }

 private:
  struct FromChecked {};
  constexpr TextId(int number, FromChecked) : number_(number) {}
  friend constexpr std::optional<TextId> TextIdFromNumber(int number);

  int number_;
};

constexpr std::optional<TextId> TextIdFromNumber(int number) {
  if (number < 0 || number >= 1154) return std::nullopt;
  return TextId(number, TextId::FromChecked{});
}

}  // namespace probe
