// The probe tree's UI text number: a type of its own, made from a literal
// only where the names are (text_ids.h).
#pragma once

namespace probe {

class TextId {
 public:
  consteval explicit TextId(int number) : number_(number) {}
  constexpr int Number() const { return number_; }

 private:
  int number_;
};

}  // namespace probe
