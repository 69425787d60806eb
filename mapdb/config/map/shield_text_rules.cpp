#include "mapdb/config/map/shield_text_rules.h"

#include <cstring>

namespace ostrel {
namespace {

void KeepFromFirstDigit(char* text) {
  const char* digit = std::strpbrk(text, "0123456789");
  if (digit != nullptr && digit != text) std::memmove(text, digit, std::strlen(digit) + 1);
}

}  // namespace

void ShieldTextNumbered(char* text) { KeepFromFirstDigit(text); }

void ShieldTextPlate(char*) {}

// A plate shows the number as a numbered shield does; it differs in its symbol.
void ShieldTextNumberedPlate(char* text) { KeepFromFirstDigit(text); }

ShieldTextRule ShieldTextRuleForKind(uint32_t kind) {
  switch (kind) {
    case 0:
    case 1:
    case 2:
      return &ShieldTextNumbered;
    case 3:
      return &ShieldTextPlate;
    case 4:
      return &ShieldTextNumberedPlate;
    default:
      return nullptr;
  }
}

}  // namespace ostrel
